// SPDX-License-Identifier: GPL-3.0-or-later
// The window against real dedicated servers: OpenArena (ioquake3) over IPv4 and IPv6, mvdsv with
// ktx and Nexuiz's server (DarkPlaces), driven through its buttons, its change-key dialog and its
// pop-up menu as an operator would.
#include <algorithm>
#include <iostream>

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "CChangeKeyDlg.h"
#include "ModalAnswers.h"
#include "RealServer.h"
#include "WindowFixture.h"
#include "base/Text.h"
#include "kestrun/testserver/TestServer.h"
#include "models/ListRoles.h"
#include "models/WatchedServersModel.h"
#include "resources/resource.h"
#include "views/ReportView.h"

using namespace kestrun::realservers;

namespace {

// What a click costs of the server's rate limit: a refresh asks for the status once, a console
// command goes before one.
constexpr int kRefresh = 1;
constexpr int kSend = 1 + kRefresh; // the command, then the refresh

const char* TypeCode(Game game) {
    switch (game) {
    case Game::OpenArena:
        return "Q3";
    case Game::QuakeWorld:
        return "QW";
    case Game::DarkPlaces:
        break;
    }
    return "DP";
}

QByteArray Entry(const RealServer& server, const char* typeCode,
                 const char* password = kRconPassword, bool ipv6 = false) {
    QByteArray host = ipv6 ? "[::1]" : "127.0.0.1";
    return host + ":" + QByteArray::number(server.port()) + ":" + typeCode + ":" + password;
}

// The window with the server as its latest history entry: its address, port, password and type
// are in the controls, and nothing has been sent yet.
void Open(WindowFixture& window, const RealServer& server, const char* password = kRconPassword,
          bool ipv6 = false) {
    window.Open({Entry(server, TypeCode(server.game()), password, ipv6)}, {}, 15, 2);
}

void Click(WindowFixture& window, RealServer& server, const char* button, int requests) {
    server.Pace(requests);
    window.Click(button);
    server.ClickEnded();
}

// A right click with the mouse on a shown row, brought into view first. QTest hands the press to
// the widget alone; the context-menu event that the window system sends behind a right press is
// sent here as it would arrive.
void RightClick(WindowFixture& window, RealServer& server, ReportView* list, int row) {
    server.Pace(kSend);
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    QWidget* viewport = list->viewport();
    const QPoint point = list->visualRect(index).center();
    QTest::mousePress(viewport, Qt::RightButton, {}, point);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
    QCoreApplication::sendEvent(viewport, &menu);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, point);
    window.WaitIdle(); // a kick arrives after the menu has gone
    server.ClickEnded();
}

void Send(WindowFixture& window, RealServer& server, const QByteArray& command) {
    window.SetText(IDC_RCON_COMMAND, command);
    Click(window, server, IDC_SEND, kSend);
}

int RowOf(const ReportView* list, const QByteArray& name) {
    return static_cast<int>(ListColumn(list, 0).indexOf(name));
}

// A cell of a shown row as the game draws it, colour codes included.
QByteArray Cell(const ReportView* list, int row, int column) {
    return list->model()->index(row, column).data(ListRoles::ShownBytes).toByteArray();
}

// The value shown for a key or console variable; null when the list has no such row.
QByteArray ValueOf(const ReportView* list, const QByteArray& name) {
    int row = RowOf(list, name);
    return row < 0 ? QByteArray() : Cell(list, row, 1);
}

// OpenArena's bots, A to Z.
QList<QByteArray> Bots() {
    QList<QByteArray> bots;
    for (const char* bot : openarena::kBots)
        bots << bot;
    std::sort(bots.begin(), bots.end());
    return bots;
}

// The names a list shows, A to Z. The players' list puts the highest points first, and the bots
// play on between and during the cases: a frag reorders them at any moment.
QList<QByteArray> NamesAToZ(const ReportView* list) {
    QList<QByteArray> names = ListColumn(list, 0);
    std::sort(names.begin(), names.end());
    return names;
}

// Nexuiz names its bots at random, "[BOT]" and a name.
bool NexuizBots(const QList<QByteArray>& names) {
    return names.size() == darkplaces::kBots &&
           std::all_of(names.begin(), names.end(),
                       [](const QByteArray& name) { return name.startsWith("[BOT]"); });
}

// The names of ioquake3's "cvarlist" as it prints them: nine flag columns and a blank, then the
// name up to the blank in front of the quoted value; all of them, the listing being far shorter
// than the 256 KiB the window takes.
QList<QByteArray> ListedNames(const std::vector<std::string>& datagrams) {
    const std::string head = "\xff\xff\xff\xffprint\n";
    std::string text;
    for (const std::string& datagram : datagrams)
        text += datagram.substr(head.size());
    QList<QByteArray> names;
    for (const QByteArray& line : QByteArray::fromStdString(text).split('\n')) {
        qsizetype quote = line.indexOf('"');
        if (quote > 11)
            names << line.mid(10, quote - 11);
    }
    return names;
}

// The pairs of a status reply's info string as "KEY=VALUE", in reply order.
QList<QByteArray> InfoPairs(const std::string& reply) {
    QList<QByteArray> lines = QByteArray::fromStdString(reply).split('\n');
    QList<QByteArray> fields = lines.value(1).split('\\');
    QList<QByteArray> pairs;
    for (qsizetype i = 1; i + 1 < fields.size(); i += 2)
        pairs << fields[i] + "=" + fields[i + 1];
    return pairs;
}

// The rows of a list as "KEY=VALUE".
QList<QByteArray> Pairs(const ReportView* list) {
    QList<QByteArray> rows;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        rows << Cell(list, row, 0) + "=" + Cell(list, row, 1);
    return rows;
}

} // namespace

class RealServerWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void publicStatsShowTheBotsTheKeysAndTheirCount_data();
    void publicStatsShowTheBotsTheKeysAndTheirCount();
    void autoDetectionFindsTheGame_data();
    void autoDetectionFindsTheGame();
    void rconStatusPutsTheServersListingInTheConsole_data();
    void rconStatusPutsTheServersListingInTheConsole();
    void aWrongPasswordBringsTheServersRefusal_data();
    void aWrongPasswordBringsTheServersRefusal();
    void consoleVariablesShowCleanNames();
    void darkPlacesListsAllItsConsoleVariables();
    void darkPlacesTakesSecureRconAtEveryLevel();
    // Before the key change, which renames the servers.
    void theServersTabWatchesEveryGameAtOnce();
    void aKeyChangedInTheDialogShowsInTheNextRefresh_data();
    void aKeyChangedInTheDialogShowsInTheNextRefresh();
    void autoUpdateAndCommandsKeepWithinOpenArenasLimit();
    // Last: the bot stays away.
    void aBotKickedFromThePopUpMenuIsGone();
    void aDarkPlacesBotKickedFromThePopUpMenuIsDropped();

private:
    RealServer& Server(Game game) { return servers_.Of(game); }
    RealServers servers_;
};

void RealServerWindowTest::initTestCase() {
    servers_ = RealServers::Start();
    QVERIFY2(servers_.openArena->Ready(), servers_.openArena->Problem().c_str());
    QVERIFY2(servers_.quakeWorld->Ready(), servers_.quakeWorld->Problem().c_str());
    QVERIFY2(servers_.darkPlaces->Ready(), servers_.darkPlaces->Problem().c_str());
}

void RealServerWindowTest::cleanup() {
    if (QTest::currentTestFailed()) {
        std::cerr << servers_.openArena->Problem() << servers_.quakeWorld->Problem()
                  << servers_.darkPlaces->Problem();
    }
}

void RealServerWindowTest::cleanupTestCase() {
    servers_ = {};
}

void RealServerWindowTest::publicStatsShowTheBotsTheKeysAndTheirCount_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<bool>("ipv6");
    QTest::addColumn<QByteArray>("hostnameKey");
    QTest::addColumn<QByteArray>("hostname");
    QTest::addColumn<QByteArray>("map");
    QTest::addColumn<QByteArray>("maxClients");
    QTest::newRow("OpenArena") << int(Game::OpenArena) << false << QByteArray("sv_hostname")
                               << QByteArray(openarena::kHostname) << QByteArray(openarena::kMap)
                               << QByteArray(openarena::kMaxClients);
    QTest::newRow("OpenArena over IPv6")
        << int(Game::OpenArena) << true << QByteArray("sv_hostname")
        << QByteArray(openarena::kHostname) << QByteArray(openarena::kMap)
        << QByteArray(openarena::kMaxClients);
    QTest::newRow("Nexuiz") << int(Game::DarkPlaces) << false << QByteArray("hostname")
                            << QByteArray(darkplaces::kHostname) << QByteArray(darkplaces::kMap)
                            << QByteArray(darkplaces::kMaxClients);
}

void RealServerWindowTest::publicStatsShowTheBotsTheKeysAndTheirCount() {
    QFETCH(int, game);
    QFETCH(bool, ipv6);
    QFETCH(QByteArray, hostnameKey);
    QFETCH(QByteArray, hostname);
    QFETCH(QByteArray, map);
    QFETCH(QByteArray, maxClients);
    RealServer& server = Server(static_cast<Game>(game));
    WindowFixture window;
    Open(window, server, kRconPassword, ipv6);
    Click(window, server, IDC_GET_STATS, kRefresh);

    QList<QByteArray> players = NamesAToZ(window.List(IDC_PLAYERS));
    if (game == int(Game::DarkPlaces))
        QVERIFY2(NexuizBots(players), players.join(", ").constData());
    else
        QCOMPARE(players, Bots());
    const ReportView* keys = window.List(IDC_SERVER_INFOS);
    if (game == int(Game::OpenArena) && !ipv6) {
        // Every key of the reply (OpenArena sends more than the handle's table keeps), whole.
        const std::vector<std::string> status = server.Exchange("getstatus");
        QVERIFY(!status.empty());
        QList<QByteArray> sent = InfoPairs(status[0]);
        QList<QByteArray> shown = Pairs(keys);
        std::cout << "OpenArena: " << sent.size() << " keys sent, " << shown.size() << " shown\n";
        QVERIFY(sent.size() > 31);
        std::sort(sent.begin(), sent.end());
        std::sort(shown.begin(), shown.end());
        QCOMPARE(shown, sent);
    }
    QCOMPARE(ValueOf(keys, hostnameKey), hostname);
    QCOMPARE(ValueOf(keys, "mapname"), map);
    QCOMPARE(ValueOf(keys, "sv_maxclients"), maxClients);
    QCOMPARE(window.Text(IDC_PLAYERS_LABEL),
             "Players (" + QByteArray::number(players.size()) + "/" + maxClients + ") Infos:");
    QCOMPARE(window.Text(IDC_SERVER_INFOS_LABEL),
             "Server Infos (" + fw::FromWidget(QLocale().toString(window.Rows(IDC_SERVER_INFOS))) +
                 "):");
    QCOMPARE(QByteArray(window.Session().Server().get_ip_address()),
             QByteArray(ipv6 ? "::1" : "127.0.0.1"));
    QCOMPARE(window.Text(IDC_SERVER_ADDRESS), QByteArray(ipv6 ? "::1" : "127.0.0.1"));
    QCOMPARE(window.AddressItems(),
             QList<QByteArray>{Entry(server, TypeCode(server.game()), kRconPassword, ipv6)});
    QCOMPARE(window.boxes.Texts(), QStringList());
}

void RealServerWindowTest::autoDetectionFindsTheGame_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QByteArray>("hostnameKey");
    QTest::addColumn<QByteArray>("hostname");
    // The probe that answers is the refresh's status too; mvdsv leaves getstatus unanswered.
    QTest::addColumn<int>("requests");
    QTest::newRow("OpenArena") << int(Game::OpenArena) << QByteArray(IDC_TYPE_Q3)
                               << QByteArray("sv_hostname") << QByteArray(openarena::kHostname)
                               << 1;
    QTest::newRow("mvdsv") << int(Game::QuakeWorld) << QByteArray(IDC_TYPE_QW)
                           << QByteArray("hostname") << QByteArray(quakeworld::kHostname) << 2;
    // A second status request within a second would go unanswered.
    QTest::newRow("Nexuiz") << int(Game::DarkPlaces) << QByteArray(IDC_TYPE_DP)
                            << QByteArray("hostname") << QByteArray(darkplaces::kHostname) << 1;
}

void RealServerWindowTest::autoDetectionFindsTheGame() {
    QFETCH(int, game);
    QFETCH(QByteArray, button);
    QFETCH(QByteArray, hostnameKey);
    QFETCH(QByteArray, hostname);
    QFETCH(int, requests);
    RealServer& server = Server(static_cast<Game>(game));
    WindowFixture window;
    window.Open({}, {}, 15, 2);
    window.SetText(IDC_SERVER_ADDRESS, Entry(server, "??"));
    QVERIFY(window.Checked(IDC_TYPE_AUTO));

    Click(window, server, IDC_GET_STATS, requests);
    QVERIFY(window.Checked(button.constData()));
    QVERIFY(!window.Checked(IDC_TYPE_AUTO));
    QCOMPARE(ValueOf(window.List(IDC_SERVER_INFOS), hostnameKey), hostname);
    QCOMPARE(window.AddressItems().value(0), Entry(server, TypeCode(server.game())));
    QCOMPARE(window.boxes.Texts(), QStringList());
}

void RealServerWindowTest::rconStatusPutsTheServersListingInTheConsole_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<bool>("ipv6");
    QTest::addColumn<QList<QByteArray>>("parts"); // "ADDRESS": the server's address and port
    const QList<QByteArray> openArena =
        QList<QByteArray>{"map: " + QByteArray(openarena::kMap)} + Bots();
    QTest::newRow("OpenArena") << int(Game::OpenArena) << false << openArena;
    QTest::newRow("OpenArena over IPv6") << int(Game::OpenArena) << true << openArena;
    QTest::newRow("mvdsv") << int(Game::QuakeWorld) << false << QList<QByteArray>{"ADDRESS"};
    QTest::newRow("Nexuiz") << int(Game::DarkPlaces) << false
                            << QList<QByteArray>{"host:     " + QByteArray(darkplaces::kHostname),
                                                 "map:      " + QByteArray(darkplaces::kMap),
                                                 "botclient"};
}

void RealServerWindowTest::rconStatusPutsTheServersListingInTheConsole() {
    QFETCH(int, game);
    QFETCH(bool, ipv6);
    QFETCH(QList<QByteArray>, parts);
    RealServer& server = Server(static_cast<Game>(game));
    WindowFixture window;
    Open(window, server, kRconPassword, ipv6);

    Click(window, server, IDC_RCON_STATUS, kSend);
    const QByteArray console = window.Text(IDC_CONSOLE);
    QVERIFY2(!console.contains("\xff\xff\xff\xff"), console.constData());
    for (QByteArray part : parts) {
        if (part == "ADDRESS")
            part = QByteArray::fromStdString(server.Address());
        QVERIFY2(console.contains(part), (part + " missing from:\n" + console).constData());
    }
    QCOMPARE(window.CommandItems().value(0), QByteArray("status"));
    QCOMPARE(window.boxes.Texts(), QStringList());
}

void RealServerWindowTest::aWrongPasswordBringsTheServersRefusal_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QByteArray>("console");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("OpenArena") << int(Game::OpenArena) << QByteArray("Bad rconpassword.\r\n")
                               << QStringList();
    QTest::newRow("mvdsv") << int(Game::QuakeWorld) << QByteArray("Bad rcon_password.\r\n")
                           << QStringList();
    // Nexuiz says nothing at all: the window names the likely cause.
    QTest::newRow("Nexuiz") << int(Game::DarkPlaces) << QByteArray()
                            << QStringList{"Server did not respond. DarkPlaces servers do not "
                                           "answer a wrong rcon password: check it."};
}

void RealServerWindowTest::aWrongPasswordBringsTheServersRefusal() {
    QFETCH(int, game);
    QFETCH(QByteArray, console);
    QFETCH(QStringList, messages);
    RealServer& server = Server(static_cast<Game>(game));
    WindowFixture window;
    Open(window, server, kWrongPassword);

    Click(window, server, IDC_RCON_STATUS, kSend);
    // Behind the line that names the server and the echoed command, when the server said anything.
    const QByteArray shown = window.Text(IDC_CONSOLE);
    if (console.isEmpty())
        QCOMPARE(shown, QByteArray());
    else
        QVERIFY2(shown.endsWith("\r\n] status\r\n" + console), shown.constData());
    QCOMPARE(window.boxes.Texts(), messages);
}

void RealServerWindowTest::consoleVariablesShowCleanNames() {
    RealServer& server = Server(Game::OpenArena);
    const QList<QByteArray> listed =
        ListedNames(server.Exchange("rcon " + std::string(kRconPassword) + " cvarlist", 400));
    QVERIFY(!listed.isEmpty());
    WindowFixture window;
    Open(window, server);

    Click(window, server, IDC_GET_CVARS, 1);
    const ReportView* list = window.List(IDC_SERVER_INFOS);
    QList<QByteArray> shown = ListColumn(list, 0);
    std::cout << "OpenArena: " << shown.size() << " console variables shown, the first "
              << shown.value(0).constData() << ", " << shown.value(1).constData() << ", "
              << shown.value(2).constData() << "\n";
    QList<QByteArray> expected = listed;
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(shown, expected);
    // A server-info variable ('S') and one made at the console ('?'), value and all.
    QCOMPARE(ValueOf(list, "sv_hostname"), QByteArray(openarena::kHostname));
    QCOMPARE(ValueOf(list, openarena::kConsoleVariable),
             QByteArray(openarena::kConsoleVariableValue));
    QCOMPARE(window.boxes.Texts(), QStringList());
}

// About 190 KB in 137 datagrams, every variable listed, values read before their defaults.
void RealServerWindowTest::darkPlacesListsAllItsConsoleVariables() {
    RealServer& server = Server(Game::DarkPlaces);
    WindowFixture window;
    Open(window, server);

    Click(window, server, IDC_GET_CVARS, 1);
    const ReportView* list = window.List(IDC_SERVER_INFOS);
    QCOMPARE(window.Rows(IDC_SERVER_INFOS), darkplaces::kConsoleVariables);
    QCOMPARE(window.Text(IDC_SERVER_INFOS_LABEL),
             "Console Variables (" +
                 fw::FromWidget(QLocale().toString(darkplaces::kConsoleVariables)) + "):");
    QCOMPARE(ValueOf(list, "hostname"), QByteArray(darkplaces::kHostname));
    QCOMPARE(ValueOf(list, "rcon_password"), QByteArray("********")); // the server hides it
    QVERIFY(ValueOf(list, "rcon_restricted_commands").contains("\"sv_cmd bans\""));
    QCOMPARE(window.boxes.Texts(), QStringList());
}

// The window's challenge-signed rcon works at every level of rcon_secure; the server is switched
// over it to the strictest, to plain rcon, and back to its shipped level.
void RealServerWindowTest::darkPlacesTakesSecureRconAtEveryLevel() {
    RealServer& server = Server(Game::DarkPlaces);
    WindowFixture window;
    Open(window, server);
    for (const char* level : {"2", "0", "1"}) {
        Send(window, server, "rcon_secure " + QByteArray(level));
        Send(window, server, "rcon_secure");
        QVERIFY2(window.Text(IDC_CONSOLE)
                     .endsWith("\"rcon_secure\" is \"" + QByteArray(level) + "\" [\"1\"]\r\n"),
                 window.Text(IDC_CONSOLE).constData());
    }
    QVERIFY(NexuizBots(ListColumn(window.List(IDC_PLAYERS), 0)));
    QCOMPARE(window.boxes.Texts(), QStringList());
}

void RealServerWindowTest::aKeyChangedInTheDialogShowsInTheNextRefresh_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("OpenArena") << int(Game::OpenArena) << QByteArray("timelimit")
                               << QByteArray(openarena::kTimeLimit) << QByteArray("20");
    QTest::newRow("Nexuiz") << int(Game::DarkPlaces) << QByteArray("hostname")
                            << QByteArray(darkplaces::kHostname) << QByteArray("Kestrun Two");
}

void RealServerWindowTest::aKeyChangedInTheDialogShowsInTheNextRefresh() {
    QFETCH(int, game);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    RealServer& server = Server(static_cast<Game>(game));
    WindowFixture window;
    Open(window, server);
    Click(window, server, IDC_GET_STATS, kRefresh);
    ReportView* keys = window.List(IDC_SERVER_INFOS);
    int row = RowOf(keys, key);
    QVERIFY(row >= 0);
    QCOMPARE(Cell(keys, row, 1), before);

    QByteArray shownKey;
    DialogAnswer dialog([&](QDialog& answered) {
        auto* open = qobject_cast<CChangeKeyDlg*>(&answered);
        QVERIFY(open != nullptr);
        auto* name = open->findChild<QLabel*>(IDC_KEY_NAME);
        auto* edit = open->findChild<QLineEdit*>(IDC_NEW_VALUE);
        auto* ok = open->findChild<QPushButton*>(IDOK);
        QVERIFY(name && edit && ok);
        shownKey = fw::FromWidget(name->text());
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(after));
        ok->click();
    });
    RightClick(window, server, keys, row);
    QCOMPARE(dialog.opened, 1);
    QCOMPARE(shownKey, key);
    QCOMPARE(window.CommandItems().value(0), "set " + key + " \"" + after + "\"");
    QCOMPARE(ValueOf(keys, key), after);

    Click(window, server, IDC_GET_STATS, kRefresh);
    QCOMPARE(ValueOf(keys, key), after);
    QCOMPARE(window.boxes.Texts(), QStringList());
}

// OpenArena, mvdsv and Nexuiz, with a Quake 2 test server beside them (Debian has no Quake 2
// server), all watched at once: each row tells its own server's name, game and map.
void RealServerWindowTest::theServersTabWatchesEveryGameAtOnce() {
    kestrun::testserver::Config quake2 =
        kestrun::testserver::demoConfig(kestrun::testserver::Game::Quake2);
    kestrun::testserver::TestServer q2(quake2);
    WindowFixture window;
    for (Game game : {Game::OpenArena, Game::QuakeWorld, Game::DarkPlaces}) {
        Server(game).Pace(1);
        window.settings.watch.servers.append(
            {"127.0.0.1:" + QByteArray::number(Server(game).port()) + ":" + TypeCode(game),
             {},
             {},
             {}});
    }
    window.settings.watch.servers.append(
        {"127.0.0.1:" + QByteArray::number(q2.port()) + ":Q2", {}, {}, {}});
    window.Open();
    QVERIFY(QTest::qWaitFor(
        [&] {
            return window.Column(IDC_SERVERS_LIST, WatchedServersModel::StateColumn) ==
                   QList<QByteArray>(4, "up");
        },
        10000));
    for (Game game : {Game::OpenArena, Game::QuakeWorld, Game::DarkPlaces})
        Server(game).ClickEnded();

    QList<QByteArray> rows;
    for (int row = 0; row < window.Rows(IDC_SERVERS_LIST); ++row) {
        QByteArray shown;
        for (int column : {WatchedServersModel::NameColumn, WatchedServersModel::GameColumn,
                           WatchedServersModel::MapColumn})
            shown += window.Column(IDC_SERVERS_LIST, column).value(row) + " | ";
        rows << shown;
    }
    std::sort(rows.begin(), rows.end());
    const QByteArray quake2Name = [&] {
        for (const auto& [key, value] : quake2.keys)
            if (key == "hostname")
                return QByteArray::fromStdString(value);
        return QByteArray();
    }();
    QList<QByteArray> expected = {
        QByteArray(openarena::kHostname) + " | Quake 3: Arena | " + openarena::kMap + " | ",
        QByteArray(quakeworld::kHostname) + " | QuakeWorld | " + quakeworld::kMap + " | ",
        QByteArray(darkplaces::kHostname) + " | DarkPlaces | " + darkplaces::kMap + " | ",
        quake2Name + " | Quake 2 | q2dm1 | "};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(rows, expected);
    QCOMPARE(window.Text(IDC_SERVERS_SUMMARY), QByteArray("4 up, 0 down"));
}

// How long autoUpdateAndCommandsKeepWithinOpenArenasLimit runs: KESTRUN_RATE_LIMIT_SECONDS, or 20
// seconds, twice what it takes to fill ioquake3's burst.
static int RateLimitSeconds() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("KESTRUN_RATE_LIMIT_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 20;
}

// ioquake3 answers one address ten requests at once and then one a second, status and rcon
// alike, and drops the rest. Auto-update every second with a console command every second and a
// half, given whatever the window is doing, asks far more than that: the window paces its
// requests, commands first (those given meanwhile wait their turn) and ticks when there is room,
// so that nothing is dropped: no failure, every command in the server's own log in the order
// given and its reply in the console, auto-update still on.
void RealServerWindowTest::autoUpdateAndCommandsKeepWithinOpenArenasLimit() {
    RealServer& server = Server(Game::OpenArena);
    server.Pace(8); // a bucket emptied of the earlier cases' requests
    WindowFixture window;
    Open(window, server);
    window.SetText(IDC_AUTO_UPDATE_SECONDS, "1");
    window.Find<QCheckBox>(IDC_AUTO_UPDATE)->click();
    QVERIFY(window.AutoUpdateTimer()->isActive());

    const qint64 limit = RateLimitSeconds() * qint64(1000);
    QElapsedTimer clock;
    clock.start();
    int commands = 0;
    int refreshes = 0; // the times "Last refresh" was seen to change, at most one a second
    QByteArray lastRefresh = window.Text(IDC_LAST_REFRESH);
    auto watch = [&] {
        const QByteArray now = window.Text(IDC_LAST_REFRESH);
        refreshes += now != lastRefresh;
        lastRefresh = now;
    };
    while (clock.elapsed() < limit && window.boxes.shown.isEmpty()) {
        // The next command a second and a half after the last, as an operator gives them.
        while (clock.elapsed() < commands * qint64(1500)) {
            QTest::qWait(50);
            watch();
            QVERIFY(clock.elapsed() < limit + kHandlerLimitMs);
        }
        window.Type(IDC_RCON_COMMAND, "echo kestrun " + QByteArray::number(commands));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ++commands;
    }
    window.WaitIdle();
    const int waited = static_cast<int>(window.Text(IDC_CONSOLE).count(" (waiting)\r\n"));
    watch();
    std::cout << "OpenArena, auto-update every second and a command every 1.5 s for "
              << clock.elapsed() / 1000.0 << " s: " << commands << " commands, " << refreshes
              << " changes of the last refresh, " << waited << " commands waited their turn, "
              << window.boxes.shown.size() << " failures\n";
    server.Pace(8); // what the window sent, counted for the cases after this one

    QCOMPARE(window.boxes.Texts(), QStringList());
    const QByteArray console = window.Text(IDC_CONSOLE);
    for (int i = 0; i < commands; ++i) {
        const QByteArray reply = "] echo kestrun " + QByteArray::number(i) + "\r\nkestrun " +
                                 QByteArray::number(i) + "\r\n";
        QVERIFY2(console.contains(reply), reply.constData());
    }
    // ioquake3 logs each rcon it runs: "Rcon from 127.0.0.1:PORT: echo kestrun 7".
    QList<QByteArray> logged;
    for (const QByteArray& line : QByteArray::fromStdString(server.LogTail(100000)).split('\n')) {
        const qsizetype at = line.indexOf(": echo kestrun ");
        if (line.startsWith("Rcon from ") && at >= 0)
            logged << line.mid(at + 2).trimmed();
    }
    QList<QByteArray> given;
    for (int i = 0; i < commands; ++i)
        given << "echo kestrun " + QByteArray::number(i);
    QCOMPARE(logged, given);
    QVERIFY(window.Checked(IDC_AUTO_UPDATE));
    QVERIFY(window.AutoUpdateTimer()->isActive());
    QCOMPARE(NamesAToZ(window.List(IDC_PLAYERS)), Bots());
}

void RealServerWindowTest::aBotKickedFromThePopUpMenuIsGone() {
    RealServer& server = Server(Game::OpenArena);
    const QList<QByteArray> bots = Bots();
    const QByteArray kicked = bots[1];
    QList<QByteArray> staying = bots;
    staying.removeAll(kicked);
    WindowFixture window;
    Open(window, server);
    Click(window, server, IDC_GET_STATS, kRefresh);
    ReportView* players = window.List(IDC_PLAYERS);
    QCOMPARE(NamesAToZ(players), bots);

    MenuAnswer menu([](QMenu& open) {
        QAction* kick = open.actions().value(0);
        QTest::mouseClick(&open, Qt::RightButton, {}, open.actionGeometry(kick).center());
    });
    RightClick(window, server, players, RowOf(players, kicked));
    QCOMPARE(menu.opened, 1);
    QCOMPARE(window.CommandItems().value(0), "kick \"" + kicked + "\"");
    std::cout << "OpenArena's reply to the kick:\n" << window.Text(IDC_CONSOLE).constData();
    QCOMPARE(NamesAToZ(players), staying);

    Click(window, server, IDC_GET_STATS, kRefresh);
    QCOMPARE(NamesAToZ(players), staying);
    QCOMPARE(window.boxes.Texts(), QStringList());
}

// Nexuiz keeps its number of bots: another one, named at random, joins at once in the kicked
// one's place, so the server's reply tells that the kick hit.
void RealServerWindowTest::aDarkPlacesBotKickedFromThePopUpMenuIsDropped() {
    RealServer& server = Server(Game::DarkPlaces);
    WindowFixture window;
    Open(window, server);
    Click(window, server, IDC_GET_STATS, kRefresh);
    ReportView* players = window.List(IDC_PLAYERS);
    const QList<QByteArray> before = ListColumn(players, 0);
    QVERIFY(NexuizBots(before));
    const QByteArray kicked = before[1];
    // The console shows what the server printed without its colour codes, as the list reads.
    const QByteArray kickedPlain =
        fw::FromWidget(players->model()->index(1, 0).data(Qt::DisplayRole).toString());

    MenuAnswer menu([](QMenu& open) {
        QAction* kick = open.actions().value(0);
        QTest::mouseClick(&open, Qt::RightButton, {}, open.actionGeometry(kick).center());
    });
    RightClick(window, server, players, RowOf(players, kicked));
    QCOMPARE(menu.opened, 1);
    QCOMPARE(window.CommandItems().value(0), "kick \"" + kicked + "\"");
    const QByteArray console = window.Text(IDC_CONSOLE);
    std::cout << "Nexuiz's reply to the kick:\n" << console.constData();
    // Behind the line that names the server and the echoed command.
    QVERIFY2(console.contains("] kick \"" + kickedPlain + "\"\r\nClient \"" + kickedPlain +
                              "\" dropped\r\n"),
             console.constData());
    QVERIFY(NexuizBots(ListColumn(players, 0)));
    QCOMPARE(window.boxes.Texts(), QStringList());
}

QTEST_MAIN(RealServerWindowTest)
#include "WindowTest.moc"
