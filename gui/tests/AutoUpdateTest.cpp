// Auto-update: the check box, the interval and its spin, the timer, and ticks that fail or fall
// into an open message box.
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "WindowFixture.h"
#include "framework/ComboBox.h"
#include "framework/ReportList.h"
#include "framework/UpDown.h"
#include "kestrun/testserver/TestServer.h"
#include "resource.h"

namespace ts = kestrun::testserver;

namespace {

void SetInterval(WindowFixture& window, const QByteArray& text) {
    window.dlg->SetDlgItemText(IDC_AUTO_UPDATE_SECONDS, text);
}

void ClickAutoUpdate(WindowFixture& window) {
    window.dlg->Item<QCheckBox>(IDC_AUTO_UPDATE)->click();
}

} // namespace

class AutoUpdateTest : public QObject {
    Q_OBJECT
private slots:
    void spinNeverGoesBelowZero_data();
    void spinNeverGoesBelowZero();
    void intervalChangesRestartTheTimer();
    void failingTickSwitchesAutoUpdateOff();
    void tickInsideAnOpenMessageBoxRunsToItsEnd();
};

void AutoUpdateTest::spinNeverGoesBelowZero_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("step"); // -1 is the up arrow
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("down at 0") << QByteArray("0") << +1 << QByteArray("0");
    QTest::newRow("up at 0") << QByteArray("0") << -1 << QByteArray("1");
    QTest::newRow("down at 3") << QByteArray("3") << +1 << QByteArray("2");
    QTest::newRow("up at the timer's limit")
        << QByteArray("99999999999") << -1 << QByteArray("2147483");
}

void AutoUpdateTest::spinNeverGoesBelowZero() {
    QFETCH(QByteArray, before);
    QFETCH(int, step);
    QFETCH(QByteArray, after);
    WindowFixture window;
    window.Open();
    SetInterval(window, before);
    window.dlg->Item<fw::UpDown>(IDC_AUTO_UPDATE_SPIN)->Step(step);
    QCOMPARE(window.Text(IDC_AUTO_UPDATE_SECONDS), after);
}

void AutoUpdateTest::intervalChangesRestartTheTimer() {
    WindowFixture window;
    window.Open({}, {}, 15);
    CRemoteDlg& dlg = *window.dlg;
    QVERIFY(!window.Enabled(IDC_AUTO_UPDATE_SECONDS));

    ClickAutoUpdate(window); // no query at once: the first tick comes one period later
    QVERIFY(window.Enabled(IDC_AUTO_UPDATE_SECONDS) && window.Enabled(IDC_AUTO_UPDATE_SPIN));
    QVERIFY(dlg.IsTimerRunning(AUTO_UPDATE_TIMER));
    QCOMPARE(dlg.TimerInterval(AUTO_UPDATE_TIMER), 15000);

    SetInterval(window, "0"); // keeps the previous period
    QCOMPARE(dlg.TimerInterval(AUTO_UPDATE_TIMER), 15000);
    auto* edit = dlg.Item<QLineEdit>(IDC_AUTO_UPDATE_SECONDS);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_3);
    QCOMPARE(dlg.TimerInterval(AUTO_UPDATE_TIMER), 3000);
    QTest::keyClick(edit, Qt::Key_0);
    QCOMPARE(dlg.TimerInterval(AUTO_UPDATE_TIMER), 30000);
    QTest::keyClick(edit, Qt::Key_Up); // the spin by its arrow key
    QCOMPARE(window.Text(IDC_AUTO_UPDATE_SECONDS), QByteArray("31"));
    QCOMPARE(dlg.TimerInterval(AUTO_UPDATE_TIMER), 31000);
    SetInterval(window, "99999999999"); // more than the timer takes: its longest period
    QCOMPARE(dlg.TimerInterval(AUTO_UPDATE_TIMER), 2147483000);

    ClickAutoUpdate(window);
    QVERIFY(!dlg.IsTimerRunning(AUTO_UPDATE_TIMER));
    QVERIFY(!window.Enabled(IDC_AUTO_UPDATE_SECONDS) && !window.Enabled(IDC_AUTO_UPDATE_SPIN));

    SetInterval(window, "0"); // checked with 0: waiting, until a number above 0 comes
    ClickAutoUpdate(window);
    QVERIFY(!dlg.IsTimerRunning(AUTO_UPDATE_TIMER));
    SetInterval(window, "5");
    QCOMPARE(dlg.TimerInterval(AUTO_UPDATE_TIMER), 5000);
    QVERIFY(dlg.IsTimerRunning(AUTO_UPDATE_TIMER));
}

void AutoUpdateTest::failingTickSwitchesAutoUpdateOff() {
    ts::TestServer server(ts::demoConfig(ts::Game::Quake3));
    ts::Faults silent;
    silent.silent = true;
    server.setFaults(silent);
    WindowFixture window;
    window.Open({"127.0.0.1:" + QByteArray::number(server.port()) + ":Q3:secret"}, {}, 1);
    ClickAutoUpdate(window);
    window.dlg->SetTimer(AUTO_UPDATE_TIMER, 5); // a tick soon, through the real timer
    QTRY_VERIFY(!window.Checked(IDC_AUTO_UPDATE));
    QCOMPARE(window.boxes.Texts(), QStringList{"Server did not respond."});
    QVERIFY(!window.dlg->IsTimerRunning(AUTO_UPDATE_TIMER));
    QVERIFY(!window.Enabled(IDC_AUTO_UPDATE_SECONDS) && !window.Enabled(IDC_AUTO_UPDATE_SPIN));
}

// With "Always console vars" and no password, every refresh shows "No rcon password!" in its
// middle; ticks that fall into that box run whole refreshes inside it.
void AutoUpdateTest::tickInsideAnOpenMessageBoxRunsToItsEnd() {
    ts::Config config = ts::demoConfig(ts::Game::Quake2);
    config.players = ts::generatePlayers(20);
    ts::TestServer server(config);
    WindowFixture window;
    window.Open({"127.0.0.1:" + QByteArray::number(server.port()) + ":Q2:"});
    CRemoteDlg& dlg = *window.dlg;
    dlg.CheckDlgButton(IDC_ALWAYS_CVARS, true);
    ClickAutoUpdate(window);
    bool ticked = false;
    window.boxes.whileOpen = [&] {
        if (ticked)
            return;
        ticked = true;
        dlg.SetTimer(AUTO_UPDATE_TIMER, 1);
        QTest::qWait(30);
        dlg.KillTimer(AUTO_UPDATE_TIMER);
    };
    QCOMPARE(dlg.OnGetPublicStats(), 0);

    QVERIFY(window.boxes.shown.size() >= 2); // the outer refresh's box and at least one tick's
    for (const QString& text : window.boxes.Texts())
        QCOMPARE(text, QStringLiteral("No rcon password!"));
    QCOMPARE(dlg.m_playerList->GetItemCount(), 20);
    QCOMPARE(dlg.m_keyList->GetItemCount(), int(config.keys.size()));
    QCOMPARE(window.Text(IDC_PLAYERS_LABEL),
             "Players (20/" + QByteArray(dlg.m_server.get_key("maxclients")) + ") Infos:");
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Ready."));
    QCOMPARE(dlg.m_addressBox->GetCount(), 1); // remembered once, not once per refresh
}

QTEST_MAIN(AutoUpdateTest)
#include "AutoUpdateTest.moc"
