// SPDX-License-Identifier: GPL-3.0-or-later
// Auto-update: the check box, the interval and its arrows, the timer, and ticks that fail, fall
// into an open message box, or come while another server is named.
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "WindowFixture.h"
#include "kestrun/testserver/TestServer.h"
#include "resources/resource.h"
#include "views/StepField.h"

namespace ts = kestrun::testserver;

namespace {

void SetInterval(WindowFixture& window, const QByteArray& text) {
    window.SetText(IDC_AUTO_UPDATE_SECONDS, text);
}

void ClickAutoUpdate(WindowFixture& window) {
    window.Find<QCheckBox>(IDC_AUTO_UPDATE)->click();
}

} // namespace

class AutoUpdateTest : public QObject {
    Q_OBJECT
private slots:
    void spinNeverGoesBelowZero_data();
    void spinNeverGoesBelowZero();
    void intervalChangesRestartTheTimer();
    void failingTickStopsTheTimerBeforeItsBox_data();
    void failingTickStopsTheTimerBeforeItsBox();
    void tickWaitsWhileAnotherServerIsNamed();
    void aServerChosenFromTheHistoryIsAskedByTheNextTick();
    void aClickThatStopsTheTimerUnticksTheBox_data();
    void aClickThatStopsTheTimerUnticksTheBox();
    void aTickWaitsForRoomInQuake3sLimitAndCommandsGoFirst();
};

void AutoUpdateTest::spinNeverGoesBelowZero_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("steps"); // +1 is the up arrow
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("down at 0") << QByteArray("0") << -1 << QByteArray("0");
    QTest::newRow("up at 0") << QByteArray("0") << +1 << QByteArray("1");
    QTest::newRow("down at 3") << QByteArray("3") << -1 << QByteArray("2");
    QTest::newRow("up at the timer's limit")
        << QByteArray("99999999999") << +1 << QByteArray("2147483");
}

void AutoUpdateTest::spinNeverGoesBelowZero() {
    QFETCH(QByteArray, before);
    QFETCH(int, steps);
    QFETCH(QByteArray, after);
    WindowFixture window;
    window.Open();
    SetInterval(window, before);
    window.Find<StepField>(IDC_AUTO_UPDATE_SECONDS)->stepBy(steps);
    QCOMPARE(window.Text(IDC_AUTO_UPDATE_SECONDS), after);
}

void AutoUpdateTest::intervalChangesRestartTheTimer() {
    WindowFixture window;
    window.Open({}, {}, 15);
    QVERIFY(!window.Enabled(IDC_AUTO_UPDATE_SECONDS));

    ClickAutoUpdate(window); // no query at once: the first tick comes one period later
    QVERIFY(window.Enabled(IDC_AUTO_UPDATE_SECONDS)); // the field with its arrows
    QVERIFY(window.AutoUpdateTimer()->isActive());
    QCOMPARE(window.AutoUpdateTimer()->interval(), 15000);

    SetInterval(window, "0"); // keeps the previous period
    QCOMPARE(window.AutoUpdateTimer()->interval(), 15000);
    QLineEdit* edit = window.Find<StepField>(IDC_AUTO_UPDATE_SECONDS)->Edit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_3);
    QCOMPARE(window.AutoUpdateTimer()->interval(), 3000);
    QTest::keyClick(edit, Qt::Key_0);
    QCOMPARE(window.AutoUpdateTimer()->interval(), 30000);
    QTest::keyClick(edit, Qt::Key_Up); // a step by the arrow key
    QCOMPARE(window.Text(IDC_AUTO_UPDATE_SECONDS), QByteArray("31"));
    QCOMPARE(window.AutoUpdateTimer()->interval(), 31000);
    SetInterval(window, "99999999999"); // more than the timer takes: its longest period
    QCOMPARE(window.AutoUpdateTimer()->interval(), 2147483000);

    ClickAutoUpdate(window);
    QVERIFY(!window.AutoUpdateTimer()->isActive());
    QVERIFY(!window.Enabled(IDC_AUTO_UPDATE_SECONDS));

    SetInterval(window, "0"); // checked with 0: waiting, until a number above 0 comes
    ClickAutoUpdate(window);
    QVERIFY(!window.AutoUpdateTimer()->isActive());
    SetInterval(window, "5");
    QCOMPARE(window.AutoUpdateTimer()->interval(), 5000);
    QVERIFY(window.AutoUpdateTimer()->isActive());
}

void AutoUpdateTest::failingTickStopsTheTimerBeforeItsBox_data() {
    QTest::addColumn<QByteArray>("entry"); // the history's entry; PORT: the server's port
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("alwaysConsoleVars");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("switchedOff"); // the timer stops, and the box shows it
    QTest::newRow("no reply") << QByteArray("127.0.0.1:PORT:Q2:secret") << true << false
                              << "Server did not respond." << true;
    QTest::newRow("no address") << QByteArray() << false << false << "No server address!" << true;
    // The refresh itself goes on and lists the keys; the next tick would only say it again, so the
    // timer stops, and the box with it.
    QTest::newRow("always console vars without password")
        << QByteArray("127.0.0.1:PORT:Q2:") << false << true << "No rcon password!" << true;
}

// The box of a failing tick shows with the timer already stopped, and ticks that fall into the
// open box start nothing: no refresh, no second box.
void AutoUpdateTest::failingTickStopsTheTimerBeforeItsBox() {
    QFETCH(QByteArray, entry);
    QFETCH(bool, silent);
    QFETCH(bool, alwaysConsoleVars);
    QFETCH(QString, message);
    QFETCH(bool, switchedOff);
    ts::TestServer server(ts::demoConfig(ts::Game::Quake2));
    ts::Faults faults;
    faults.silent = silent;
    server.setFaults(faults);
    WindowFixture window;
    QList<QByteArray> servers;
    if (!entry.isEmpty())
        servers << entry.replace("PORT", QByteArray::number(server.port()));
    window.Open(servers, {}, 1);
    CRemoteDlg& dlg = *window.dlg;
    window.Check(IDC_ALWAYS_CVARS, alwaysConsoleVars);
    ClickAutoUpdate(window);

    QList<bool> timerRunning;
    QList<bool> boxChecked;
    std::size_t requestsBefore = 0;
    std::size_t requestsAfter = 0;
    window.boxes.whileOpen = [&] {
        timerRunning << window.AutoUpdateTimer()->isActive();
        boxChecked << window.Checked(IDC_AUTO_UPDATE);
        requestsBefore = server.requests().size();
        dlg.SetTimer(AUTO_UPDATE_TIMER, 1);
        QTest::qWait(50);
        dlg.KillTimer(AUTO_UPDATE_TIMER);
        requestsAfter = server.requests().size();
    };
    dlg.SetTimer(AUTO_UPDATE_TIMER, 5); // a tick soon, through the real timer
    QTRY_COMPARE_WITH_TIMEOUT(window.boxes.shown.size(), 1, kHandlerLimitMs);
    window.WaitIdle();

    QCOMPARE(window.boxes.Texts(), QStringList{message});
    QCOMPARE(timerRunning, QList<bool>{false});
    QCOMPARE(boxChecked, QList<bool>{!switchedOff});
    QCOMPARE(requestsAfter, requestsBefore);
    QCOMPARE(window.Checked(IDC_AUTO_UPDATE), !switchedOff);
    QCOMPARE(window.Enabled(IDC_AUTO_UPDATE_SECONDS), !switchedOff);
    if (alwaysConsoleVars) { // the keys instead of the listing
        QCOMPARE(window.KeyModel().Shows(), KeyListModel::Content::Keys);
        QCOMPARE(window.Rows(IDC_SERVER_INFOS), int(server.config().keys.size()));
    }
}

// While the address field holds another server than the one last refreshed (half typed, say), a
// tick queries nobody; once the field names that server again, the ticks go on.
// A history entry names a whole server: the tick after the choice asks it, and the box stays true.
void AutoUpdateTest::aServerChosenFromTheHistoryIsAskedByTheNextTick() {
    ts::TestServer first(ts::demoConfig(ts::Game::Quake3));
    ts::TestServer second(ts::demoConfig(ts::Game::QuakeWorld));
    WindowFixture window;
    window.Open({"127.0.0.1:" + QByteArray::number(first.port()) + ":Q3:secret",
                 "127.0.0.1:" + QByteArray::number(second.port()) + ":QW:other"});
    CRemoteDlg& dlg = *window.dlg;
    window.Click(IDC_GET_STATS);
    QVERIFY(window.boxes.shown.isEmpty());

    window.ChooseServer(1);
    const std::size_t before = second.requests().size();
    Await(dlg.OnTimer(AUTO_UPDATE_TIMER));

    QCOMPARE(second.requests().size(), before + 1);
    QVERIFY(window.boxes.shown.isEmpty());
    QCOMPARE(window.Rows(IDC_PLAYERS), int(second.config().players.size()));
}

void AutoUpdateTest::tickWaitsWhileAnotherServerIsNamed() {
    ts::TestServer server(ts::demoConfig(ts::Game::Quake3));
    WindowFixture window;
    window.Open({"127.0.0.1:" + QByteArray::number(server.port()) + ":Q3:secret"});
    CRemoteDlg& dlg = *window.dlg;
    window.Click(IDC_GET_STATS);
    QVERIFY(window.boxes.shown.isEmpty());
    const std::size_t refreshed = server.requests().size();
    QVERIFY(refreshed > 0);

    window.Type(IDC_SERVER_ADDRESS, "127.0.0.");
    Await(dlg.OnTimer(AUTO_UPDATE_TIMER));
    QCOMPARE(server.requests().size(), refreshed);
    QVERIFY(window.boxes.shown.isEmpty());
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Ready."));

    window.Type(IDC_SERVER_ADDRESS, "127.0.0.1");
    Await(dlg.OnTimer(AUTO_UPDATE_TIMER));
    QCOMPARE(server.requests().size(), refreshed + 1);
    QVERIFY(window.boxes.shown.isEmpty());
    QCOMPARE(window.Rows(IDC_SERVER_INFOS), int(server.config().keys.size()));
}

void AutoUpdateTest::aClickThatStopsTheTimerUnticksTheBox_data() {
    QTest::addColumn<QByteArray>("entry"); // the address field's text; PORT: the server's port
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("message");
    QTest::newRow("Get Public Stats, no reply")
        << QByteArray("127.0.0.1:PORT:Q2:secret") << QByteArray(IDC_GET_STATS)
        << "Server did not respond.";
    QTest::newRow("Get Public Stats, no type found")
        << QByteArray("127.0.0.1:PORT:??:secret") << QByteArray(IDC_GET_STATS)
        << "Unable to auto-detect server type.";
    QTest::newRow("Send, no address")
        << QByteArray() << QByteArray(IDC_SEND) << "No server address!";
}

// A refresh the user asks for fails while auto-update is on: the timer stops, as after a failed
// tick, and "Auto-update every" is no longer ticked, so that the window does not claim an update
// that no longer comes.
void AutoUpdateTest::aClickThatStopsTheTimerUnticksTheBox() {
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, button);
    QFETCH(QString, message);
    ts::TestServer server(ts::demoConfig(ts::Game::Quake2));
    server.setFaults(ts::silence());
    WindowFixture window;
    window.Open({}, {"status"}, 30);
    window.SetText(IDC_SERVER_ADDRESS, entry.replace("PORT", QByteArray::number(server.port())));
    window.SetText(IDC_RCON_PASSWORD, "secret");
    window.SetText(IDC_RCON_COMMAND, "status");
    ClickAutoUpdate(window);
    QVERIFY(window.AutoUpdateTimer()->isActive());

    window.Click(button.constData());
    QCOMPARE(window.boxes.Texts(), QStringList{message});
    QVERIFY(!window.AutoUpdateTimer()->isActive());
    QVERIFY(!window.Checked(IDC_AUTO_UPDATE));
    QVERIFY(!window.Enabled(IDC_AUTO_UPDATE_SECONDS));

    // Ticked again, it runs again.
    ClickAutoUpdate(window);
    QVERIFY(window.AutoUpdateTimer()->isActive());
    QCOMPARE(window.AutoUpdateTimer()->interval(), 30000);
}

// ioquake3 answers an address ten requests at once and then one a second, and drops the rest
// without a word. A tick that would leave no room for the operator's command and its refresh waits
// (nothing goes out, nothing fails); the commands go at once while there is room, then each waits
// for its own; and the tick comes once the server has room again.
void AutoUpdateTest::aTickWaitsForRoomInQuake3sLimitAndCommandsGoFirst() {
    ts::Config config = ts::demoConfig(ts::Game::Quake3);
    config.quake3Burst = 10;
    ts::TestServer server(config);
    WindowFixture window;
    window.Open({"127.0.0.1:" + QByteArray::number(server.port()) + ":Q3:secret"}, {}, 1);
    CRemoteDlg& dlg = *window.dlg;
    for (int i = 0; i < 6; ++i)
        window.Click(IDC_GET_STATS);
    QVERIFY(window.boxes.shown.isEmpty());

    ClickAutoUpdate(window);
    const std::size_t beforeTick = server.requests().size();
    Await(dlg.OnTimer(AUTO_UPDATE_TIMER));
    QCOMPARE(server.requests().size(), beforeTick);
    QVERIFY(window.Checked(IDC_AUTO_UPDATE));
    QVERIFY(window.AutoUpdateTimer()->isActive());

    const int commands = 4;
    for (int i = 0; i < commands; ++i) {
        window.SetText(IDC_RCON_COMMAND, "status");
        window.Click(IDC_SEND);
    }
    QCOMPARE(window.boxes.Texts(), QStringList{});
    QCOMPARE(window.Text(IDC_CONSOLE).count("] status\r\n"), commands);
    QCOMPARE(server.requests().size(), beforeTick + 2 * commands); // each with its refresh

    const std::size_t beforeLaterTick = server.requests().size();
    QTRY_VERIFY_WITH_TIMEOUT(server.requests().size() > beforeLaterTick, kHandlerLimitMs);
    window.WaitIdle();
    QCOMPARE(server.requests().back(), std::string("\xff\xff\xff\xffgetstatus\0", 14));
    QCOMPARE(window.boxes.Texts(), QStringList{});
    QVERIFY(window.Checked(IDC_AUTO_UPDATE));
}

QTEST_MAIN(AutoUpdateTest)
#include "AutoUpdateTest.moc"
