// The main window as the user first sees it, how it closes, and where Enter goes.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "WindowFixture.h"
#include "framework/ComboBox.h"
#include "kestrun/testserver/TestServer.h"
#include "resource.h"

namespace ts = kestrun::testserver;
using namespace std::chrono_literals;

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartShowsEveryControlInItsInitialState_data();
    void firstStartShowsEveryControlInItsInitialState();
    void windowIsFixedInSizeWithTheTemplatesTabOrder();
    void knownServerIsSpreadOverTheControlsWithoutADatagram();
    void quakeWorldEntryDisablesTheConsoleVariableControls();
    void unknownTypeIsDetectedBeforeTheWindowShows();
    void entryWithoutPortIsReportedBeforeTheWindowShows();
    void everyWayOutHandsTheHistoriesBack_data();
    void everyWayOutHandsTheHistoriesBack();
    void reportErrorShowsOneOkBoxThenReady();
    void enterPressesTheButtonOfTheFocusedField_data();
    void enterPressesTheButtonOfTheFocusedField();
};

void MainWindowTest::firstStartShowsEveryControlInItsInitialState_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checked");
    QTest::newRow("address") << IDC_SERVER_ADDRESS << QByteArray() << true << false;
    QTest::newRow("port") << IDC_PORT << QByteArray() << true << false;
    QTest::newRow("QuakeWorld") << IDC_TYPE_QW << QByteArray("QuakeWorld") << true << false;
    QTest::newRow("Quake 2") << IDC_TYPE_Q2 << QByteArray("Quake 2") << true << false;
    QTest::newRow("Quake 3") << IDC_TYPE_Q3 << QByteArray("Quake 3: Arena") << true << false;
    QTest::newRow("auto") << IDC_TYPE_AUTO << QByteArray("\"Auto-detect\"") << true << true;
    QTest::newRow("get stats") << IDC_GET_STATS << QByteArray("Get Public Stats") << true << false;
    QTest::newRow("send") << IDC_SEND << QByteArray("Send") << true << false;
    QTest::newRow("status") << IDC_STATUS << QByteArray("Ready.") << true << false;
    QTest::newRow("players") << IDC_PLAYERS_LABEL << QByteArray("Players Infos:") << true << false;
    QTest::newRow("rcon status") << IDC_RCON_STATUS << QByteArray("rcon Status") << true << false;
    QTest::newRow("cvars") << IDC_GET_CVARS << QByteArray("Get Console Variables") << true << false;
    QTest::newRow("default port") << IDC_DEFAULT_PORT << QByteArray("Default port on type select")
                                  << true << true;
    QTest::newRow("always cvars") << IDC_ALWAYS_CVARS << QByteArray("Always console vars") << true
                                  << false;
    QTest::newRow("auto update") << IDC_AUTO_UPDATE << QByteArray("Auto-update every") << true
                                 << false;
    QTest::newRow("interval") << IDC_AUTO_UPDATE_SECONDS << QByteArray("15") << false << false;
    QTest::newRow("interval spin") << IDC_AUTO_UPDATE_SPIN << QByteArray() << false << false;
    QTest::newRow("password") << IDC_RCON_PASSWORD << QByteArray() << true << false;
    QTest::newRow("console") << IDC_CONSOLE << QByteArray() << true << false;
}

void MainWindowTest::firstStartShowsEveryControlInItsInitialState() {
    QFETCH(int, id);
    QFETCH(QByteArray, text);
    QFETCH(bool, enabled);
    QFETCH(bool, checked);
    WindowFixture window;
    window.Open();
    QCOMPARE(window.dlg->windowTitle(), QStringLiteral("Kestrun 1.02"));
    QCOMPARE(window.Text(id), text);
    QCOMPARE(window.Enabled(id), enabled);
    QCOMPARE(window.Checked(id), checked);
    QCOMPARE(window.dlg->GetDefaultButton(), IDC_GET_STATS);
    QVERIFY(window.boxes.shown.isEmpty());
}

void MainWindowTest::windowIsFixedInSizeWithTheTemplatesTabOrder() {
    WindowFixture window;
    window.Open();
    QCOMPARE(window.dlg->size(), window.dlg->MapDialogRect(0, 0, 404, 335).size());
    QCOMPARE(window.dlg->minimumSize(), window.dlg->maximumSize());
    QVERIFY(!(window.dlg->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(window.dlg->focusWidget(), window.dlg->GetDlgItem(IDC_SERVER_ADDRESS));

    const int tabStops[] = {IDC_SERVER_ADDRESS,
                            IDC_PORT,
                            IDC_TYPE_QW,
                            IDC_TYPE_Q2,
                            IDC_TYPE_Q3,
                            IDC_TYPE_AUTO,
                            IDC_RCON_PASSWORD,
                            IDC_RCON_COMMAND,
                            IDC_GET_STATS,
                            IDC_SEND,
                            IDC_CONSOLE,
                            IDC_RCON_STATUS,
                            IDC_GET_CVARS,
                            IDC_DEFAULT_PORT,
                            IDC_ALWAYS_CVARS,
                            IDC_AUTO_UPDATE,
                            IDC_AUTO_UPDATE_SECONDS};
    QList<QWidget*> expected;
    for (int id : tabStops)
        expected << window.dlg->GetDlgItem(id);
    QList<QWidget*> chain;
    for (QWidget* w = expected[0]; chain.size() < expected.size(); w = w->nextInFocusChain()) {
        if (expected.contains(w) && !chain.contains(w))
            chain << w;
        if (w->nextInFocusChain() == expected[0])
            break;
    }
    QCOMPARE(chain, expected);
    // The lists are reached by the mouse only.
    QCOMPARE(window.dlg->GetDlgItem(IDC_PLAYERS)->focusPolicy(), Qt::ClickFocus);
}

void MainWindowTest::knownServerIsSpreadOverTheControlsWithoutADatagram() {
    ts::TestServer server(ts::demoConfig(ts::Game::Quake3));
    QByteArray port = QByteArray::number(server.port());
    WindowFixture window;
    window.Open({"127.0.0.1:" + port + ":Q3:secret", "10.0.0.1:27500:QW:other"});
    QCOMPARE(window.Text(IDC_SERVER_ADDRESS), QByteArray("127.0.0.1"));
    QCOMPARE(window.Text(IDC_PORT), port);
    QCOMPARE(window.Text(IDC_RCON_PASSWORD), QByteArray("secret"));
    QVERIFY(window.Checked(IDC_TYPE_Q3));
    QVERIFY(!window.Checked(IDC_TYPE_AUTO));
    QVERIFY(window.boxes.shown.isEmpty());
    QVERIFY(!server.waitForRequests(1, 200ms));
    // The list shows the entries without their passwords, and keeps them whole.
    QCOMPARE(window.dlg->m_addressBox->itemText(1), QStringLiteral("10.0.0.1:27500:QW"));
    QCOMPARE(window.AddressItems()[1], QByteArray("10.0.0.1:27500:QW:other"));
}

void MainWindowTest::quakeWorldEntryDisablesTheConsoleVariableControls() {
    WindowFixture window;
    window.Open({"127.0.0.1:27500:QW:pw"});
    QVERIFY(window.Checked(IDC_TYPE_QW));
    QVERIFY(!window.Enabled(IDC_GET_CVARS));
    QVERIFY(!window.Enabled(IDC_ALWAYS_CVARS));
}

void MainWindowTest::unknownTypeIsDetectedBeforeTheWindowShows() {
    ts::TestServer server(ts::demoConfig(ts::Game::Quake3));
    ts::Faults silent;
    silent.silent = true;
    server.setFaults(silent);
    WindowFixture window;
    window.Open({"127.0.0.1:" + QByteArray::number(server.port()) + ":??:pw"});
    QCOMPARE(server.requests(),
             (std::vector<std::string>{std::string("\xff\xff\xff\xffgetstatus\0", 14),
                                       std::string("\xff\xff\xff\xffstatus\0", 11)}));
    QCOMPARE(window.boxes.Texts(), QStringList{"Unable to auto-detect server type."});
    QVERIFY(!window.boxes.shown[0].mainWindowVisible);
    QVERIFY(window.Checked(IDC_TYPE_AUTO));
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Ready."));
    QCOMPARE(window.dlg->m_session.Server().get_type(), 0);
}

void MainWindowTest::entryWithoutPortIsReportedBeforeTheWindowShows() {
    WindowFixture window;
    window.Open({"127.0.0.1"});
    QCOMPARE(window.boxes.Texts(), QStringList{"No server port!"});
    QVERIFY(!window.boxes.shown[0].mainWindowVisible);
    QCOMPARE(window.Text(IDC_SERVER_ADDRESS), QByteArray("127.0.0.1"));
    QCOMPARE(window.Text(IDC_PORT), QByteArray());
}

void MainWindowTest::everyWayOutHandsTheHistoriesBack_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("close box") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("end of the desktop session") << 2; // the session manager's quit
}

void MainWindowTest::everyWayOutHandsTheHistoriesBack() {
    QFETCH(int, way);
    const QList<QByteArray> servers = {"a:1:Q3:x", "b:2:Q2:", "c:3:QW:y", "d:4:Q3:", "e:5:Q3:",
                                       "f:6:Q3:",  "g:7:Q3:", "h:8:Q3:",  "i:9:Q3:", "j:10:Q3:"};
    WindowFixture window;
    window.Open(servers, {"status"}, 15);
    // Choose the third entry (the temporary entry joins the list), remember a new server, change
    // the interval, type a command into the history.
    window.dlg->m_addressBox->SetCurSel(2);
    emit window.dlg->m_addressBox->SelEndOk();
    QCOMPARE(window.dlg->m_addressBox->GetCount(), 11);
    window.dlg->m_strAddress = "new";
    window.dlg->m_strPassword = "pw";
    window.dlg->m_session.Server().set_udp_port(27960);
    window.dlg->m_session.Server().set_type(3);
    window.dlg->RememberServer();
    window.dlg->SetDlgItemText(IDC_AUTO_UPDATE_SECONDS, "30");
    window.dlg->RememberCommand("map q3dm6");

    if (way == 0) {
        window.dlg->close();
    } else if (way == 1) {
        QTest::keyClick(window.dlg->GetDlgItem(IDC_PORT), Qt::Key_Escape);
    } else {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    }
    QVERIFY(!window.dlg->isVisible());
    QCOMPARE(window.app.m_servers[0], QByteArray("new:27960:Q3:pw"));
    QCOMPARE(window.app.m_servers[9], QByteArray("i:9:Q3:")); // j fell out; no temporary
    QCOMPARE(window.app.m_commands[0], QByteArray("map q3dm6"));
    QCOMPARE(window.app.m_commands[1], QByteArray("status"));
    QCOMPARE(window.app.m_autoUpdateTime, 30);
}

void MainWindowTest::reportErrorShowsOneOkBoxThenReady() {
    WindowFixture window;
    window.Open();
    window.dlg->SetDlgItemText(IDC_STATUS, "Sending rcon command...");
    window.dlg->ReportError("Server did not respond.");
    QCOMPARE(window.boxes.shown.size(), 1);
    const MessageBoxRecorder::Shown& box = window.boxes.shown[0];
    QCOMPARE(box.caption, QStringLiteral("Kestrun: Error"));
    QCOMPARE(box.text, QStringLiteral("Server did not respond."));
    QCOMPARE(box.buttons, QStringList{"OK"});
    QVERIFY(!box.hasIcon);
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Ready."));
}

void MainWindowTest::enterPressesTheButtonOfTheFocusedField_data() {
    QTest::addColumn<QList<int>>("focusPath"); // fields focused in turn; Enter in the last
    QTest::addColumn<int>("pressed");          // 0: none
    QTest::newRow("address") << QList<int>{IDC_SERVER_ADDRESS} << IDC_GET_STATS;
    QTest::newRow("command") << QList<int>{IDC_RCON_COMMAND} << IDC_SEND;
    QTest::newRow("console") << QList<int>{IDC_RCON_COMMAND, IDC_CONSOLE} << 0;
    QTest::newRow("password after command")
        << QList<int>{IDC_RCON_COMMAND, IDC_RCON_PASSWORD} << IDC_SEND;
    QTest::newRow("password after address")
        << QList<int>{IDC_RCON_COMMAND, IDC_SERVER_ADDRESS, IDC_RCON_PASSWORD} << IDC_GET_STATS;
}

void MainWindowTest::enterPressesTheButtonOfTheFocusedField() {
    QFETCH(QList<int>, focusPath);
    QFETCH(int, pressed);
    WindowFixture window;
    window.Open();
    QSignalSpy getStats(window.dlg->Item<QPushButton>(IDC_GET_STATS), &QPushButton::clicked);
    QSignalSpy send(window.dlg->Item<QPushButton>(IDC_SEND), &QPushButton::clicked);
    QWidget* field = nullptr;
    for (int id : focusPath) {
        field = window.dlg->GetDlgItem(id);
        field->setFocus(Qt::TabFocusReason);
    }
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(getStats.size(), pressed == IDC_GET_STATS ? 1 : 0);
    QCOMPARE(send.size(), pressed == IDC_SEND ? 1 : 0);
    QVERIFY(window.dlg->isVisible()); // Enter never ends the window
    if (field == window.dlg->GetDlgItem(IDC_CONSOLE))
        QCOMPARE(window.Text(IDC_CONSOLE), QByteArray("\r\n"));
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
