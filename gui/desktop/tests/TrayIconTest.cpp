// The tray icon's summary and how it brings the window back; offscreen, where no tray is.
#include "TrayIcon.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

class TrayIconTest : public QObject {
    Q_OBJECT

private slots:
    void countsText_data();
    void countsText();
    void activation_data();
    void activation();
    void menuOpens();
    void showAndRaise_data();
    void showAndRaise();
};

void TrayIconTest::countsText_data() {
    QTest::addColumn<int>("up");
    QTest::addColumn<int>("down");
    QTest::addColumn<QString>("expected");

    QTest::newRow("some down") << 7 << 1 << QStringLiteral("7 up, 1 down");
    QTest::newRow("none down") << 3 << 0 << QStringLiteral("3 up, 0 down");
    QTest::newRow("nothing watched") << 0 << 0 << QStringLiteral("0 up, 0 down");
}

void TrayIconTest::countsText() {
    QFETCH(int, up);
    QFETCH(int, down);
    QFETCH(QString, expected);
    TrayIcon tray{QIcon()};

    tray.SetCounts(up, down);

    QCOMPARE(TrayIcon::CountsText(up, down), expected);
    QCOMPARE(tray.Icon().toolTip(), expected);
}

void TrayIconTest::activation_data() {
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("opens");

    QTest::newRow("click") << int(QSystemTrayIcon::Trigger) << true;
    QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << true;
    QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << false;
    QTest::newRow("menu") << int(QSystemTrayIcon::Context) << false;
}

void TrayIconTest::activation() {
    QFETCH(int, reason);
    QFETCH(bool, opens);
    TrayIcon tray{QIcon()};
    QSignalSpy open(&tray, &TrayIcon::Open);

    emit tray.Icon().activated(QSystemTrayIcon::ActivationReason(reason));

    QCOMPARE(open.size(), opens ? 1 : 0);
}

void TrayIconTest::menuOpens() {
    TrayIcon tray{QIcon()};
    QSignalSpy open(&tray, &TrayIcon::Open);
    QCOMPARE(tray.Icon().contextMenu(), &tray.Menu());
    const QList<QAction*> actions = tray.Menu().actions();
    QCOMPARE(actions.size(), 1);

    actions.front()->trigger();

    QCOMPARE(open.size(), 1);
}

void TrayIconTest::showAndRaise_data() {
    QTest::addColumn<int>("state"); // 0: hidden
    QTest::addColumn<int>("after");

    QTest::newRow("hidden") << 0 << int(Qt::WindowNoState);
    QTest::newRow("minimized") << int(Qt::WindowMinimized) << int(Qt::WindowNoState);
    QTest::newRow("minimized from maximized")
        << int(Qt::WindowMinimized | Qt::WindowMaximized) << int(Qt::WindowMaximized);
    QTest::newRow("shown") << int(Qt::WindowNoState) << int(Qt::WindowNoState);
}

void TrayIconTest::showAndRaise() {
    QFETCH(int, state);
    QFETCH(int, after);
    QWidget window;
    if (state != 0) {
        window.setWindowState(Qt::WindowStates(state));
        window.show();
    }

    TrayIcon::ShowAndRaise(&window);

    QVERIFY(window.isVisible());
    QCOMPARE(int(window.windowState()), after);
}

QTEST_MAIN(TrayIconTest)
#include "TrayIconTest.moc"
