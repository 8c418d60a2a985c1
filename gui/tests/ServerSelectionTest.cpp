// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the server: history entries, typed entries, ports, types, detection and the history.
#include <chrono>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "WindowFixture.h"
#include "kestrun/testserver/TestServer.h"
#include "resources/resource.h"
#include "views/StepField.h"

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

const char* const kTypeButtons[] = {IDC_TYPE_QW, IDC_TYPE_Q2, IDC_TYPE_Q3, IDC_TYPE_DP,
                                    IDC_TYPE_AUTO};

// The name of the one checked type button; empty when none is.
QByteArray CheckedType(const WindowFixture& window) {
    QByteArray checked;
    for (const char* name : kTypeButtons) {
        if (window.Checked(name))
            checked += name;
    }
    return checked;
}

// The server, port, password and type the controls show, in one text for one comparison.
QByteArray Controls(const WindowFixture& window) {
    return window.Text(IDC_SERVER_ADDRESS) + " " + window.Text(IDC_PORT) + " " +
           window.Text(IDC_RCON_PASSWORD) + " " + CheckedType(window);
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
    void portFieldTakesNoSixthCharacter();
    void typeButtonsApplyDefaultPorts_data();
    void typeButtonsApplyDefaultPorts();
    void detectsEachGame_data();
    void detectsEachGame();
    void rememberServerKeepsTenEntriesNewestFirst();
    void choosingFromTheListSpreadsTheEntry();
    void enterOnTypedTextIsNoChoiceFromTheList();
};

void ServerSelectionTest::entryFieldsApplyUpToTheFirstBadOne_data() {
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("port");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("type");
    // The window starts on "old", port 1111, Quake 3, with the password "old" for that server: an
    // entry that names another server takes it away, and gives its own when it has one.
    QTest::newRow("whole entry") << QByteArray("h:27910:Q2:pw") << QByteArray("h")
                                 << QByteArray("27910") << QByteArray("pw")
                                 << QByteArray(IDC_TYPE_Q2);
    QTest::newRow("address and port")
        << QByteArray("h:27500") << QByteArray("h") << QByteArray("27500") << QByteArray()
        << QByteArray(IDC_TYPE_Q3);
    QTest::newRow("empty port") << QByteArray("h::Q2:pw") << QByteArray("h") << QByteArray("1111")
                                << QByteArray() << QByteArray(IDC_TYPE_Q3);
    QTest::newRow("six-digit port")
        << QByteArray("h:123456:Q2:pw") << QByteArray("h") << QByteArray("12345") << QByteArray()
        << QByteArray(IDC_TYPE_Q3);
    QTest::newRow("three-letter type")
        << QByteArray("h:1:Q3x:pw") << QByteArray("h") << QByteArray("1") << QByteArray()
        << QByteArray(IDC_TYPE_Q3);
    QTest::newRow("lower-case qw") << QByteArray("h:1:qw:pw") << QByteArray("h") << QByteArray("1")
                                   << QByteArray("pw") << QByteArray(IDC_TYPE_AUTO);
    QTest::newRow("password with a blank")
        << QByteArray("h:1:QW:pass word") << QByteArray("h") << QByteArray("1")
        << QByteArray("pass") << QByteArray(IDC_TYPE_QW);
    QTest::newRow("password with colons")
        << QByteArray("h:1:Q2:a:b") << QByteArray("h") << QByteArray("1") << QByteArray("a:b")
        << QByteArray(IDC_TYPE_Q2);
    QTest::newRow("DarkPlaces") << QByteArray("h:26000:DP:pw") << QByteArray("h")
                                << QByteArray("26000") << QByteArray("pw")
                                << QByteArray(IDC_TYPE_DP);
    // Brackets keep the colons of an IPv6 address apart from the entry's.
    QTest::newRow("IPv6 entry") << QByteArray("[::1]:27910:Q2:pw") << QByteArray("::1")
                                << QByteArray("27910") << QByteArray("pw")
                                << QByteArray(IDC_TYPE_Q2);
    QTest::newRow("bare IPv6 address")
        << QByteArray("::1") << QByteArray("::1") << QByteArray("1111") << QByteArray()
        << QByteArray(IDC_TYPE_Q3);
    // The same address and port is the same server, whatever the type and the letters' case.
    QTest::newRow("the same server, another type")
        << QByteArray("OLD:1111:QW") << QByteArray("OLD") << QByteArray("1111") << QByteArray("old")
        << QByteArray(IDC_TYPE_QW);
}

void ServerSelectionTest::entryFieldsApplyUpToTheFirstBadOne() {
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, port);
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, type);
    WindowFixture window;
    window.Open({"old:1111:Q3:old"});
    QCOMPARE(window.Text(IDC_RCON_PASSWORD), QByteArray("old"));
    window.SetText(IDC_SERVER_ADDRESS, entry); // as typed
    QVERIFY(window.dlg->LoadServerEntry(entry));
    QCOMPARE(window.Text(IDC_SERVER_ADDRESS), address);
    QCOMPARE(window.Text(IDC_PORT), port);
    QCOMPARE(window.Text(IDC_RCON_PASSWORD), password);
    QCOMPARE(CheckedType(window), type);
    QCOMPARE(window.Enabled(IDC_GET_CVARS), type != IDC_TYPE_QW);
    QCOMPARE(window.Enabled(IDC_ALWAYS_CVARS), type != IDC_TYPE_QW);
    QVERIFY(!window.dlg->LoadServerEntry(""));
}

void ServerSelectionTest::typedWholeEntryReachesTheHandle() {
    ts::TestServer server(ts::demoConfig(ts::Game::Quake2));
    WindowFixture window;
    window.Open();
    QByteArray port = QByteArray::number(server.port());
    window.SetText(IDC_SERVER_ADDRESS, "127.0.0.1:" + port + ":Q2:secret");
    QVERIFY(Await(window.dlg->SetupServer()));
    QCOMPARE(window.Text(IDC_SERVER_ADDRESS), QByteArray("127.0.0.1"));
    QVERIFY(window.Checked(IDC_TYPE_Q2));
    CQServer& handle = window.Session().Server();
    QCOMPARE(QByteArray(handle.get_ip_address()), QByteArray("127.0.0.1"));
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
    window.SetText(IDC_PORT, port);
    QCOMPARE(window.Text(IDC_PORT), port); // within the field's five characters
    window.SetText(IDC_SERVER_ADDRESS, entry);
    window.dlg->SetTimer(AUTO_UPDATE_TIMER, 100000);
    bool ready = Await(window.dlg->SetupServer());
    QCOMPARE(ready, applied != 0);
    QCOMPARE(window.AutoUpdateTimer()->isActive(), ready);
    QCOMPARE(int(window.Session().Server().get_udp_port()), ready ? applied : 5555);
    QCOMPARE(window.boxes.Texts(),
             ready ? QStringList{}
                   : QStringList{"Bad server port! A port is a number from 1 to 65535."});
}

void ServerSelectionTest::setupFailuresAreReportedAndStopTheTimer() {
    WindowFixture window;
    window.Open();
    CQServer& handle = window.Session().Server();
    handle.set_udp_port(5555);

    window.dlg->SetTimer(AUTO_UPDATE_TIMER, 100000);
    QVERIFY(!Await(window.dlg->SetupServer()));
    QVERIFY(!window.AutoUpdateTimer()->isActive());

    window.dlg->SetTimer(AUTO_UPDATE_TIMER, 100000);
    window.SetText(IDC_SERVER_ADDRESS, "10.9.8.7");
    QVERIFY(!Await(window.dlg->SetupServer()));
    QVERIFY(!window.AutoUpdateTimer()->isActive());

    QCOMPARE(window.boxes.Texts(), (QStringList{"No server address!", "No server port!"}));
    QCOMPARE(handle.get_udp_port(), 5555); // untouched by both
    QCOMPARE(QByteArray(handle.get_ip_address()), QByteArray("127.0.0.1"));
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Ready."));
}

void ServerSelectionTest::portSpinStaysWithinTheRange_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("key"); // the arrow key in the field
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QByteArray>("afterArrow"); // then the arrow beside the field, same way
    QTest::newRow("up from empty")
        << QByteArray() << int(Qt::Key_Up) << QByteArray("1") << QByteArray("2");
    QTest::newRow("up") << QByteArray("27960") << int(Qt::Key_Up) << QByteArray("27961")
                        << QByteArray("27962");
    QTest::newRow("down") << QByteArray("27960") << int(Qt::Key_Down) << QByteArray("27959")
                          << QByteArray("27958");
    QTest::newRow("down at 1") << QByteArray("1") << int(Qt::Key_Down) << QByteArray("1")
                               << QByteArray("1");
    QTest::newRow("up at 65535") << QByteArray("65535") << int(Qt::Key_Up) << QByteArray("65535")
                                 << QByteArray("65535");
    QTest::newRow("up above") << QByteArray("99999") << int(Qt::Key_Up) << QByteArray("65535")
                              << QByteArray("65535");
    QTest::newRow("down below") << QByteArray("-5") << int(Qt::Key_Down) << QByteArray("1")
                                << QByteArray("1");
}

void ServerSelectionTest::portSpinStaysWithinTheRange() {
    QFETCH(QByteArray, before);
    QFETCH(int, key);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, afterArrow);
    WindowFixture window;
    window.Open();
    auto* field = window.Find<StepField>(IDC_PORT);
    window.SetText(IDC_PORT, before);
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field->Edit(), Qt::Key(key));
    QCOMPARE(window.Text(IDC_PORT), after);
    // The arrows beside the field step the same way: +1 up.
    field->stepBy(key == Qt::Key_Up ? +1 : -1);
    QCOMPARE(window.Text(IDC_PORT), afterArrow);
}

// The field holds at most five characters: a sixth key does nothing, at the end or within.
void ServerSelectionTest::portFieldTakesNoSixthCharacter() {
    WindowFixture window;
    window.Open();
    window.Type(IDC_PORT, "123456");
    QCOMPARE(window.Text(IDC_PORT), QByteArray("12345"));
    QLineEdit* edit = window.Find<StepField>(IDC_PORT)->Edit();
    edit->setCursorPosition(2);
    QTest::keyClick(edit, Qt::Key_7);
    QCOMPARE(window.Text(IDC_PORT), QByteArray("12345"));
    // A character goes in again once there is room for it.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_7);
    QCOMPARE(window.Text(IDC_PORT), QByteArray("17345"));
    QVERIFY(window.boxes.shown.isEmpty());
}

void ServerSelectionTest::typeButtonsApplyDefaultPorts_data() {
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<bool>("defaultPort");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("consoleVars");
    QTest::newRow("Quake 2, default ticked")
        << QByteArray(IDC_TYPE_Q2) << true << QByteArray("1234") << QByteArray("27910") << true;
    QTest::newRow("Quake 2, kept")
        << QByteArray(IDC_TYPE_Q2) << false << QByteArray("1234") << QByteArray("1234") << true;
    QTest::newRow("Quake 2, empty")
        << QByteArray(IDC_TYPE_Q2) << false << QByteArray() << QByteArray("27910") << true;
    QTest::newRow("QuakeWorld") << QByteArray(IDC_TYPE_QW) << true << QByteArray("1")
                                << QByteArray("27500") << false;
    QTest::newRow("Quake 3") << QByteArray(IDC_TYPE_Q3) << true << QByteArray("1")
                             << QByteArray("27960") << true;
    QTest::newRow("DarkPlaces") << QByteArray(IDC_TYPE_DP) << true << QByteArray("1")
                                << QByteArray("26000") << true;
    QTest::newRow("auto-detect") << QByteArray(IDC_TYPE_AUTO) << true << QByteArray("1")
                                 << QByteArray("1") << true;
}

void ServerSelectionTest::typeButtonsApplyDefaultPorts() {
    QFETCH(QByteArray, button);
    QFETCH(bool, defaultPort);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, consoleVars);
    WindowFixture window;
    window.Open({"h:1:QW:pw"}); // starts with the console-variable controls disabled
    QVERIFY(!window.Enabled(IDC_GET_CVARS));
    window.Check(IDC_DEFAULT_PORT, defaultPort);
    window.SetText(IDC_PORT, before);
    window.Find<QRadioButton>(button.constData())->click();
    QCOMPARE(window.Text(IDC_PORT), after);
    QCOMPARE(window.Enabled(IDC_GET_CVARS), consoleVars);
    QCOMPARE(window.Enabled(IDC_ALWAYS_CVARS), consoleVars);
}

void ServerSelectionTest::detectsEachGame_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QByteArray>("button");
    // Both probes at once, and the first reply ends the wait: the other probe goes out only once.
    QTest::addColumn<int>("probes");
    QTest::newRow("Quake 3") << int(ts::Game::Quake3) << QByteArray(IDC_TYPE_Q3) << 2;
    QTest::newRow("DarkPlaces") << int(ts::Game::DarkPlaces) << QByteArray(IDC_TYPE_DP) << 2;
    QTest::newRow("Quake 2") << int(ts::Game::Quake2) << QByteArray(IDC_TYPE_Q2) << 2;
    QTest::newRow("QuakeWorld") << int(ts::Game::QuakeWorld) << QByteArray(IDC_TYPE_QW) << 2;
}

void ServerSelectionTest::detectsEachGame() {
    QFETCH(int, game);
    QFETCH(QByteArray, button);
    QFETCH(int, probes);
    ts::TestServer server(ts::demoConfig(static_cast<ts::Game>(game)));
    WindowFixture window;
    window.Open();
    QVERIFY(window.Checked(IDC_TYPE_AUTO));
    window.SetText(IDC_SERVER_ADDRESS, "127.0.0.1");
    window.SetText(IDC_PORT, QByteArray::number(server.port()));
    QVERIFY(Await(window.dlg->SetupServer()));
    QCOMPARE(window.Session().Server().get_type(), game);
    QCOMPARE(CheckedType(window), button);
    QVERIFY(server.waitForRequests(std::size_t(probes), std::chrono::seconds(2)));
    QCOMPARE(int(server.requests().size()), probes);
    QVERIFY(window.Enabled(IDC_GET_CVARS)); // detection leaves them as the last click set them
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Auto-detecting server type..."));
}

void ServerSelectionTest::rememberServerKeepsTenEntriesNewestFirst() {
    WindowFixture window;
    window.Open(TenServers());
    CRemoteDlg& dlg = *window.dlg;
    // A query's set-up, then the remembering that ends the query.
    auto remember = [&](const QByteArray& address, int port, const QByteArray& password) {
        window.SetText(IDC_SERVER_ADDRESS, address);
        window.SetText(IDC_PORT, QByteArray::number(port));
        window.SetText(IDC_RCON_PASSWORD, password);
        window.Check(IDC_TYPE_Q3, true);
        QVERIFY(Await(dlg.SetupServer()));
        dlg.RememberServer();
    };

    remember("10.0.0.5", 27965, "changed"); // known server, new password: moves up, replaced
    QList<QByteArray> items = window.AddressItems();
    QCOMPARE(items.size(), 10);
    QCOMPARE(items[0], QByteArray("10.0.0.5:27965:Q3:changed"));
    QCOMPARE(items.count("10.0.0.5:27965:Q3:pw5"), 0);
    QCOMPARE(window.Find<QComboBox>(IDC_SERVER_ADDRESS)->itemText(0),
             QStringLiteral("10.0.0.5:27965:Q3"));
    QCOMPARE(window.Text(IDC_SERVER_ADDRESS), QByteArray("10.0.0.5")); // the list changed under it

    remember("10.0.0.50", 27965, "x"); // a longer address is another server: the oldest goes
    items = window.AddressItems();
    QCOMPARE(items.size(), 10);
    QCOMPARE(items[0], QByteArray("10.0.0.50:27965:Q3:x"));
    QCOMPARE(items[1], QByteArray("10.0.0.5:27965:Q3:changed"));
    QVERIFY(!items.contains("10.0.0.9:27969:Q3:pw9"));
    QCOMPARE(window.Text(IDC_SERVER_ADDRESS), QByteArray("10.0.0.50"));
}

// A choice spreads the entry over the controls, its password with it or none; the list stays the
// history alone; and on the closed list the arrow keys choose the next or previous entry.
void ServerSelectionTest::choosingFromTheListSpreadsTheEntry() {
    const QList<QByteArray> history = {"10.0.0.1:27961:Q3:pw1",
                                       "10.0.0.2:27500:QW:", "[::1]:27910:Q2:pw3",
                                       "10.0.0.4:26000:DP:pw4"};
    WindowFixture window;
    window.Open(history);
    CRemoteDlg& dlg = *window.dlg;
    QComboBox* box = window.Find<QComboBox>(IDC_SERVER_ADDRESS);
    const QByteArray q3 = IDC_TYPE_Q3, qw = IDC_TYPE_QW, q2 = IDC_TYPE_Q2, dp = IDC_TYPE_DP;

    // From the command field, where Enter sends: a choice makes Enter query the chosen server.
    window.Widget(IDC_RCON_COMMAND)->setFocus();
    QVERIFY(window.Find<QPushButton>(IDC_SEND)->isDefault());
    QVERIFY(!window.Find<QPushButton>(IDC_GET_STATS)->isDefault());
    window.ChooseServer(2);
    QCOMPARE(Controls(window), "::1 27910 pw3 " + q2);
    QVERIFY(window.Find<QPushButton>(IDC_GET_STATS)->isDefault());
    QVERIFY(!window.Find<QPushButton>(IDC_SEND)->isDefault());
    window.ChooseServer(1); // no password of its own: not the one of the server chosen before
    QCOMPARE(Controls(window), "10.0.0.2 27500  " + qw);
    QCOMPARE(window.AddressItems(), history);

    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(Controls(window), "::1 27910 pw3 " + q2);
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(Controls(window), "10.0.0.4 26000 pw4 " + dp);
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(Controls(window), "10.0.0.1 27961 pw1 " + q3);
    QCOMPARE(window.AddressItems(), history);
    QVERIFY(!QApplication::activePopupWidget()); // stepped on the closed list

    // Querying the chosen server puts its entry on top; the field keeps the address alone.
    window.ChooseServer(3);
    window.SetText(IDC_RCON_PASSWORD, "new");
    QVERIFY(Await(dlg.SetupServer()));
    dlg.RememberServer();
    QCOMPARE(window.AddressItems(),
             (QList<QByteArray>{"10.0.0.4:26000:DP:new", "10.0.0.1:27961:Q3:pw1",
                                "10.0.0.2:27500:QW:", "[::1]:27910:Q2:pw3"}));
    QCOMPARE(window.Text(IDC_SERVER_ADDRESS), QByteArray("10.0.0.4"));
    QCOMPARE(box->count(), 4);
}

// Enter on a typed text that equals a history item's runs "Get Public Stats" alone: the remembered
// password does not replace the typed one, and no bare address joins the list.
void ServerSelectionTest::enterOnTypedTextIsNoChoiceFromTheList() {
    ts::TestServer server(ts::demoConfig(ts::Game::Quake2));
    const QByteArray server3 = "127.0.0.1:" + QByteArray::number(server.port()) + ":Q2";
    WindowFixture window;
    window.Open({server3 + ":remembered"});
    QSignalSpy getStats(window.Find<QPushButton>(IDC_GET_STATS), &QPushButton::clicked);
    window.Type(IDC_SERVER_ADDRESS, server3);
    window.Type(IDC_RCON_PASSWORD, "typed"); // for the server typed
    QComboBox* box = window.Find<QComboBox>(IDC_SERVER_ADDRESS);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    window.WaitIdle();
    QCOMPARE(getStats.size(), 1);
    QVERIFY(window.boxes.shown.isEmpty());
    QCOMPARE(window.Text(IDC_RCON_PASSWORD), QByteArray("typed"));
    QCOMPARE(window.AddressItems(), QList<QByteArray>{server3 + ":typed"});
    QCOMPARE(box->count(), 1);
}

QTEST_MAIN(ServerSelectionTest)
#include "ServerSelectionTest.moc"