// SPDX-License-Identifier: GPL-3.0-or-later
// "Get Public Stats": players and keys of a real (test) server, names, sort, label, history.
#include <chrono>
#include <string>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include "WindowFixture.h"
#include "framework/WaitCursor.h"
#include "kestrun/testserver/TestServer.h"
#include "resources/resource.h"
#include "views/ReportView.h"

namespace ts = kestrun::testserver;
using namespace std::chrono_literals;

namespace {

// Indexed by the integer value of ts::Game, which the data tables also store: 1 is QuakeWorld, 2
// Quake 2, 3 Quake 3 and 4 DarkPlaces. The empty first entry fills index 0, so a change in the
// enum's numbering has to be made here too.
const char* const kTypeCodes[] = {"", "QW", "Q2", "Q3", "DP"};

// Gives both limit keys on purpose, with different values, so that a players label tells which one
// was read: 16 can come from maxclients alone and 12 from sv_maxclients alone. The password is the
// one Query puts at the end of its entry.
ts::Config Server(ts::Game game, std::vector<ts::Player> players) {
    ts::Config config;
    config.game = game;
    config.rconPassword = "secret";
    // The keys stand in no alphabetical order here, so a sorted list in the window shows that the
    // window did the sorting.
    config.keys = {{"sv_hostname", "Box"},
                   {"maxclients", "16"},
                   {"sv_maxclients", "12"},
                   {"mapname", "q3dm17"}};
    config.players = std::move(players);
    return config;
}

// Leaves scoreText and team at their defaults. Team() builds on this for the players that need
// them.
ts::Player P(const std::string& name, int score, int ping, int userid = 0) {
    ts::Player player;
    player.name = name;
    player.score = score;
    player.ping = ping;
    player.userid = userid;
    return player;
}

// Aims the window at a server and presses "Get Public Stats".
void Query(WindowFixture& window, const ts::TestServer& server, const char* type = "Q3") {
    window.SetText(IDC_SERVER_ADDRESS,
                   "127.0.0.1:" + QByteArray::number(server.port()) + ":" + type + ":secret");
    // Tests such as emptyAndFullServers read the lists straight after this call, so they count on
    // the exchange being over when Click returns.
    window.Click(IDC_GET_STATS);
}

// The score goes out as text, because a mod's score may be a float or a word that the integer
// field cannot hold. The numeric score stays 0 and the ping is a fixed 40.
ts::Player Team(const std::string& name, const std::string& score, int team) {
    ts::Player player = P(name, 0, 40);
    player.scoreText = score;
    player.team = team;
    return player;
}

// The objects whose accessible name changed, as a screen reader's bridge hears of them.
QList<QObject*> gNameChanges;

// A plain function with a global list behind it, because QAccessible::installUpdateHandler takes a
// function pointer and a capturing lambda would not convert to one. Events of other types are
// dropped.
void RecordNameChange(QAccessibleEvent* event) {
    if (event->type() == QAccessible::NameChanged)
        gNameChanges << event->object();
}

// The row shown at the top of a list.
int TopRow(const QAbstractItemView* list) {
    // The point is in viewport coordinates, one pixel inside the corner. Where no item lies under
    // it, as in an empty list, the index is invalid and the result is -1.
    return list->indexAt(QPoint(1, 1)).row();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills a
// table, and the slot of the same name then runs once for each row of it, fetching the columns by
// name with QFETCH. The tests build their own servers and windows and keep nothing in the class;
// the one state outside them is gNameChanges, which its test clears before use.
class StatusViewTest : public QObject {
    Q_OBJECT
private slots:
    void emptyAndFullServers_data();
    void emptyAndFullServers();
    void playersStaySortedByTheLastClickedColumn();
    void namesAreCleanedForTheirGame_data();
    void namesAreCleanedForTheirGame();
    void keysAndPlayersComeFromTheSameReply();
    void everyKeyAndEveryPlayerShowWhole();
    void aBadPlayerLineCostsOnlyItself();
    void playerLimitComesFromTheCurrentReply_data();
    void playerLimitComesFromTheCurrentReply();
    void anotherServersDataGoesBeforeItsQuery_data();
    void anotherServersDataGoesBeforeItsQuery();
    void keyListKeepsItsScrollPosition();
    void silentServerIsReportedAndChangesNothing();
    void aFailureSaysItsCauseInTheStatusLine_data();
    void aFailureSaysItsCauseInTheStatusLine();
    void typedEntryIsQueriedAndRemembered();
    void darkPlacesTeamLinesAndModScores();
    void darkPlacesRefreshesAreSpacedByItsFloodRule();
    void ipv6ServersAreQueriedAndRemembered_data();
    void ipv6ServersAreQueriedAndRemembered();
    void screenReadersHearTheStatusLineAndTheLastRefresh_data();
    void screenReadersHearTheStatusLineAndTheLastRefresh();
};

void StatusViewTest::emptyAndFullServers_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<int>("players");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QByteArray>("label");
    // The limit in the label depends on the game: Quake 3 and DarkPlaces rows expect 12, from
    // sv_maxclients, while Quake 2 and QuakeWorld rows expect 16, from maxclients.
    QTest::newRow("Quake 3, empty")
        << int(ts::Game::Quake3) << 0 << 0 << QByteArray("Players (0/12) Infos:");
    QTest::newRow("Quake 2, 64") << int(ts::Game::Quake2) << 64 << 64
                                 << QByteArray("Players (64/16) Infos:");
    QTest::newRow("QuakeWorld, 70")
        << int(ts::Game::QuakeWorld) << 70 << 70 << QByteArray("Players (70/16) Infos:");
    // The count is that of the players listed and is not capped by the limit, so 200 players on a
    // server for 12 read as 200/12.
    QTest::newRow("Quake 3, 200") << int(ts::Game::Quake3) << 200 << 200
                                  << QByteArray("Players (200/12) Infos:");
    QTest::newRow("DarkPlaces, 8")
        << int(ts::Game::DarkPlaces) << 8 << 8 << QByteArray("Players (8/12) Infos:");
}

void StatusViewTest::emptyAndFullServers() {
    QFETCH(int, game);
    QFETCH(int, players);
    QFETCH(int, rows);
    QFETCH(QByteArray, label);
    // The same integer selects the server's game here and the type code in Query below, so the
    // window always asks in the protocol that the server speaks.
    ts::TestServer server(Server(static_cast<ts::Game>(game), ts::generatePlayers(players)));
    WindowFixture window;
    window.Open();
    Query(window, server, kTypeCodes[game]);
    // Checked before the lists: if the query failed, the run stops at the message box and not at a
    // row count that would say less.
    QVERIFY(window.boxes.shown.isEmpty());
    QCOMPARE(window.Rows(IDC_PLAYERS), rows);
    QCOMPARE(window.Text(IDC_PLAYERS_LABEL), label);
    QCOMPARE(window.Column(IDC_SERVER_INFOS, 0),
             (QList<QByteArray>{"mapname", "maxclients", "sv_hostname", "sv_maxclients"}));
    QCOMPARE(window.Text(IDC_SERVER_INFOS_LABEL), QByteArray("Server Infos (4):"));
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Ready."));
    QCOMPARE(server.requests().size(), size_t(1)); // one reply for players and keys
}

// Follows the sort through a series of clicks and refreshes on one window, so each step starts
// from the order the step before it left. Moving or removing a click changes what the later ones
// must show.
void StatusViewTest::playersStaySortedByTheLastClickedColumn() {
    // The values tell a numeric sort from a textual one: as text, "12" would come before "5".
    // Alice and alice differ in case alone, which makes them equal for a sort that ignores case.
    ts::TestServer server(Server(ts::Game::Quake3, {P("bob", 5, 80), P("Alice", -2, 20),
                                                    P("carol", 12, 50), P("alice", 0, 90)}));
    WindowFixture window;
    window.Open();
    auto names = [&] { return window.Column(IDC_PLAYERS, 0); };
    auto click = [&](int column) { window.ClickColumn(IDC_PLAYERS, column); };

    Query(window, server); // highest points first
    QCOMPARE(window.Column(IDC_PLAYERS, 1), (QList<QByteArray>{"12", "5", "0", "-2"}));

    // The first click on the name column sorts A to Z, which puts the two equal names in rows 0
    // and 1. Skipping them with mid(2) leaves bob and carol, whose places are certain.
    click(0);
    QCOMPARE(names().mid(2), (QList<QByteArray>{"bob", "carol"}));
    QVERIFY(names()[0].toLower() == "alice" && names()[1].toLower() == "alice"); // equal, any order
    Query(window, server);
    QCOMPARE(names().mid(2), (QList<QByteArray>{"bob", "carol"})); // a refresh keeps the order
    // The second click on the same column reverses it, so the equal names are now the last two
    // rows and the certain ones the first two.
    click(0);
    QCOMPARE(names().mid(0, 2), (QList<QByteArray>{"carol", "bob"})); // Z to A

    click(1); // another column starts afresh: highest points first
    QCOMPARE(window.Column(IDC_PLAYERS, 1), (QList<QByteArray>{"12", "5", "0", "-2"}));
    click(1);
    QCOMPARE(window.Column(IDC_PLAYERS, 1), (QList<QByteArray>{"-2", "0", "5", "12"}));
    // Ping starts with the lowest value, unlike points, which start with the highest: the first
    // direction belongs to the column.
    click(2);
    QCOMPARE(window.Column(IDC_PLAYERS, 2), (QList<QByteArray>{"20", "50", "80", "90"}));
    // The name column was left at Z to A above, yet it comes back as A to Z, so a column's last
    // direction is not remembered once another one has been clicked.
    click(0);
    QCOMPARE(names().mid(2), (QList<QByteArray>{"bob", "carol"}));

    // Right after start, Points is the active column, so its first click turns it around.
    WindowFixture fresh;
    // A new window is needed because the clicks above have already changed the active column of
    // the first one. The server can be shared, as sorting happens in the window.
    fresh.Open();
    Query(fresh, server);
    fresh.ClickColumn(IDC_PLAYERS, 1);
    QCOMPARE(fresh.Column(IDC_PLAYERS, 1), (QList<QByteArray>{"-2", "0", "5", "12"}));
}

void StatusViewTest::namesAreCleanedForTheirGame_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("shown");
    // Clearing the high bit turns 0xC1 into A and 0xE2 into b. 0x92 and 0x93 become 0x12 and 0x13,
    // which QuakeWorld's character set draws as the digits 0 and 1.
    QTest::newRow("QW high bits") << 1 << QByteArray("\xc1\xe2\x92\x93") << QByteArray("Ab01");
    // An exception to clearing the high bit: that would give 0x27, an apostrophe, but the name is
    // expected to show 0xFF in this place.
    QTest::newRow("QW 0xA7") << 1 << QByteArray("a\xa7z") << QByteArray("a\xffz");
    // Control codes with a visible shape become similar plain characters: 0x10 and 0x80 an opening
    // bracket, 0x11 a closing one and 0x8D an arrow head.
    QTest::newRow("QW controls") << 1 << QByteArray("\x10x\x11\x80\x8d") << QByteArray("[x][>");
    // The escape and the character after it are dropped together, so A, escape, 1, B leaves AB.
    // The literal is split because a hex escape in C++ takes every hex digit that follows, and
    // "\x1b1B" would be read as one number.
    QTest::newRow("Q3 pair") << 3
                             << QByteArray("A\x1b"
                                           "1B")
                             << QByteArray("AB");
    // Of two pairs in a row just the first goes: escape and 1 are dropped, and the second escape
    // stays in the name with its 2. This pins the exact behaviour, so a cleaner that removed both
    // pairs would fail here.
    QTest::newRow("Q3 two pairs") << 3
                                  << QByteArray("\x1b"
                                                "1\x1b"
                                                "2C")
                                  << QByteArray("\x1b"
                                                "2C");
    // The second escape is the partner of the first and goes with it, so it does not start a pair
    // of its own and the x after it stays.
    QTest::newRow("Q3 escaped escape") << 3 << QByteArray("\x1b\x1bx") << QByteArray("x");
    QTest::newRow("Q3 final escape") << 3 << QByteArray("AB\x1b") << QByteArray("AB");
    // A pair at the very end is dropped whole, so the B goes too although nothing follows it.
    QTest::newRow("Q3 escape before last") << 3
                                           << QByteArray("A\x1b"
                                                         "B")
                                           << QByteArray("A");
    QTest::newRow("DP colour codes kept")
        << 4 << QByteArray("^1Red^x0F0Baron\xe9") << QByteArray("^1Red^x0F0Baron\xe9");
    // Quake 2 names pass through byte for byte, even where they hold what other games treat
    // specially: a high bit, a caret colour and an escape.
    QTest::newRow("Q2 as sent") << 2
                                << QByteArray("\xc1^1\x1b"
                                              "b")
                                << QByteArray("\xc1^1\x1b"
                                              "b");
}

void StatusViewTest::namesAreCleanedForTheirGame() {
    QFETCH(int, type);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, shown);
    // The name travels as a std::string made from the QByteArray, so its raw bytes reach the
    // server with no text decoding in between.
    ts::TestServer server(Server(static_cast<ts::Game>(type), {P(name.toStdString(), 1, 1, 7)}));
    WindowFixture window;
    window.Open();
    Query(window, server, kTypeCodes[type]);
    QCOMPARE(window.Column(IDC_PLAYERS, 0), QList<QByteArray>{shown});
    // Cleaned on a copy: the handle's table keeps what the server sent, for its other readers.
    QCOMPARE(QByteArray(window.Session().Server().players[0].name), name);
    QCOMPARE(window.PlayerModel().At(0).player.name, name); // and so does the row, for a kick
}

// Players and keys come from one reply: a second request would find no answer here and leave
// the keys of the first refresh.
void StatusViewTest::keysAndPlayersComeFromTheSameReply() {
    // One player and four keys at first, then two players and one key: the two replies differ in
    // both lists, so a leftover from the first refresh shows up in either.
    ts::Config config = Server(ts::Game::Quake3, {P("old", 1, 1)});
    ts::TestServer server(config);
    WindowFixture window;
    window.Open();
    Query(window, server);
    QCOMPARE(window.Rows(IDC_SERVER_INFOS), 4);

    ts::Config changed = config;
    changed.players = {P("new", 2, 2), P("newer", 3, 3)};
    changed.keys = {{"sv_maxclients", "99"}};
    // Forgets the first refresh, so that the count of 1 further down covers the second one alone.
    server.clearRequests();
    // The scripted reply has to be queued before the empty script. The window's next request takes
    // the changed status, and a further one would be met with silence and leave a message box
    // behind.
    server.scriptReplies({{ts::statusReply(changed)}});
    server.scriptReplies({}); // anything asked after it gets no answer
    Query(window, server);
    QCOMPARE(server.requests().size(), size_t(1));
    // The points, 3 and 2, put "newer" first, although the reply lists it second.
    QCOMPARE(window.Column(IDC_PLAYERS, 0), (QList<QByteArray>{"newer", "new"}));
    QCOMPARE(window.Column(IDC_SERVER_INFOS, 0), QList<QByteArray>{"sv_maxclients"});
    QCOMPARE(window.Text(IDC_PLAYERS_LABEL), QByteArray("Players (2/99) Infos:"));
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Ready."));
    QVERIFY(window.boxes.shown.isEmpty());
}

// More keys and players than the handle's tables keep, and texts longer than their fields.
void StatusViewTest::everyKeyAndEveryPlayerShowWhole() {
    ts::Config config;
    config.game = ts::Game::Quake3;
    QList<QByteArray> keys;
    QList<QByteArray> values;
    for (int i = 0; i < 43; ++i) {
        // The prefix alternates between key and KEY: key10, KEY11, key12 up to key52. With two
        // digits throughout, the order by text is the order by number, but just when case is
        // ignored; otherwise all the upper-case keys would come first.
        QByteArray key = (i % 2 ? "KEY" : "key") + QByteArray::number(10 + i);
        QByteArray value = "v" + QByteArray::number(i);
        if (i == 0)
            value = "ioq3 1.36_GIT_3f3ddd2b-2023-05-24 linux-x86_64 May 24 2023 openarena"; // 66
        // The last key grows to 45 characters. It is lengthened at the end, so key52 still sorts
        // behind the others.
        if (i == 42)
            key += QByteArray(40, 'l');
        keys << key;
        values << value;
    }
    // They are sent from the last to the first, so the expected order cannot come from the reply
    // itself.
    for (int i = 42; i >= 0; --i) // the list sorts them, case ignored
        config.keys.push_back({keys[i].toStdString(), values[i].toStdString()});
    config.keys.push_back({"sv_maxclients", "48"});
    // This one is appended to the expected lists because s sorts after k. It makes 44 keys in all
    // and gives the label its 48.
    keys << "sv_maxclients";
    values << "48";
    QList<QByteArray> names;
    // Each name is one digit and 39 letters, 40 characters in all. The scores 30, 29 and 28 keep
    // the players in the order they were added, as the list starts with the highest points.
    for (int i = 0; i < 3; ++i) {
        names << QByteArray::number(i) + QByteArray(39, 'n');
        config.players.push_back(P(names.back().toStdString(), 30 - i, 50));
    }
    ts::TestServer server(config);
    WindowFixture window;
    window.Open();
    Query(window, server);
    QVERIFY(window.boxes.shown.isEmpty());
    QCOMPARE(window.Column(IDC_SERVER_INFOS, 0), keys);
    QCOMPARE(window.Column(IDC_SERVER_INFOS, 1), values);
    QCOMPARE(window.Column(IDC_PLAYERS, 0), names);
    QCOMPARE(window.Text(IDC_PLAYERS_LABEL), QByteArray("Players (3/48) Infos:"));
}

// An empty name is a player, a float score counts by its integer part, and a name without quotes
// is the rest of its line; none of them hides the players after it.
void StatusViewTest::aBadPlayerLineCostsOnlyItself() {
    ts::Config config = Server(ts::Game::Quake3, {});
    config.keys = {{"sv_maxclients", "8"}};
    ts::TestServer server(config);
    // The configured server has no players, so the reply ends after its keys and the raw lines can
    // follow it. Each one is score, ping and name. They are written by hand because the quotes
    // must be missing on one of them.
    server.scriptReplies({{ts::statusReply(config) + "10 50 \"Alpha\"\n"
                                                     "20 40 \"\"\n"
                                                     "3.5 30 \"Float\"\n"
                                                     "7 20 NoQuotes\n"
                                                     "5 10 \"Zed\"\n"}});
    WindowFixture window;
    window.Open();
    Query(window, server);
    QVERIFY(window.boxes.shown.isEmpty());
    // The order follows the scores 20, 10, 7, 5 and 3, the last of these from 3.5. The player with
    // the empty name has the most points and therefore stands first, as an empty row name.
    QCOMPARE(window.Column(IDC_PLAYERS, 0),
             (QList<QByteArray>{"", "Alpha", "NoQuotes", "Zed", "Float"}));
    QCOMPARE(window.Column(IDC_PLAYERS, 1), (QList<QByteArray>{"20", "10", "7", "5", "3"}));
    QCOMPARE(window.Column(IDC_PLAYERS, 2), (QList<QByteArray>{"40", "50", "20", "10", "30"}));
    QCOMPARE(window.Text(IDC_PLAYERS_LABEL), QByteArray("Players (5/8) Infos:"));
}

void StatusViewTest::playerLimitComesFromTheCurrentReply_data() {
    QTest::addColumn<QByteArray>("earlierLimit"); // of a server queried first; null: none
    QTest::addColumn<int>("keysBefore");          // in the reply, in front of the limit
    QTest::addColumn<QByteArray>("limit");        // null: the reply has none
    QTest::addColumn<bool>("consoleVariables");   // "Always console vars"
    QTest::addColumn<QByteArray>("label");
    // The filler keys a10 to a49 push sv_maxclients to place 41 of the reply, and the label must
    // still find it there.
    QTest::newRow("past the key table's 31 keys")
        << QByteArray() << 40 << QByteArray("24") << false << QByteArray("Players (1/24) Infos:");
    // The earlier server's limit of 12 would show as 1/12 if it were left over. The list shows
    // console variables here, and the limit is not among them, so 24 can come from the status
    // reply alone.
    QTest::newRow("with console variables in place of the keys")
        << QByteArray("12") << 40 << QByteArray("24") << true
        << QByteArray("Players (1/24) Infos:");
    // With no limit in the reply the place after the slash stays empty and does not fall back on
    // the 12 seen before.
    QTest::newRow("never the earlier server's")
        << QByteArray("12") << 0 << QByteArray() << true << QByteArray("Players (1/) Infos:");
}

void StatusViewTest::playerLimitComesFromTheCurrentReply() {
    QFETCH(QByteArray, earlierLimit);
    QFETCH(int, keysBefore);
    QFETCH(QByteArray, limit);
    QFETCH(bool, consoleVariables);
    QFETCH(QByteArray, label);
    WindowFixture window;
    window.Open();
    // Null and empty differ here: a default-constructed QByteArray is null and means that no
    // server was queried before.
    if (!earlierLimit.isNull()) {
        ts::Config earlier = Server(ts::Game::Quake3, {P("a", 1, 1), P("b", 1, 1)});
        earlier.keys = {{"sv_maxclients", earlierLimit.toStdString()}};
        // This server lives in the inner block and is gone before the second query, so nothing but
        // the window itself can still hold its limit.
        ts::TestServer server(earlier);
        Query(window, server);
        QCOMPARE(window.Text(IDC_PLAYERS_LABEL), "Players (2/" + earlierLimit + ") Infos:");
    }
    ts::Config config = Server(ts::Game::Quake3, {P("one", 1, 1)});
    config.keys.clear();
    // Names of equal length that start with a sort before sv_maxclients, which makes a10 the first
    // row when the list shows keys.
    for (int i = 0; i < keysBefore; ++i)
        config.keys.push_back({"a" + std::to_string(10 + i), "v"});
    if (!limit.isNull())
        config.keys.push_back({"sv_maxclients", limit.toStdString()});
    // The single console variable has a name the filler keys lack, so the first row of the list
    // tells which of the two sources filled it.
    config.cvars = {{"sv_hostname", "Box", "S"}};
    ts::TestServer server(config);
    window.Check(IDC_ALWAYS_CVARS, consoleVariables);
    Query(window, server);
    QVERIFY(window.boxes.shown.isEmpty());
    // QList::value returns an empty array where the list has no row, so an empty list fails the
    // comparison and does not read out of range.
    QCOMPARE(window.Column(IDC_SERVER_INFOS, 0).value(0),
             QByteArray(consoleVariables ? "sv_hostname" : "a10"));
    QCOMPARE(window.Text(IDC_PLAYERS_LABEL), label);
}

// The lists and the players label show nothing of a server other than the one the controls name:
// they empty as soon as the controls name another one, before any query, and a failed query
// brings nothing back.
void StatusViewTest::anotherServersDataGoesBeforeItsQuery_data() {
    QTest::addColumn<QByteArray>("entry"); // PORT: the server's port, OTHER: a silent one's
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("kept");
    QTest::newRow("the same server")
        << QByteArray("127.0.0.1:PORT:Q3:secret") << "Server did not respond." << true;
    // "Auto-detect" names any game.
    QTest::newRow("the same server, detection fails")
        << QByteArray("127.0.0.1:PORT:??:secret") << "Unable to auto-detect server type." << true;
    QTest::newRow("another port") << QByteArray("127.0.0.1:OTHER:Q3:secret")
                                  << "Server did not respond." << false;
    // Both names lead to this machine, but the controls name another server as soon as the text of
    // the address differs, so the data must go.
    QTest::newRow("another address")
        << QByteArray("localhost:PORT:Q3:secret") << "Server did not respond." << false;
    QTest::newRow("another type") << QByteArray("127.0.0.1:PORT:Q2:secret")
                                  << "Server did not respond." << false;
    QTest::newRow("another port, detection fails")
        << QByteArray("127.0.0.1:OTHER:??:secret") << "Unable to auto-detect server type." << false;
}

void StatusViewTest::anotherServersDataGoesBeforeItsQuery() {
    QFETCH(QByteArray, entry);
    QFETCH(QString, message);
    QFETCH(bool, kept);
    // Two servers are needed: the first fills the lists, and the second lends a port of its own
    // that never answers.
    ts::TestServer server(Server(ts::Game::Quake3, {P("one", 1, 1)}));
    ts::TestServer other(Server(ts::Game::Quake3, {}));
    ts::Faults silent;
    silent.silent = true;
    other.setFaults(silent);
    WindowFixture window;
    window.Open();
    Query(window, server);
    QCOMPARE(window.Rows(IDC_PLAYERS), 1);
    // Silenced after the first refresh, so that the lists are filled but the query below fails
    // even for the rows that name this same server.
    server.setFaults(silent);

    entry.replace("OTHER", QByteArray::number(other.port()));
    entry.replace("PORT", QByteArray::number(server.port()));
    // A failing QCOMPARE returns from the lambda and not from the test, so the caller has to ask
    // currentTestFailed before it goes on. After the last call nothing follows, and the check is
    // not needed.
    auto showsTheFirstServer = [&] {
        QCOMPARE(window.Rows(IDC_PLAYERS), kept ? 1 : 0);
        QCOMPARE(window.Rows(IDC_SERVER_INFOS), kept ? 4 : 0);
        QCOMPARE(window.Text(IDC_PLAYERS_LABEL),
                 QByteArray(kept ? "Players (1/12) Infos:" : "Players Infos:"));
        QCOMPARE(window.Text(IDC_SERVER_INFOS_LABEL),
                 QByteArray(kept ? "Server Infos (4):" : "Server Infos:"));
    };
    // Setting the text alone must empty the lists. They are checked here, before the button is
    // pressed, and again after the failed query.
    window.SetText(IDC_SERVER_ADDRESS, entry);
    showsTheFirstServer();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(window.boxes.shown.isEmpty());
    window.Click(IDC_GET_STATS);
    QCOMPARE(window.boxes.Texts(), QStringList{message});
    showsTheFirstServer();
}

// A refresh puts its rows in place of the old ones: the list stays where it was scrolled to.
void StatusViewTest::keyListKeepsItsScrollPosition() {
    // The four keys of Server() and the 96 added here make 100 rows, enough for the list to need
    // scrolling.
    ts::Config config = Server(ts::Game::Quake3, {});
    for (int i = 0; i < 96; ++i)
        config.keys.push_back({"key" + std::to_string(100 + i), "v"});
    ts::TestServer server(config);
    WindowFixture window;
    window.Open();
    Query(window, server);
    QCOMPARE(window.Rows(IDC_SERVER_INFOS), 100);
    ReportView* keys = window.List(IDC_SERVER_INFOS);
    keys->scrollTo(keys->model()->index(5, 0), QAbstractItemView::PositionAtTop);
    QCOMPARE(TopRow(keys), 5);
    // The scroll bar's value is kept besides the top row, as a shift of the list could otherwise
    // go unnoticed while the same row stays on top. The check for a value above 0 makes sure that
    // the list was scrolled at all.
    const int position = keys->verticalScrollBar()->value();
    QVERIFY(position > 0);
    Query(window, server);
    QVERIFY(window.boxes.shown.isEmpty());
    // Two requests prove that the second refresh went out; without one the position would be kept
    // for no reason of interest.
    QCOMPARE(server.requests().size(), size_t(2));
    QCOMPARE(window.Rows(IDC_SERVER_INFOS), 100);
    QCOMPARE(TopRow(keys), 5);
    QCOMPARE(keys->verticalScrollBar()->value(), position);
}

void StatusViewTest::silentServerIsReportedAndChangesNothing() {
    ts::TestServer server(Server(ts::Game::Quake3, {P("one", 1, 1)}));
    WindowFixture window;
    window.Open();
    Query(window, server);
    server.setFaults(ts::silence());
    // Gives the failure a running timer to stop, which is checked below. The interval is large so
    // that the timer does not start a refresh of its own during the test.
    window.dlg->SetTimer(AUTO_UPDATE_TIMER, 100000);
    // Calls the handler itself and not the button, because its result, -1 for a failure, can be
    // seen in no other way here.
    QCOMPARE(Await(window.dlg->OnGetPublicStats()), -1);
    QCOMPARE(fw::WaitCursorDepth(), 0); // ended on this way out too
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(window.boxes.Texts(), QStringList{"Server did not respond."});
    QVERIFY(!window.AutoUpdateTimer()->isActive());
    // The controls still name the server of the first refresh, so its one player, its four keys
    // and both its labels' data outlive the failure.
    QCOMPARE(window.Rows(IDC_PLAYERS), 1);
    QCOMPARE(window.Rows(IDC_SERVER_INFOS), 4);
    QCOMPARE(window.Text(IDC_PLAYERS_LABEL), QByteArray("Players (1/12) Infos:"));
    QCOMPARE(window.Text(IDC_STATUS),
             "No reply from 127.0.0.1:" + QByteArray::number(server.port()) + " within 1 s");
}

void StatusViewTest::aFailureSaysItsCauseInTheStatusLine_data() {
    QTest::addColumn<QByteArray>("entry"); // ADDRESS and PORT: the silent server's
    QTest::addColumn<QByteArray>("serverAddress");
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("cause");
    const QByteArray stats = IDC_GET_STATS;
    QTest::newRow("a name that does not resolve")
        << QByteArray("no.such.host.invalid:PORT:Q3:secret") << QByteArray("127.0.0.1") << stats
        << "Server did not respond." << QByteArray("Cannot resolve no.such.host.invalid");
    // The first number is above 255, so this is no IPv4 address; it is expected to be taken for a
    // host name and to fail in the lookup.
    QTest::newRow("an address that is none")
        << QByteArray("300.1.2.3:PORT:Q2:secret") << QByteArray("127.0.0.1") << stats
        << "Server did not respond." << QByteArray("Cannot resolve 300.1.2.3");
    QTest::newRow("a name that does not resolve, auto-detect")
        << QByteArray("no.such.host.invalid:PORT:??:secret") << QByteArray("127.0.0.1") << stats
        << "Unable to auto-detect server type."
        << QByteArray("Cannot resolve no.such.host.invalid");
    QTest::newRow("every address of this host")
        << QByteArray("0.0.0.0:PORT:Q3:secret") << QByteArray("127.0.0.1") << stats
        << "Server did not respond." << QByteArray("Not a server's address: 0.0.0.0");
    // A link-local address scoped to the loopback interface has no route, so sending fails at
    // once. The end of the text is the system's own message for that error, and the address keeps
    // its brackets to set it apart from the port.
    QTest::newRow("a network that cannot be reached")
        << QByteArray("[fe80::1%lo]:PORT:Q3:secret") << QByteArray("127.0.0.1") << stats
        << "Server did not respond."
        << QByteArray("Cannot send to [fe80::1%lo]:PORT: Network is unreachable");
    QTest::newRow("a silent port")
        << QByteArray("ADDRESS:PORT:Q3:secret") << QByteArray("127.0.0.1") << stats
        << "Server did not respond." << QByteArray("No reply from 127.0.0.1:PORT within 1 s");
    QTest::newRow("a silent port over IPv6")
        << QByteArray("[::1]:PORT:Q2:secret") << QByteArray("::1") << stats
        << "Server did not respond." << QByteArray("No reply from [::1]:PORT within 1 s");
    QTest::newRow("a silent port, auto-detect")
        << QByteArray("ADDRESS:PORT:??:secret") << QByteArray("127.0.0.1") << stats
        << "Unable to auto-detect server type."
        << QByteArray("No reply from 127.0.0.1:PORT within 1 s");
    // CLOSED: a port nobody listens on, whose refusal ends the wait at once.
    QTest::newRow("a refused port")
        << QByteArray("ADDRESS:CLOSED:Q3:secret") << QByteArray("127.0.0.1") << stats
        << "Server did not respond."
        << QByteArray("127.0.0.1:CLOSED refused the request (nothing listens on that port)");
    QTest::newRow("a refused port, auto-detect")
        << QByteArray("ADDRESS:CLOSED:??:secret") << QByteArray("127.0.0.1") << stats
        << "Unable to auto-detect server type."
        << QByteArray("127.0.0.1:CLOSED refused the request (nothing listens on that port)");
    QTest::newRow("a command to a refused port over IPv6")
        << QByteArray("[::1]:CLOSED:Q3:secret") << QByteArray("::1") << QByteArray(IDC_SEND)
        << "Server did not respond."
        << QByteArray("[::1]:CLOSED refused the request (nothing listens on that port)");
    // The message box carries a hint at the password, while the status line names the same cause
    // as for any silent port.
    QTest::newRow("a command to a silent DarkPlaces server")
        << QByteArray("ADDRESS:PORT:DP:secret") << QByteArray("127.0.0.1") << QByteArray(IDC_SEND)
        << "Server did not respond. DarkPlaces servers do not answer a wrong rcon password: "
           "check it."
        << QByteArray("No reply from 127.0.0.1:PORT within 1 s");
    // Only silence hints at the password: a refusal says where the fault is.
    QTest::newRow("a command to a refused DarkPlaces port")
        << QByteArray("ADDRESS:CLOSED:DP:secret") << QByteArray("127.0.0.1") << QByteArray(IDC_SEND)
        << "Server did not respond."
        << QByteArray("127.0.0.1:CLOSED refused the request (nothing listens on that port)");
}

// The box keeps its described text; the status line says what failed and where, from the moment
// the box opens until the next exchange.
void StatusViewTest::aFailureSaysItsCauseInTheStatusLine() {
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, serverAddress);
    QFETCH(QByteArray, button);
    QFETCH(QString, message);
    QFETCH(QByteArray, cause);
    // The server listens on the address the row names, so that the IPv6 rows have a peer on ::1.
    // Its port is read back afterwards, as it is not known in advance.
    ts::TestServer server(Server(ts::Game::Quake3, {}), 0, serverAddress.toStdString());
    server.setFaults(ts::silence());
    const QByteArray port = QByteArray::number(server.port());
    QByteArray closed;
    {
        // Takes a port and gives it up again at the end of this block, which leaves a number that
        // nobody listens on. The block has to end before the window sends its request.
        ts::TestServer gone(Server(ts::Game::Quake3, {}), 0, serverAddress.toStdString());
        closed = QByteArray::number(gone.port());
    }
    WindowFixture window;
    window.Open({}, {"status"});
    window.SetText(
        IDC_SERVER_ADDRESS,
        entry.replace("ADDRESS", serverAddress).replace("PORT", port).replace("CLOSED", closed));
    // The rows that press the send button need a command to send. Both kinds of row share this
    // setup, and those that ask for the stats do not depend on it.
    window.SetText(IDC_RCON_PASSWORD, "secret");
    window.SetText(IDC_RCON_COMMAND, "status");
    window.Click(button.constData());
    // The expected text holds the same placeholders as the entry, so the ports that became known
    // just now go into both.
    cause.replace("PORT", port).replace("CLOSED", closed);
    QCOMPARE(window.boxes.Texts(), QStringList{message});
    QCOMPARE(window.boxes.shown[0].status, QString::fromLatin1(cause));
    QCOMPARE(window.Text(IDC_STATUS), cause);
}

// An entry typed over a chosen one is queried and goes on top of the history, which stays the
// history alone: the oldest entry, the one chosen, gives way.
void StatusViewTest::typedEntryIsQueriedAndRemembered() {
    ts::TestServer server(Server(ts::Game::Quake2, {P("one", 1, 1)}));
    WindowFixture window;
    QList<QByteArray> ten;
    // Ten entries fill the history, which the count of 10 at the end shows to be its limit: one
    // more entry must push another out.
    for (int i = 0; i < 10; ++i)
        ten << "10.0.0." + QByteArray::number(i) + ":1:Q2:p";
    window.Open(ten);
    QComboBox* box = window.Find<QComboBox>(IDC_SERVER_ADDRESS);
    window.ChooseServer(9);
    QCOMPARE(window.Text(IDC_SERVER_ADDRESS), QByteArray("10.0.0.9"));
    QByteArray port = QByteArray::number(server.port());
    window.SetText(IDC_SERVER_ADDRESS, "127.0.0.1:" + port + ":Q2:secret");
    window.Click(IDC_GET_STATS);
    QVERIFY(window.boxes.shown.isEmpty());
    QCOMPARE(window.Column(IDC_PLAYERS, 0), QList<QByteArray>{"one"});
    // After the query the typed entry is split up again: the address field shows the address
    // alone, and the port stands in its own field.
    QCOMPARE(window.Text(IDC_SERVER_ADDRESS), QByteArray("127.0.0.1"));
    QCOMPARE(window.Text(IDC_PORT), port);
    QList<QByteArray> expected = ten.mid(0, 9);
    expected.prepend("127.0.0.1:" + port + ":Q2:secret");
    QCOMPARE(window.AddressItems(), expected);
    QCOMPARE(box->count(), 10);
    // The visible text of an item ends after the type and leaves out the password, which
    // AddressItems returns with the entry.
    QCOMPARE(box->itemText(0), QString::fromLatin1("127.0.0.1:" + port + ":Q2"));
}

// A team game's lines carry the team before the name, and a mod may put a float or a text where
// the score stands: every player is listed, a float by its integer part, a text as 0.
void StatusViewTest::darkPlacesTeamLinesAndModScores() {
    ts::TestServer server(
        Server(ts::Game::DarkPlaces, {Team("Red", "12", 1), Team("Blue", "7.5", 2),
                                      Team("Idle", "-666", 0), Team("Ready", "ready", 1)}));
    WindowFixture window;
    window.Open();
    Query(window, server, "DP");
    QVERIFY(window.boxes.shown.isEmpty());
    // The order comes from the converted scores: 12, 7 from "7.5", 0 from "ready" and -666. The
    // word counts as 0 and so stands above the negative score.
    QCOMPARE(window.Column(IDC_PLAYERS, 0), (QList<QByteArray>{"Red", "Blue", "Ready", "Idle"}));
    QCOMPARE(window.Column(IDC_PLAYERS, 1), (QList<QByteArray>{"12", "7", "0", "-666"}));
    QCOMPARE(window.Text(IDC_PLAYERS_LABEL), QByteArray("Players (4/12) Infos:"));
}

// The server drops a status request that comes within a second of the last one it answered: the
// window waits instead of reporting a silence, however fast the refreshes come, detection
// included, and asks once per refresh.
void StatusViewTest::darkPlacesRefreshesAreSpacedByItsFloodRule() {
    ts::Config config = Server(ts::Game::DarkPlaces, {P("one", 1, 1)});
    config.keys.push_back({"gameversion", "20000"});
    ts::TestServer server(config);
    WindowFixture window;
    window.Open();
    Query(window, server, "??"); // detected from the probe, whose reply is the refresh
    QVERIFY(window.Checked(IDC_TYPE_DP));
    // The detection asks both protocols at once; DarkPlaces answers getstatus alone.
    QVERIFY(server.waitForRequests(2, std::chrono::seconds(2)));
    QCOMPARE(server.requests().size(), size_t(2));
    // Two refreshes with no pause between them: each must be held back until the server's second
    // has passed, and neither may end in a message box.
    window.Click(IDC_GET_STATS);
    window.Click(IDC_GET_STATS);
    // Back to auto-detection with the last answer still recent, so that the probe falls under the
    // same rule.
    window.Check(IDC_TYPE_AUTO, true);
    QVERIFY(!window.Checked(IDC_TYPE_DP));
    window.Click(IDC_GET_STATS); // a detection's probe is a status request too
    QVERIFY(window.boxes.shown.isEmpty());
    // The length is given because it counts the zero byte at the end: 4 bytes of 0xFF, 9 letters
    // and the zero make 14. Built from the literal alone, the string would stop before that zero
    // and match no request.
    const std::string getStatus("\xff\xff\xff\xffgetstatus", 14);
    const std::string status("\xff\xff\xff\xffstatus", 11);
    // Six in all: two from the first detection, one from each of the two refreshes and two from
    // the second detection.
    QVERIFY(server.waitForRequests(6, std::chrono::seconds(2)));
    QCOMPARE(server.requests(), (std::vector<std::string>{getStatus, status, getStatus, getStatus,
                                                          getStatus, status}));
    QCOMPARE(window.Column(IDC_PLAYERS, 0), QList<QByteArray>{"one"});
}

void StatusViewTest::ipv6ServersAreQueriedAndRemembered_data() {
    QTest::addColumn<QByteArray>("typed");   // PORT: the server's
    QTest::addColumn<QByteArray>("earlier"); // an entry of the same server in the history
    // The typed text holds no port, so the query depends on the port field that the test fills in.
    // The test sets no type, so the window's own choice after opening has to be Quake 3.
    QTest::newRow("bare address, port and type in their fields")
        << QByteArray("::1") << QByteArray("[::1]:PORT:Q3:old");
    QTest::newRow("whole entry") << QByteArray("[::1]:PORT:Q3:secret")
                                 << QByteArray("[::1]:PORT:Q3:old");
    QTest::newRow("DarkPlaces entry")
        << QByteArray("[::1]:PORT:DP:secret") << QByteArray("[::1]:PORT:DP:");
}

// Only the server's own address answers: a test server on ::1 cannot be reached over IPv4.
void StatusViewTest::ipv6ServersAreQueriedAndRemembered() {
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, earlier);
    // Taken from the entry, so that the server speaks the protocol which the row names. An entry
    // without a type gets a Quake 3 server.
    ts::Game game = typed.contains(":DP:") ? ts::Game::DarkPlaces : ts::Game::Quake3;
    ts::TestServer server(Server(game, {P("six", 6, 6)}), 0, "::1");
    QByteArray port = QByteArray::number(server.port());
    WindowFixture window;
    // The history starts with the same server under another password and one unrelated entry. The
    // first must be replaced and the second kept.
    window.Open({earlier.replace("PORT", port), "10.0.0.1:1:Q2:p"});
    // The fields are filled before the address. A whole entry brings its own port and password,
    // while a bare address leaves these two in force.
    window.SetText(IDC_PORT, port);
    window.SetText(IDC_RCON_PASSWORD, "secret");
    window.SetText(IDC_SERVER_ADDRESS, typed.replace("PORT", port));
    window.Click(IDC_GET_STATS);
    QVERIFY(window.boxes.shown.isEmpty());
    QCOMPARE(window.Column(IDC_PLAYERS, 0), QList<QByteArray>{"six"});
    QCOMPARE(QByteArray(window.Session().Server().get_ip_address()), QByteArray("::1"));
    QCOMPARE(window.Text(IDC_SERVER_ADDRESS), QByteArray("::1"));
    // The earlier entry of the same server gives way: brackets keep the address's colons apart.
    QByteArray code = game == ts::Game::DarkPlaces ? "DP" : "Q3";
    // Two entries and not three: the old one gave way although its password differed, and the new
    // one took the first place. The stored form has brackets even where the address was typed
    // without them.
    QCOMPARE(window.AddressItems(),
             (QList<QByteArray>{"[::1]:" + port + ":" + code + ":secret", "10.0.0.1:1:Q2:p"}));
    QCOMPARE(window.Find<QComboBox>(IDC_SERVER_ADDRESS)->itemText(0),
             QString::fromLatin1("[::1]:" + port + ":" + code));
}

void StatusViewTest::screenReadersHearTheStatusLineAndTheLastRefresh_data() {
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("status"); // how it begins
    QTest::newRow("an answer") << false << QStringLiteral("Ready.");
    QTest::newRow("no answer") << true << QStringLiteral("No reply from 127.0.0.1:");
}

// A label's text is what a screen reader reads; a change of it is announced as a change of name.
void StatusViewTest::screenReadersHearTheStatusLineAndTheLastRefresh() {
    QFETCH(bool, silent);
    QFETCH(QString, status);
    ts::TestServer server(Server(ts::Game::Quake3, {P("Alpha", 3, 40)}));
    WindowFixture window;
    window.Open();
    ts::Faults faults;
    faults.silent = silent;
    server.setFaults(faults);
    // Without a screen reader running accessibility is off, and Qt then drops the events before
    // any handler sees them. It has to be switched on before the query.
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    QAccessible::installUpdateHandler(&RecordNameChange);
    // Cleared after the window has opened, so that just the changes made by the query count. It
    // also removes pointers left by an earlier row, whose labels are gone and whose addresses
    // might be in use again.
    gNameChanges.clear();
    Query(window, server);
    // The handler and the active state are taken back before the first check, because a failing
    // check returns at once and would leave both in force for the tests that follow.
    QAccessible::installUpdateHandler(nullptr);
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
    window.WaitIdle();

    auto* line = window.Find<QLabel>(IDC_STATUS);
    QVERIFY2(line->text().startsWith(status), qPrintable(line->text()));
    QVERIFY(gNameChanges.contains(line));
    auto* lastRefresh = window.Find<QLabel>(IDC_LAST_REFRESH);
    // A silent server leaves this label without a refresh time, and its name must then not be
    // announced either. One flag therefore decides both comparisons.
    QCOMPARE(lastRefresh->text().startsWith(QStringLiteral("Last refresh: ")), !silent);
    QCOMPARE(gNameChanges.contains(lastRefresh), !silent);
    for (QLabel* label : {line, lastRefresh}) {
        // Asks for the name the way a screen reader would, through the accessible interface. It
        // can be null, so it is verified before it is read.
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(label);
        QVERIFY(read);
        QCOMPARE(read->text(QAccessible::Name), label->text());
    }
}

// Supplies main() with an application object and runs the slots. The moc output is included after
// it because the Q_OBJECT class is defined in this source file and has no header of its own.
QTEST_MAIN(StatusViewTest)
#include "StatusViewTest.moc"
