// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon's summary and how it brings the window back; offscreen, where no tray is.
#include "TrayIcon.h"

#include <QAction>
#include <QImage>
#include <QPixmap>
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
    void menuOpensAndQuits();
    void theIconShowsADownServer_data();
    void theIconShowsADownServer();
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

void TrayIconTest::menuOpensAndQuits() {
    TrayIcon tray{QIcon()};
    QSignalSpy open(&tray, &TrayIcon::Open);
    QSignalSpy quit(&tray, &TrayIcon::Quit);
    QCOMPARE(tray.Icon().contextMenu(), &tray.Menu());
    const QList<QAction*> actions = tray.Menu().actions();
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actions[0]->text(), QStringLiteral("Open Kestrun"));
    QCOMPARE(actions[1]->text(), QStringLiteral("Quit"));

    actions[0]->trigger();
    QCOMPARE(open.size(), 1);
    QCOMPARE(quit.size(), 0);
    actions[1]->trigger();
    QCOMPARE(open.size(), 1);
    QCOMPARE(quit.size(), 1);
}

void TrayIconTest::theIconShowsADownServer_data() {
    QTest::addColumn<int>("up");
    QTest::addColumn<int>("down");
    QTest::addColumn<bool>("badged");

    QTest::newRow("one down") << 7 << 1 << true;
    QTest::newRow("all down") << 0 << 3 << true;
    QTest::newRow("none down") << 8 << 0 << false;
    QTest::newRow("nothing watched") << 0 << 0 << false;
}

// The icon itself tells, whatever the tray does with tooltips: its lower right corner turns red.
void TrayIconTest::theIconShowsADownServer() {
    QFETCH(int, up);
    QFETCH(int, down);
    QFETCH(bool, badged);
    QPixmap blue(32, 32);
    blue.fill(Qt::blue);
    TrayIcon tray{QIcon(blue)};
    tray.SetCounts(3, 1); // the icon changes both ways
    tray.SetCounts(up, down);

    const QImage shown = tray.Icon().icon().pixmap(32).toImage();
    QCOMPARE(shown.pixelColor(4, 4), QColor(Qt::blue)); // the program's own icon stays
    const QColor corner = shown.pixelColor(24, 24);
    if (badged) {
        QVERIFY2(corner.red() > 150 && corner.blue() < 80, qPrintable(corner.name()));
    } else {
        QCOMPARE(corner, QColor(Qt::blue));
    }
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
