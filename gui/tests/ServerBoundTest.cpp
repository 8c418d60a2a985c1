// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows and sends belongs to one server: the lists empty as soon as the controls
// name another server, a key edit or a kick reaches only the server its list came from, and a
// password goes only to the server it was typed or remembered for.
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "ModalAnswers.h"
#include "RconRequests.h"
#include "WindowFixture.h"
#include "kestrun/testserver/TestServer.h"

namespace ts = kestrun::testserver;
using namespace std::chrono_literals;

namespace {

ts::Config WithPlayers(ts::Game game, std::vector<std::string> names) {
    ts::Config config = ts::demoConfig(game);
    config.rconPassword = kTestPassword;
    config.players.clear();
    int userid = 1;
    for (const std::string& name : names) {
        ts::Player player;
        player.name = name;
        player.userid = userid++;
        player.score = 10 - userid;
        config.players.push_back(player);
    }
    return config;
}

QByteArray Entry(const ts::TestServer& server, const char* type, const char* password) {
    return "127.0.0.1:" + QByteArray::number(server.port()) + ":" + type + ":" + password;
}

// Whether any request the server received holds `text`.
bool Received(const ts::TestServer& server, const std::string& text) {
    for (const std::string& request : server.requests()) {
        if (request.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// Chooses "Kick!" in the open player menu, as a click on it does.
void ChooseKick(QMenu& menu) {
    QAction* kick = menu.actions().first();
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(kick).center());
}

} // namespace

class ServerBoundTest : public QObject {
    Q_OBJECT
private slots:
    void listsEmptyAsSoonAsTheControlsNameAnotherServer_data();
    void listsEmptyAsSoonAsTheControlsNameAnotherServer();
    void theSameServerKeepsItsLists_data();
    void theSameServerKeepsItsLists();
    void kickReachesOnlyTheServerOfItsList();
    void keyEditReachesOnlyTheServerOfItsList();
    void aReplyForAServerNoLongerNamedIsNotShown();
    void passwordGoesOnlyToItsServer_data();
    void passwordGoesOnlyToItsServer();
    void passwordTypedForAServerStaysWithIt();
};

void ServerBoundTest::listsEmptyAsSoonAsTheControlsNameAnotherServer_data() {
    QTest::addColumn<int>("change");
    QTest::newRow("a QuakeWorld entry chosen from the history") << 0;
    QTest::newRow("another type button clicked") << 1;
    QTest::newRow("another port typed") << 2;
    QTest::newRow("another address typed") << 3;
    QTest::newRow("a whole entry of another server typed") << 4;
}

// Query the Quake 2 server, then point the controls at the QuakeWorld one: its players and keys go
// at once, and "Kick!" has nobody left to kick there.
void ServerBoundTest::listsEmptyAsSoonAsTheControlsNameAnotherServer() {
    QFETCH(int, change);
    ts::TestServer quake2(WithPlayers(ts::Game::Quake2, {"Alpha", "Charlie"}));
    ts::TestServer quakeWorld(WithPlayers(ts::Game::QuakeWorld, {"Zed"}));
    WindowFixture window;
    window.Open({Entry(quake2, "Q2", kTestPassword), Entry(quakeWorld, "QW", kTestPassword)});
    window.Click(IDC_GET_STATS);
    QCOMPARE(window.Rows(IDC_PLAYERS), 2);
    QVERIFY(window.Rows(IDC_SERVER_INFOS) > 0);
    QVERIFY(window.Text(IDC_PLAYERS_LABEL).startsWith("Players (2/"));

    switch (change) {
    case 0:
        window.ChooseServer(1);
        break;
    case 1:
        window.Find<QRadioButton>(IDC_TYPE_QW)->click();
        break;
    case 2:
        window.Type(IDC_PORT, QByteArray::number(quakeWorld.port()));
        break;
    case 3:
        window.Type(IDC_SERVER_ADDRESS, "localhost");
        break;
    case 4:
        window.Type(IDC_SERVER_ADDRESS, Entry(quakeWorld, "QW", ""));
        break;
    }
    QCOMPARE(window.Rows(IDC_PLAYERS), 0);
    QCOMPARE(window.Rows(IDC_SERVER_INFOS), 0);
    QCOMPARE(window.Text(IDC_PLAYERS_LABEL), QByteArray("Players Infos:"));
    QCOMPARE(window.Text(IDC_SERVER_INFOS_LABEL), QByteArray("Server Infos:"));

    MenuAnswer kick(ChooseKick);
    window.RightClickRow(IDC_PLAYERS, 0);
    window.WaitIdle();
    QCOMPARE(kick.opened, 0);
    QVERIFY(quakeWorld.requests().empty());
    QCOMPARE(quake2.requests().size(), std::size_t(1)); // the first refresh alone
}

void ServerBoundTest::theSameServerKeepsItsLists_data() {
    QTest::addColumn<int>("change");
    QTest::newRow("the address in other letters") << 0;
    QTest::newRow("Auto-detect clicked") << 1;
    QTest::newRow("the same entry typed again") << 2;
}

void ServerBoundTest::theSameServerKeepsItsLists() {
    QFETCH(int, change);
    ts::TestServer quake2(WithPlayers(ts::Game::Quake2, {"Alpha", "Charlie"}));
    const QByteArray port = QByteArray::number(quake2.port());
    WindowFixture window;
    window.Open({"LocalHost:" + port + ":Q2:" + kTestPassword});
    window.Click(IDC_GET_STATS);
    QCOMPARE(window.Rows(IDC_PLAYERS), 2);
    switch (change) {
    case 0:
        window.SetText(IDC_SERVER_ADDRESS, "localhost"); // pasted over the old text
        break;
    case 1:
        window.Find<QRadioButton>(IDC_TYPE_AUTO)->click();
        break;
    case 2:
        window.SetText(IDC_SERVER_ADDRESS, "localhost:" + port + ":Q2");
        break;
    }
    QCOMPARE(window.Rows(IDC_PLAYERS), 2);
    QCOMPARE(window.Text(IDC_RCON_PASSWORD), QByteArray(kTestPassword));
}

// The menu is open over Charlie when the controls come to name another server (an operator's
// script, a history choice made from the keyboard before the menu opened): "Kick!" sends nothing
// to either server.
void ServerBoundTest::kickReachesOnlyTheServerOfItsList() {
    ts::TestServer quake2(WithPlayers(ts::Game::Quake2, {"Alpha", "Charlie"}));
    ts::TestServer other(WithPlayers(ts::Game::Quake2, {"Charlie"}));
    WindowFixture window;
    window.Open({Entry(quake2, "Q2", kTestPassword)});
    window.Click(IDC_GET_STATS);
    const int charlie = window.Column(IDC_PLAYERS, 0).indexOf("Charlie");
    QVERIFY(charlie >= 0);

    MenuAnswer kick([&](QMenu& menu) {
        window.SetText(IDC_PORT, QByteArray::number(other.port()));
        ChooseKick(menu);
    });
    window.RightClickRow(IDC_PLAYERS, charlie);
    window.WaitIdle();
    QCOMPARE(kick.opened, 1);
    QVERIFY(!Received(quake2, "kick"));
    QVERIFY(other.requests().empty());

    // Back on the list's own server, whose password went with the change, the same kick goes out
    // there.
    window.SetText(IDC_PORT, QByteArray::number(quake2.port()));
    QCOMPARE(window.Text(IDC_RCON_PASSWORD), QByteArray());
    window.Type(IDC_RCON_PASSWORD, kTestPassword);
    window.Click(IDC_GET_STATS);
    MenuAnswer again(ChooseKick);
    window.RightClickRow(IDC_PLAYERS, window.Column(IDC_PLAYERS, 0).indexOf("Charlie"));
    window.WaitIdle();
    QVERIFY(Received(quake2, "kick \"Charlie\""));
    QVERIFY(other.requests().empty());
}

void ServerBoundTest::keyEditReachesOnlyTheServerOfItsList() {
    ts::TestServer quake3(WithPlayers(ts::Game::Quake3, {"Alpha"}));
    ts::TestServer other(WithPlayers(ts::Game::Quake3, {}));
    WindowFixture window;
    window.Open({Entry(quake3, "Q3", kTestPassword)});
    window.Click(IDC_GET_STATS);
    const int timelimit = window.Column(IDC_SERVER_INFOS, 0).indexOf("timelimit");
    QVERIFY(timelimit >= 0);

    DialogAnswer edit([&](QDialog& dialog) {
        window.SetText(IDC_PORT, QByteArray::number(other.port()));
        dialog.findChild<QLineEdit*>(QLatin1String(IDC_NEW_VALUE))->setText(QStringLiteral("5"));
        dialog.findChild<QPushButton*>(QLatin1String(IDOK))->click();
    });
    window.DoubleClickRow(IDC_SERVER_INFOS, timelimit);
    window.WaitIdle();
    QCOMPARE(edit.opened, 1);
    QVERIFY(!Received(quake3, "timelimit"));
    QVERIFY(other.requests().empty());
    QVERIFY(window.boxes.shown.isEmpty());
}

// The user names another server while a slow reply is on its way: it does not fill the lists
// under the new name.
void ServerBoundTest::aReplyForAServerNoLongerNamedIsNotShown() {
    ts::TestServer slow(WithPlayers(ts::Game::Quake3, {"Alpha", "Bravo"}));
    ts::Faults faults;
    faults.delay = 500ms;
    slow.setFaults(faults);
    WindowFixture window;
    window.Open({Entry(slow, "Q3", kTestPassword)}, {}, 15, 2);
    window.Find<QPushButton>(IDC_GET_STATS)->click();
    window.Type(IDC_PORT, "27999");
    window.WaitIdle();
    QCOMPARE(window.Rows(IDC_PLAYERS), 0);
    QCOMPARE(window.Rows(IDC_SERVER_INFOS), 0);
    QCOMPARE(window.Text(IDC_PORT), QByteArray("27999"));
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Ready."));
}

void ServerBoundTest::passwordGoesOnlyToItsServer_data() {
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("emptied");
    QTest::newRow("a whole entry of another port typed") << 0 << true;
    QTest::newRow("another address typed") << 1 << true;
    QTest::newRow("another port typed") << 2 << true;
    QTest::newRow("a history entry without a password chosen") << 3 << true;
    QTest::newRow("another type clicked, same address and port") << 4 << false;
}

// After the DarkPlaces entry, the controls come to name a Quake 3 server: its password goes, and
// rcon has nothing to send there.
void ServerBoundTest::passwordGoesOnlyToItsServer() {
    QFETCH(int, change);
    QFETCH(bool, emptied);
    ts::TestServer darkPlaces(ts::demoConfig(ts::Game::DarkPlaces));
    ts::TestServer quake3(ts::demoConfig(ts::Game::Quake3));
    WindowFixture window;
    window.Open({Entry(darkPlaces, "DP", "dppass"), Entry(quake3, "Q3", "")});
    QCOMPARE(window.Text(IDC_RCON_PASSWORD), QByteArray("dppass"));

    switch (change) {
    case 0:
        window.Type(IDC_SERVER_ADDRESS, Entry(quake3, "Q3", "").chopped(1));
        break;
    case 1:
        window.Type(IDC_SERVER_ADDRESS, "localhost");
        break;
    case 2:
        window.Type(IDC_PORT, QByteArray::number(quake3.port()));
        break;
    case 3:
        window.ChooseServer(1);
        break;
    case 4:
        window.Check(IDC_DEFAULT_PORT, false);
        window.Find<QRadioButton>(IDC_TYPE_Q3)->click();
        break;
    }
    QCOMPARE(window.Text(IDC_RCON_PASSWORD).isEmpty(), emptied);
    if (!emptied)
        return;
    window.SetText(IDC_RCON_COMMAND, "status");
    window.Click(IDC_SEND);
    QCOMPARE(window.boxes.Texts(), QStringList{"No rcon password!"});
    QVERIFY(!Received(quake3, "dppass"));
    QVERIFY(!Received(darkPlaces, "dppass"));
}

// A password typed goes with the server named as it was typed, and a choice of that server from
// the history brings its own.
void ServerBoundTest::passwordTypedForAServerStaysWithIt() {
    ts::TestServer quake3(ts::demoConfig(ts::Game::Quake3));
    WindowFixture window;
    window.Open({Entry(quake3, "Q3", "")});
    window.Type(IDC_RCON_PASSWORD, kTestPassword);
    window.Type(IDC_RCON_COMMAND, "status");
    window.Click(IDC_SEND);
    QVERIFY(window.boxes.shown.isEmpty());
    QVERIFY(Received(quake3, std::string("rcon ") + kTestPassword + " status"));
    QCOMPARE(window.AddressItems()[0], Entry(quake3, "Q3", kTestPassword));

    window.Type(IDC_PORT, "1");
    QCOMPARE(window.Text(IDC_RCON_PASSWORD), QByteArray());
    window.ChooseServer(0);
    QCOMPARE(window.Text(IDC_RCON_PASSWORD), QByteArray(kTestPassword));
}

QTEST_MAIN(ServerBoundTest)
#include "ServerBoundTest.moc"
