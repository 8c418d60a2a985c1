// Choosing the server: history entries, typed entries, ports, types, detection and the history.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "WindowFixture.h"
#include "framework/ComboBox.h"
#include "framework/UpDown.h"
#include "kestrun/testserver/TestServer.h"
#include "resource.h"

namespace ts = kestrun::testserver;
using namespace std::chrono_literals;

namespace {

QList<QByteArray> TenServers() {
    QList<QByteArray> servers;
    for (int i = 0; i < 10; ++i)
        servers << "10.0.0." + QByteArray::number(i) + ":2796" + QByteArray::number(i) + ":Q3:pw" +
                       QByteArray::number(i);
    return servers;
}

} // namespace

class ServerSelectionTest : public QObject {
    Q_OBJECT
private slots:
    void entryFieldsApplyUpToTheFirstBadOne_data();
    void entryFieldsApplyUpToTheFirstBadOne();
    void typedWholeEntryReachesTheHandle();
    void portOutsideTheRangeIsRefused_data();
    void portOutsideTheRangeIsRefused();
    void setupFailuresAreReportedAndStopTheTimer();
    void portSpinStaysWithinTheRange_data();
    void portSpinStaysWithinTheRange();
    void overlongPortTextStopsTheExchange();
    void typeButtonsApplyDefaultPorts_data();
    void typeButtonsApplyDefaultPorts();
    void detectsEachGame_data();
    void detectsEachGame();
    void rememberServerKeepsTenEntriesNewestFirst();
    void choosingFromTheListKeepsOneTemporaryEntryLast();
    void enterOnTypedTextIsNoChoiceFromTheList();
};

void ServerSelectionTest::entryFieldsApplyUpToTheFirstBadOne_data() {
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("port");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("type");
    // The window starts with port 1111, password "old" and Quake 3 chosen.
    QTest::newRow("whole entry") << QByteArray("h:27910:Q2:pw") << QByteArray("h")
                                 << QByteArray("27910") << QByteArray("pw") << IDC_TYPE_Q2;
    QTest::newRow("address and port") << QByteArray("h:27500") << QByteArray("h")
                                      << QByteArray("27500") << QByteArray("old") << IDC_TYPE_Q3;
    QTest::newRow("empty port") << QByteArray("h::Q2:pw") << QByteArray("h") << QByteArray("1111")
                                << QByteArray("old") << IDC_TYPE_Q3;
    QTest::newRow("six-digit port") << QByteArray("h:123456:Q2:pw") << QByteArray("h")
                                    << QByteArray("12345") << QByteArray("old") << IDC_TYPE_Q3;
    QTest::newRow("three-letter type") << QByteArray("h:1:Q3x:pw") << QByteArray("h")
                                       << QByteArray("1") << QByteArray("old") << IDC_TYPE_Q3;
    QTest::newRow("lower-case qw") << QByteArray("h:1:qw:pw") << QByteArray("h") << QByteArray("1")
                                   << QByteArray("pw") << IDC_TYPE_AUTO;
    QTest::newRow("password with a blank") << QByteArray("h:1:QW:pass word") << QByteArray("h")
                                           << QByteArray("1") << QByteArray("pass") << IDC_TYPE_QW;
    QTest::newRow("password with colons") << QByteArray("h:1:Q2:a:b") << QByteArray("h")
                                          << QByteArray("1") << QByteArray("a:b") << IDC_TYPE_Q2;
    QTest::newRow("DarkPlaces") << QByteArray("h:26000:DP:pw") << QByteArray("h")
                                << QByteArray("26000") << QByteArray("pw") << IDC_TYPE_DP;
    // Brackets keep the colons of an IPv6 address apart from the entry's.
    QTest::newRow("IPv6 entry") << QByteArray("[::1]:27910:Q2:pw") << QByteArray("::1")
                                << QByteArray("27910") << QByteArray("pw") << IDC_TYPE_Q2;
    QTest::newRow("bare IPv6 address") << QByteArray("::1") << QByteArray("::1")
                                       << QByteArray("1111") << QByteArray("old") << IDC_TYPE_Q3;
}

void ServerSelectionTest::entryFieldsApplyUpToTheFirstBadOne() {
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, port);
    QFETCH(QByteArray, password);
    QFETCH(int, type);
    WindowFixture window;
    window.Open({"old:1111:Q3:old"});
    window.dlg->SetDlgItemText(IDC_SERVER_ADDRESS, entry); // as typed
    QVERIFY(window.dlg->LoadServerEntry(entry));
    QCOMPARE(window.Text(IDC_SERVER_ADDRESS), address);
    QCOMPARE(window.Text(IDC_PORT), port);
    QCOMPARE(window.Text(IDC_RCON_PASSWORD), password);
    for (int id : {IDC_TYPE_QW, IDC_TYPE_Q2, IDC_TYPE_Q3, IDC_TYPE_DP, IDC_TYPE_AUTO})
        QCOMPARE(window.Checked(id), id == type);
    QCOMPARE(window.Enabled(IDC_GET_CVARS), type != IDC_TYPE_QW);
    QCOMPARE(window.Enabled(IDC_ALWAYS_CVARS), type != IDC_TYPE_QW);
    QVERIFY(!window.dlg->LoadServerEntry(""));
}

void ServerSelectionTest::typedWholeEntryReachesTheHandle() {
    ts::TestServer server(ts::demoConfig(ts::Game::Quake2));
    WindowFixture window;
    window.Open();
    QByteArray port = QByteArray::number(server.port());
    window.dlg->SetDlgItemText(IDC_SERVER_ADDRESS, "127.0.0.1:" + port + ":Q2:secret");
    QVERIFY(Await(window.dlg->SetupServer()));
    QCOMPARE(window.Text(IDC_SERVER_ADDRESS), QByteArray("127.0.0.1"));
    QCOMPARE(window.dlg->m_strAddress, QByteArray("127.0.0.1"));
    QCOMPARE(window.dlg->m_strPort, port);
    QCOMPARE(window.dlg->m_strPassword, QByteArray("secret"));
    QVERIFY(window.Checked(IDC_TYPE_Q2));
    CQServer& handle = window.dlg->m_session.Server();
    QCOMPARE(handle.get_type(), 2);
    QCOMPARE(handle.get_udp_port(), server.port());
    QCOMPARE(QByteArray(handle.get_rcon_password()), QByteArray("secret"));
    QVERIFY(server.requests().empty()); // the type was given: nothing was sent
    QVERIFY(handle.get_players() == 0); // and the query reaches that server
}

void ServerSelectionTest::portOutsideTheRangeIsRefused_data() {
    QTest::addColumn<QByteArray>("entry"); // typed into the address field
    QTest::addColumn<QByteArray>("port");  // in the port field
    QTest::addColumn<int>("applied");      // 0: refused
    QTest::newRow("-1") << QByteArray("127.0.0.1") << QByteArray("-1") << 0;
    QTest::newRow("70000") << QByteArray("127.0.0.1") << QByteArray("70000") << 0;
    QTest::newRow("0") << QByteArray("127.0.0.1") << QByteArray("0") << 0;
    QTest::newRow("no digits") << QByteArray("127.0.0.1") << QByteArray("abc") << 0;
    QTest::newRow("digits and more") << QByteArray("127.0.0.1") << QByteArray("42x") << 0;
    QTest::newRow("a blank first") << QByteArray("127.0.0.1") << QByteArray(" 42") << 0;
    QTest::newRow("in a typed entry")
        << QByteArray("127.0.0.1:70000:Q3:pw") << QByteArray("1") << 0;
    QTest::newRow("1") << QByteArray("127.0.0.1") << QByteArray("1") << 1;
    QTest::newRow("65535") << QByteArray("127.0.0.1") << QByteArray("65535") << 65535;
    QTest::newRow("typed entry in range")
        << QByteArray("127.0.0.1:27910:Q3:pw") << QByteArray("1") << 27910;
}

// A port nobody typed must never receive the rcon password.
void ServerSelectionTest::portOutsideTheRangeIsRefused() {
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, port);
    QFETCH(int, applied);
    WindowFixture window;
    window.Open({"127.0.0.1:5555:Q3:pw"});
    window.dlg->SetDlgItemText(IDC_PORT, port);
    window.dlg->SetDlgItemText(IDC_SERVER_ADDRESS, entry);
    window.dlg->SetTimer(AUTO_UPDATE_TIMER, 100000);
    bool ready = Await(window.dlg->SetupServer());
    QCOMPARE(ready, applied != 0);
    QCOMPARE(window.dlg->IsTimerRunning(AUTO_UPDATE_TIMER), ready);
    QCOMPARE(int(window.dlg->m_session.Server().get_udp_port()), ready ? applied : 5555);
    QCOMPARE(window.boxes.Texts(),
             ready ? QStringList{}
                   : QStringList{"Bad server port! A port is a number from 1 to 65535."});
}

void ServerSelectionTest::setupFailuresAreReportedAndStopTheTimer() {
    WindowFixture window;
    window.Open();
    CQServer& handle = window.dlg->m_session.Server();
    handle.set_udp_port(5555);

    window.dlg->SetTimer(AUTO_UPDATE_TIMER, 100000);
    QVERIFY(!Await(window.dlg->SetupServer()));
    QVERIFY(!window.dlg->IsTimerRunning(AUTO_UPDATE_TIMER));

    window.dlg->SetTimer(AUTO_UPDATE_TIMER, 100000);
    window.dlg->SetDlgItemText(IDC_SERVER_ADDRESS, "10.9.8.7");
    QVERIFY(!Await(window.dlg->SetupServer()));
    QVERIFY(!window.dlg->IsTimerRunning(AUTO_UPDATE_TIMER));

    QCOMPARE(window.boxes.Texts(), (QStringList{"No server address!", "No server port!"}));
    QCOMPARE(handle.get_udp_port(), 5555); // untouched by both
    QCOMPARE(QByteArray(handle.get_ip_address()), QByteArray("127.0.0.1"));
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Ready."));
}

void ServerSelectionTest::portSpinStaysWithinTheRange_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("key"); // the arrow key in the field
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("up from empty") << QByteArray() << int(Qt::Key_Up) << QByteArray("1");
    QTest::newRow("up") << QByteArray("27960") << int(Qt::Key_Up) << QByteArray("27961");
    QTest::newRow("down") << QByteArray("27960") << int(Qt::Key_Down) << QByteArray("27959");
    QTest::newRow("down at 1") << QByteArray("1") << int(Qt::Key_Down) << QByteArray("1");
    QTest::newRow("up at 65535") << QByteArray("65535") << int(Qt::Key_Up) << QByteArray("65535");
    QTest::newRow("up above") << QByteArray("99999") << int(Qt::Key_Up) << QByteArray("65535");
    QTest::newRow("down below") << QByteArray("-5") << int(Qt::Key_Down) << QByteArray("1");
}

void ServerSelectionTest::portSpinStaysWithinTheRange() {
    QFETCH(QByteArray, before);
    QFETCH(int, key);
    QFETCH(QByteArray, after);
    WindowFixture window;
    window.Open();
    window.dlg->SetDlgItemText(IDC_PORT, before);
    QTest::keyClick(window.dlg->GetDlgItem(IDC_PORT), Qt::Key(key));
    QCOMPARE(window.Text(IDC_PORT), after);
    // The arrow buttons step the same way: up reports -1.
    window.dlg->Item<fw::UpDown>(IDC_PORT_SPIN)->Step(key == Qt::Key_Up ? -1 : +1);
    QVERIFY(window.Text(IDC_PORT).toInt() >= 1 && window.Text(IDC_PORT).toInt() <= 65535);
}

void ServerSelectionTest::overlongPortTextStopsTheExchange() {
    WindowFixture window;
    window.Open();
    window.dlg->SetDlgItemText(IDC_PORT, "100000");
    // Typing stops at five characters, and the next exchange refuses the text.
    QTest::keyClick(window.dlg->GetDlgItem(IDC_PORT), Qt::Key_7);
    QCOMPARE(window.Text(IDC_PORT), QByteArray("100000"));
    QVERIFY(!window.dlg->UpdateData(true));
    QCOMPARE(window.boxes.Texts(), QStringList{"Please enter no more than 5 characters."});
}

void ServerSelectionTest::typeButtonsApplyDefaultPorts_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("defaultPort");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("consoleVars");
    QTest::newRow("Quake 2, default ticked")
        << IDC_TYPE_Q2 << true << QByteArray("1234") << QByteArray("27910") << true;
    QTest::newRow("Quake 2, kept")
        << IDC_TYPE_Q2 << false << QByteArray("1234") << QByteArray("1234") << true;
    QTest::newRow("Quake 2, empty")
        << IDC_TYPE_Q2 << false << QByteArray() << QByteArray("27910") << true;
    QTest::newRow("QuakeWorld") << IDC_TYPE_QW << true << QByteArray("1") << QByteArray("27500")
                                << false;
    QTest::newRow("Quake 3") << IDC_TYPE_Q3 << true << QByteArray("1") << QByteArray("27960")
                             << true;
    QTest::newRow("DarkPlaces") << IDC_TYPE_DP << true << QByteArray("1") << QByteArray("26000")
                                << true;
    QTest::newRow("auto-detect") << IDC_TYPE_AUTO << true << QByteArray("1") << QByteArray("1")
                                 << true;
}

void ServerSelectionTest::typeButtonsApplyDefaultPorts() {
    QFETCH(int, button);
    QFETCH(bool, defaultPort);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, consoleVars);
    WindowFixture window;
    window.Open({"h:1:QW:pw"}); // starts with the console-variable controls disabled
    window.dlg->CheckDlgButton(IDC_DEFAULT_PORT, defaultPort);
    window.dlg->SetDlgItemText(IDC_PORT, before);
    window.dlg->Item<QRadioButton>(button)->click();
    QCOMPARE(window.Text(IDC_PORT), after);
    QCOMPARE(window.Enabled(IDC_GET_CVARS), consoleVars);
    QCOMPARE(window.Enabled(IDC_ALWAYS_CVARS), consoleVars);
}

void ServerSelectionTest::detectsEachGame_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("probes");
    QTest::newRow("Quake 3") << int(ts::Game::Quake3) << IDC_TYPE_Q3 << 1;
    QTest::newRow("DarkPlaces") << int(ts::Game::DarkPlaces) << IDC_TYPE_DP << 1;
    QTest::newRow("Quake 2") << int(ts::Game::Quake2) << IDC_TYPE_Q2 << 2;
    QTest::newRow("QuakeWorld") << int(ts::Game::QuakeWorld) << IDC_TYPE_QW << 2;
}

void ServerSelectionTest::detectsEachGame() {
    QFETCH(int, game);
    QFETCH(int, button);
    QFETCH(int, probes);
    ts::TestServer server(ts::demoConfig(static_cast<ts::Game>(game)));
    WindowFixture window;
    window.Open();
    window.dlg->SetDlgItemText(IDC_SERVER_ADDRESS, "127.0.0.1");
    window.dlg->SetDlgItemText(IDC_PORT, QByteArray::number(server.port()));
    QVERIFY(Await(window.dlg->SetupServer()));
    QCOMPARE(window.dlg->m_session.Server().get_type(), game);
    QVERIFY(window.Checked(button));
    QVERIFY(!window.Checked(IDC_TYPE_AUTO));
    QCOMPARE(int(server.requests().size()), probes);
    QVERIFY(window.Enabled(IDC_GET_CVARS)); // detection leaves them as the last click set them
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Auto-detecting server type..."));
}

void ServerSelectionTest::rememberServerKeepsTenEntriesNewestFirst() {
    WindowFixture window;
    window.Open(TenServers());
    CRemoteDlg& dlg = *window.dlg;
    auto remember = [&](const QByteArray& address, int port, const QByteArray& password) {
        dlg.m_strAddress = address;
        dlg.m_strPassword = password;
        dlg.m_session.Server().set_udp_port(static_cast<unsigned short>(port));
        dlg.m_session.Server().set_type(3);
        dlg.RememberServer();
    };

    remember("10.0.0.5", 27965, "changed"); // known server, new password: moves up, replaced
    QList<QByteArray> items = window.AddressItems();
    QCOMPARE(items.size(), 10);
    QCOMPARE(items[0], QByteArray("10.0.0.5:27965:Q3:changed"));
    QCOMPARE(items.count("10.0.0.5:27965:Q3:pw5"), 0);
    QCOMPARE(dlg.m_addressBox->itemText(0), QStringLiteral("10.0.0.5:27965:Q3"));
    QCOMPARE(window.Text(IDC_SERVER_ADDRESS), QByteArray("10.0.0.5"));

    remember("10.0.0.50", 27965, "x"); // a longer address is another server: the oldest goes
    items = window.AddressItems();
    QCOMPARE(items.size(), 10);
    QCOMPARE(items[0], QByteArray("10.0.0.50:27965:Q3:x"));
    QCOMPARE(items[1], QByteArray("10.0.0.5:27965:Q3:changed"));
    QVERIFY(!items.contains("10.0.0.9:27969:Q3:pw9"));
}

void ServerSelectionTest::choosingFromTheListKeepsOneTemporaryEntryLast() {
    WindowFixture window;
    window.Open(TenServers());
    CRemoteDlg& dlg = *window.dlg;
    fw::ComboBox* box = dlg.m_addressBox;
    box->setFocus();

    // The arrow keys on the closed list confirm each step as a choice.
    box->SetCurSel(0);
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(window.Text(IDC_PORT), QByteArray("27961"));
    QCOMPARE(window.Text(IDC_RCON_PASSWORD), QByteArray("pw1"));
    QCOMPARE(window.Text(IDC_SERVER_ADDRESS), QByteArray("10.0.0.1"));
    QCOMPARE(dlg.m_tempEntry, 1);
    QCOMPARE(box->GetCount(), 11);
    QCOMPARE(box->GetLBText(10), QByteArray("10.0.0.1"));

    box->SetCurSel(3);
    QTest::keyClick(box, Qt::Key_Down); // another choice while the temporary entry is there
    QCOMPARE(window.Text(IDC_PORT), QByteArray("27964"));
    QCOMPARE(box->GetCount(), 11);
    QCOMPARE(box->GetLBText(10), QByteArray("10.0.0.4"));
    QCOMPARE(dlg.GetDefaultButton(), IDC_GET_STATS);

    // Querying the chosen server keeps ten entries with the temporary one still last.
    dlg.m_strAddress = "10.0.0.4";
    dlg.m_strPassword = "pw4";
    dlg.m_session.Server().set_udp_port(27964);
    dlg.m_session.Server().set_type(3);
    dlg.RememberServer();
    QCOMPARE(box->GetCount(), 11);
    QCOMPARE(box->GetLBText(0), QByteArray("10.0.0.4:27964:Q3:pw4"));
    QCOMPARE(box->GetLBText(10), QByteArray("10.0.0.4"));

    // Opening the list shows the history alone.
    box->showPopup();
    QCOMPARE(dlg.m_tempEntry, 0);
    QCOMPARE(box->GetCount(), 10);
    box->hidePopup();
}

// Enter on a typed text that equals a history item's runs "Get Public Stats" alone: the remembered
// password does not replace the typed one, and no bare address joins the list.
void ServerSelectionTest::enterOnTypedTextIsNoChoiceFromTheList() {
    ts::TestServer server(ts::demoConfig(ts::Game::Quake2));
    const QByteArray server3 = "127.0.0.1:" + QByteArray::number(server.port()) + ":Q2";
    WindowFixture window;
    window.Open({server3 + ":remembered"});
    window.dlg->SetDlgItemText(IDC_RCON_PASSWORD, "typed");
    QSignalSpy getStats(window.dlg->Item<QPushButton>(IDC_GET_STATS), &QPushButton::clicked);
    fw::ComboBox* box = window.dlg->m_addressBox;
    box->setFocus();
    box->lineEdit()->clear();
    QTest::keyClicks(box, QString::fromLatin1(server3));
    QTest::keyClick(box, Qt::Key_Return);
    window.WaitIdle();
    QCOMPARE(getStats.size(), 1);
    QVERIFY(window.boxes.shown.isEmpty());
    QCOMPARE(window.Text(IDC_RCON_PASSWORD), QByteArray("typed"));
    QCOMPARE(window.dlg->m_tempEntry, 0);
    QCOMPARE(window.AddressItems(), QList<QByteArray>{server3 + ":typed"});
}

QTEST_MAIN(ServerSelectionTest)
#include "ServerSelectionTest.moc"
