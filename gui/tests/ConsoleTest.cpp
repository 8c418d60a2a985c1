// SPDX-License-Identifier: GPL-3.0-or-later
// The remote console against a real (test) server: sending, replies in the console, the command
// history, "rcon Status" and the console-variable listing.
#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTime>

#include "RconRequests.h"
#include "WindowFixture.h"
#include "base/Text.h"
#include "kestrun/core/CaseBlindOrder.h"
#include "kestrun/testserver/TestServer.h"
#include "models/KeyListModel.h"
#include "models/ListRoles.h"
#include "resources/resource.h"
#include "views/Console.h"
#include "views/ReportView.h"

namespace ts = kestrun::testserver;

namespace {

// Indexed by the numeric value of ts::Game, so the order must follow that enumeration: 1 gives
// "QW", 2 "Q2", 3 "Q3" and 4 "DP". Index 0 is a filler that keeps the games at their own numbers.
// The code goes into the history entry that Open builds and into the names of data rows.
const char* const kTypeCodes[] = {"", "QW", "Q2", "Q3", "DP"};

// Several tests rest on these contents: the player "one" is looked for in the players list, the
// three keys are counted as three rows, and "mapname" is expected as the first of them. The
// password has to stay the one that Open uses by default and that Rcon writes out.
ts::Config Server(ts::Game game) {
    ts::Config config;
    config.game = game;
    config.rconPassword = "secret";
    config.keys = {{"mapname", "q3dm17"}, {"maxclients", "16"}, {"sv_maxclients", "12"}};
    ts::Player one;
    one.name = "one";
    one.userid = 3;
    config.players = {one};
    return config;
}

// Opens the window on the server as its latest history entry: address, port, password and type
// are in the controls, and nothing has been sent yet.
void Open(WindowFixture& window, const ts::TestServer& server, ts::Game game,
          const QList<QByteArray>& commands = {}, const QByteArray& password = "secret") {
    // The entry has the form address:port:type:password. The port is the one the running server
    // reports, so the server must exist before the window is opened on it.
    window.Open({"127.0.0.1:" + QByteArray::number(server.port()) + ":" + kTypeCodes[int(game)] +
                 ":" + password},
                commands);
}

// The console's line ahead of a server's first output, at midnight; see WithoutTimes.
QByteArray Separator(const ts::TestServer& server, ts::Game game) {
    // The cast carries the number over unchanged, so it relies on ts::Game and core::GameType
    // numbering the games alike.
    return SeparatorLine("127.0.0.1:" + QByteArray::number(server.port()),
                         static_cast<kestrun::core::GameType>(game), QTime(0, 0));
}

// The text with every time of day as midnight, so that a separator line compares.
QByteArray WithoutTimes(const QByteArray& text) {
    // Going through Latin-1 maps each byte to one character and back, so bytes above 0x7f come
    // through the replacement unchanged. A time such as 17:42:09 becomes 00:00:00, wherever in the
    // text it stands. The pattern is compiled once and kept for later calls.
    static const QRegularExpression time("\\d\\d:\\d\\d:\\d\\d");
    return QString::fromLatin1(text).replace(time, "00:00:00").toLatin1();
}

// The exact bytes of an rcon request with the test password: four 0xff bytes, the words, and a
// closing zero byte. The zero is added as a char because a zero inside a C string literal would
// end the text there when it is turned into a std::string.
std::string Rcon(const std::string& command) {
    return "\xff\xff\xff\xffrcon secret " + command + '\0';
}

// The command is put into the field before the click, because the click sends what the field holds
// at that moment. Tests look at the outcome directly after this returns, without a wait of their
// own.
void Send(WindowFixture& window, const QByteArray& command) {
    window.SetText(IDC_RCON_COMMAND, command);
    window.Click(IDC_SEND);
}

// Fills the console beyond its height, scrolls it back to the top and types a little at its end,
// which the read-only pane ignores. Returns what the console then holds.
QByteArray TypeIntoConsole(WindowFixture& window) {
    Console* console = window.Console()->View();
    QByteArray earlier;
    for (int i = 0; i < 30; ++i)
        earlier += "earlier line " + QByteArray::number(i) + "\r\n";
    console->Append(earlier, fw::ColourDialect::None);
    console->setFocus();
    console->moveCursor(QTextCursor::End);
    QTest::keyClicks(console, "typed by me");
    console->verticalScrollBar()->setValue(0);
    return earlier;
}

// Turns raw payloads into the form that scriptReplies takes, one datagram for each string and in
// the same order.
std::vector<ts::Datagram> Datagrams(const std::vector<std::string>& bytes) {
    std::vector<ts::Datagram> datagrams;
    for (const std::string& one : bytes)
        datagrams.push_back({one});
    return datagrams;
}

// The last `count` lines of a text whose lines all end in CR LF.
QByteArray LastLines(const QByteArray& text, qsizetype count) {
    // Walks back from the end, one line a step, with start at the beginning of the lines taken so
    // far. A count of 0 gives an empty result, and a count beyond the number of lines gives the
    // whole text.
    qsizetype start = text.size();
    for (qsizetype i = 0; i < count && start > 0; ++i) {
        // The line that ends at start has its own CR LF at start - 2, so the search begins at
        // start - 3 to find the one before it. In "a\r\nb\r\n" start is 6, the search from 3 finds
        // index 1, and start becomes 3, the "b". Below 3 there is no room for an earlier line end,
        // and a negative position would make Qt count from the end of the text.
        qsizetype end = start < 3 ? -1 : text.lastIndexOf("\r\n", start - 3);
        start = end < 0 ? 0 : end + 2;
    }
    return text.mid(start);
}

// The list's row at the top of its pane.
int TopRow(const QAbstractItemView* list) {
    // The point lies just inside the corner of the viewport. When no row is there the index is
    // invalid and the result is -1.
    return list->indexAt(QPoint(1, 1)).row();
}

} // namespace

class ConsoleTest : public QObject {
    Q_OBJECT
private slots:
    void missingPasswordOrCommandSendsNothing_data();
    void missingPasswordOrCommandSendsNothing();
    void replyFollowsTheConsoleTextWithoutItsHeader_data();
    void replyFollowsTheConsoleTextWithoutItsHeader();
    void longRepliesComeWholeOrSayTheyWereCut_data();
    void longRepliesComeWholeOrSayTheyWereCut();
    void rconThatCannotWorkIsRefusedBeforeAnythingIsSent_data();
    void rconThatCannotWorkIsRefusedBeforeAnythingIsSent();
    void silentServerChangesNeitherConsoleNorHistory_data();
    void silentServerChangesNeitherConsoleNorHistory();
    void failedRefreshStillRecordsTheCommand();
    void historyKeepsTwentyCommandsNewestFirst_data();
    void historyKeepsTwentyCommandsNewestFirst();
    void rconStatusReplacesAHalfTypedCommand();
    void theFieldHoldsTheCommandJustSentWhollySelected_data();
    void theFieldHoldsTheCommandJustSentWhollySelected();
    void theFieldEmptiesWhenTheControlsNameAnotherServer_data();
    void theFieldEmptiesWhenTheControlsNameAnotherServer();
    void commandsGivenWhileAnExchangeRunsWaitTheirTurn_data();
    void commandsGivenWhileAnExchangeRunsWaitTheirTurn();
    void consoleKeepsItsNewestLinesUpToTheLimit_data();
    void consoleKeepsItsNewestLinesUpToTheLimit();
    void consoleVariablesAreRefusedBeforeAnythingIsSent_data();
    void consoleVariablesAreRefusedBeforeAnythingIsSent();
    void listingsOfEveryLayoutShowCleanNamesInOrder_data();
    void listingsOfEveryLayoutShowCleanNamesInOrder();
    void longListingsComeWholeOrSayTheyWereCut_data();
    void longListingsComeWholeOrSayTheyWereCut();
    void darkPlacesListingComesWhole();
    void alwaysConsoleVarsListsThemOnEveryRefresh_data();
    void alwaysConsoleVarsListsThemOnEveryRefresh();
    void aRefusedListingShowsTheRefusalAndKeepsTheKeys_data();
    void aRefusedListingShowsTheRefusalAndKeepsTheKeys();
};

void ConsoleTest::missingPasswordOrCommandSendsNothing_data() {
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("message");
    // With both fields empty just the password message is expected, which fixes the order of the
    // checks: password first, then command.
    QTest::newRow("both empty") << QByteArray() << QByteArray() << "No rcon password!";
    QTest::newRow("no password") << QByteArray() << QByteArray("status") << "No rcon password!";
    QTest::newRow("no command") << QByteArray("secret") << QByteArray() << "No rcon command!";
    // 8192 bytes hold "\xff\xff\xff\xffrcon secret ", the command and a zero byte.
    QTest::newRow("one character too long")
        << QByteArray("secret") << QByteArray(8176, 'x')
        << "The rcon command is longer than one request can carry (8175 bytes with this "
           "password).";
}

void ConsoleTest::missingPasswordOrCommandSendsNothing() {
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, command);
    QFETCH(QString, message);
    ts::TestServer server(Server(ts::Game::Quake3));
    WindowFixture window;
    // The entry "old" gives the history a known content, so that a refused command that was
    // recorded after all would be noticed.
    Open(window, server, ts::Game::Quake3, {"old"}, password);
    QByteArray console = TypeIntoConsole(window);

    Send(window, command);
    // The whole list of boxes is compared, so a second message would fail the test as well as a
    // wrong one.
    QCOMPARE(window.boxes.Texts(), QStringList{message});
    QVERIFY(server.requests().empty());
    QCOMPARE(window.Text(IDC_CONSOLE), console);
    QCOMPARE(window.CommandItems(), QList<QByteArray>{"old"});
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Ready."));
}

void ConsoleTest::replyFollowsTheConsoleTextWithoutItsHeader_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QByteArray>("output"); // what the server's console prints
    QTest::addColumn<QByteArray>("shown");  // what the console gains
    // The numbers are those of ts::Game, from QuakeWorld at 1 to DarkPlaces at 4. They travel as
    // int in the table and are cast back in the test.
    for (int game = 1; game <= 4; ++game) {
        QByteArray name = QByteArray("game ") + kTypeCodes[game];
        // A reply without output must add nothing below the echoed command, not even an empty
        // line.
        QTest::newRow(name + ", header only") << game << QByteArray() << QByteArray();
        QTest::newRow(name + ", two lines")
            << game << QByteArray("first\nsecond\n") << QByteArray("first\r\nsecond\r\n");
        // Longer than one datagram of any of the games.
        QByteArray lines;
        // A line is 39 bytes for the numbers 0 to 9 and 40 for 10 to 39, which makes 10 * 39 + 30
        // * 40 = 1590 bytes.
        for (int i = 0; i < 40; ++i)
            lines += "line " + QByteArray::number(i) + QByteArray(32, '.') + '\n';
        // Line ends that are CR LF already must stay as they are; turning each LF into CR LF
        // blindly would leave CR CR LF.
        QTest::newRow(name + ", CR LF line ends")
            << game << QByteArray("first\r\nsecond\r\n") << QByteArray("first\r\nsecond\r\n");
        // The replacement works on a copy, because replace changes the array it is called on and
        // the server has to print the plain LF lines.
        QTest::newRow(name + ", several datagrams")
            << game << lines << QByteArray(lines).replace("\n", "\r\n");
    }
}

void ConsoleTest::replyFollowsTheConsoleTextWithoutItsHeader() {
    QFETCH(int, game);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, shown);
    ts::Config config = Server(static_cast<ts::Game>(game));
    config.consoleReplies = {{"say it", output.toStdString()}};
    ts::TestServer server(config);
    WindowFixture window;
    Open(window, server, static_cast<ts::Game>(game));
    QByteArray console = TypeIntoConsole(window);

    Send(window, "say it");
    QVERIFY(window.boxes.shown.isEmpty());
    // The command is echoed ahead of its reply, under a line naming the server.
    QCOMPARE(WithoutTimes(window.Text(IDC_CONSOLE)),
             console + Separator(server, static_cast<ts::Game>(game)) + "] say it\r\n" + shown);
    // Then the refresh: its one status query, the players list, the history, the scroll.
    std::vector<std::string> requests = WithoutChallenges(server.requests());
    QCOMPARE(requests.size(), size_t(2));
    QVERIFY2(IsRcon(requests[0], static_cast<ts::Game>(game), "say it"),
             Shown(requests[0]).c_str());
    QCOMPARE(ListColumn(window.List(IDC_PLAYERS), 0), QList<QByteArray>{"one"});
    QCOMPARE(window.CommandItems(), QList<QByteArray>{"say it"});
    QCOMPARE(window.Text(IDC_RCON_COMMAND), QByteArray("say it"));
    QCOMPARE(window.Find<QComboBox>(IDC_RCON_COMMAND)->currentIndex(), 0);
    QScrollBar* scroll = window.Console()->View()->verticalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    QCOMPARE(scroll->value(), scroll->maximum());
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Ready."));
}

void ConsoleTest::longRepliesComeWholeOrSayTheyWereCut_data() {
    QTest::addColumn<int>("size"); // of what the server's console prints
    QTest::addColumn<bool>("cut");
    QTest::newRow("more than one request's buffer") << 20000 << false;
    // The reply's text is cut at 262144 bytes; its head of 10 does not count.
    QTest::newRow("more than the handle gathers") << 300000 << true;
}

void ConsoleTest::longRepliesComeWholeOrSayTheyWereCut() {
    QFETCH(int, size);
    QFETCH(bool, cut);
    QByteArray output;
    for (int i = 0; output.size() < size; ++i)
        output += "line " + QByteArray::number(100000 + i) + " of the long reply\n";
    output.truncate(size);
    ts::Config config = Server(ts::Game::Quake3);
    config.consoleReplies = {{"long", output.toStdString()}};
    ts::TestServer server(config);
    WindowFixture window;
    Open(window, server, ts::Game::Quake3);

    Send(window, "long");
    QVERIFY(window.boxes.shown.isEmpty());
    QByteArray shown = output.left(cut ? 262144 : size).replace("\n", "\r\n");
    if (cut) {
        if (!shown.endsWith("\r\n"))
            shown += "\r\n";
        shown += "[the reply was longer than 262144 bytes and is cut there]\r\n";
    }
    // Behind the line that names the server and the echoed command; QCOMPARE would print it all.
    QVERIFY(window.Text(IDC_CONSOLE).endsWith("\r\n] long\r\n" + shown));
}

void ConsoleTest::rconThatCannotWorkIsRefusedBeforeAnythingIsSent_data() {
    // Null and empty are different things in this table: the test asks isNull, so QByteArray()
    // chooses another path while an empty but non-null array would be used as text.
    QTest::addColumn<QByteArray>("entry"); // typed into the address field; null: none
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("command"); // null: "Get Console Variables"
    QTest::addColumn<QString>("message");
    const QString blank = "The rcon password holds a blank or a control character, which a "
                          "server splits off: it can never match.";
    QTest::newRow("a blank") << QByteArray() << QByteArray("two words") << QByteArray("status")
                             << blank;
    QTest::newRow("a control character")
        << QByteArray() << QByteArray("pa\x01ss") << QByteArray("status") << blank;
    // One byte over the longest password that is accepted.
    QTest::newRow("64 bytes") << QByteArray() << QByteArray(64, 'p') << QByteArray("status")
                              << "The rcon password is longer than 63 bytes, which cannot be sent.";
    // The null command sends this row through the console-variable request, which has to refuse
    // the same passwords as a typed command does.
    QTest::newRow("console variables")
        << QByteArray() << QByteArray("two words") << QByteArray() << blank;
    // The password field holds a good password here, so the refusal can come only from the one
    // inside the entry. PORT is replaced by the server's port once the server runs.
    QTest::newRow("in a typed entry") << QByteArray("127.0.0.1:PORT:Q3:pa\x01ss")
                                      << QByteArray("secret") << QByteArray("status") << blank;
    // The fixed part of the request takes 4 bytes of 0xff, 5 for "rcon ", 7 for "secret " and 1
    // for the closing zero, 17 in all. 8192 - 17 leaves 8175 for the command, so 8176 is the first
    // length that is refused.
    QTest::newRow("a command longer than a request")
        << QByteArray() << QByteArray("secret") << QByteArray(8176, 'c')
        << "The rcon command is longer than one request can carry (8175 bytes with this "
           "password).";
}

void ConsoleTest::rconThatCannotWorkIsRefusedBeforeAnythingIsSent() {
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, command);
    QFETCH(QString, message);
    ts::TestServer server(Server(ts::Game::Quake3));
    WindowFixture window;
    Open(window, server, ts::Game::Quake3, {"old"});
    // Open has filled in the good password, and this replaces it before anything is sent.
    window.SetText(IDC_RCON_PASSWORD, password);
    if (!entry.isNull())
        window.SetText(IDC_SERVER_ADDRESS,
                       entry.replace("PORT", QByteArray::number(server.port())));

    if (command.isNull()) {
        // The listing is started directly and its result awaited; -1 reports that it was refused.
        QCOMPARE(Await(window.dlg->OnGetConsoleVars()), -1);
    } else {
        Send(window, command);
    }
    QCOMPARE(window.boxes.Texts(), QStringList{message});
    QVERIFY(server.requests().empty());
    QCOMPARE(window.Text(IDC_CONSOLE), QByteArray());
    QCOMPARE(window.CommandItems(), QList<QByteArray>{"old"});
    // The list is still empty because no query was ever made in this test.
    QCOMPARE(window.Rows(IDC_SERVER_INFOS), 0);
}

void ConsoleTest::silentServerChangesNeitherConsoleNorHistory_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("message");
    const QString darkPlaces = "Server did not respond. DarkPlaces servers do not answer a wrong "
                               "rcon password: check it.";
    // The game numbers 3 and 4 are those of ts::Game. Both kinds of silence look the same from
    // outside, so the message depends on the game and not on whether the password was right.
    QTest::newRow("Quake 3, silent")
        << 3 << true << QByteArray("secret") << "Server did not respond.";
    // DarkPlaces drops a wrong password without a word: the likely cause is named.
    QTest::newRow("DarkPlaces, wrong password") << 4 << false << QByteArray("wrong") << darkPlaces;
    QTest::newRow("DarkPlaces, silent") << 4 << true << QByteArray("secret") << darkPlaces;
}

void ConsoleTest::silentServerChangesNeitherConsoleNorHistory() {
    QFETCH(int, game);
    QFETCH(bool, silent);
    QFETCH(QByteArray, password);
    QFETCH(QString, message);
    ts::TestServer server(Server(static_cast<ts::Game>(game)));
    ts::Faults faults;
    faults.silent = silent;
    server.setFaults(faults);
    WindowFixture window;
    Open(window, server, static_cast<ts::Game>(game), {"old"}, password);
    QByteArray console = TypeIntoConsole(window);
    window.dlg->SetTimer(AUTO_UPDATE_TIMER, 100000);

    Send(window, "status");
    QCOMPARE(window.boxes.Texts(), QStringList{message});
    std::vector<std::string> requests = WithoutChallenges(server.requests());
    QCOMPARE(requests.size(), size_t(1)); // and no refresh
    if (password == kTestPassword)
        QVERIFY2(IsRcon(requests[0], static_cast<ts::Game>(game), "status"),
                 Shown(requests[0]).c_str());
    QCOMPARE(window.Text(IDC_CONSOLE), console);
    QCOMPARE(window.CommandItems(), QList<QByteArray>{"old"});
    QCOMPARE(window.Text(IDC_RCON_COMMAND), QByteArray("status"));
    QVERIFY(window.AutoUpdateTimer()->isActive());
    QCOMPARE(window.Text(IDC_STATUS),
             "No reply from 127.0.0.1:" + QByteArray::number(server.port()) + " within 1 s");
}

void ConsoleTest::failedRefreshStillRecordsTheCommand() {
    ts::TestServer server(Server(ts::Game::Quake3));
    server.scriptReplies(Datagrams(ts::rconReply(ts::Game::Quake3, "done\n")));
    // The players' query of the refresh gets no answer, nor does it when it goes again.
    for (int send = 0; send < 3; ++send)
        server.scriptReplies({});
    WindowFixture window;
    Open(window, server, ts::Game::Quake3, {"old"});

    Send(window, "say done");
    QCOMPARE(window.boxes.Texts(), QStringList{"Server did not respond."});
    QCOMPARE(WithoutTimes(window.Text(IDC_CONSOLE)),
             Separator(server, ts::Game::Quake3) + "] say done\r\ndone\r\n");
    QCOMPARE(window.CommandItems(), (QList<QByteArray>{"say done", "old"}));
}

void ConsoleTest::historyKeepsTwentyCommandsNewestFirst_data() {
    QTest::addColumn<QList<QByteArray>>("before");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QList<QByteArray>>("after");
    // Sending "map" removes "MAP e1m1", the first entry that begins with it. "map e2m2" begins
    // with it too but stays, since one command removes one entry at most.
    QTest::newRow("first entry it begins goes, case ignored")
        << QList<QByteArray>{"status", "MAP e1m1", "map e2m2", "kick 3"} << QByteArray("map")
        << QList<QByteArray>{"map", "status", "map e2m2", "kick 3"};
    // An equal entry also begins with the command, so the same rule keeps a repeated command from
    // appearing twice.
    QTest::newRow("a command sent again moves up")
        << QList<QByteArray>{"a", "b", "status"} << QByteArray("status")
        << QList<QByteArray>{"status", "a", "b"};
    // The comparison runs one way: "map" does not begin with "map e1m1", so nothing is removed.
    QTest::newRow("a shorter entry stays") << QList<QByteArray>{"map"} << QByteArray("map e1m1")
                                           << QList<QByteArray>{"map e1m1", "map"};
    // Newest first, this is "say 100" to "say 119". None begins with "status", so nothing makes
    // room and the limit has to: the result keeps "say 100" to "say 118" behind the new command.
    QList<QByteArray> twenty;
    for (int i = 0; i < 20; ++i)
        twenty << "say " + QByteArray::number(100 + i);
    QTest::newRow("a 21st pushes the oldest out")
        << twenty << QByteArray("status") << (QList<QByteArray>{"status"} + twenty.mid(0, 19));
}

void ConsoleTest::historyKeepsTwentyCommandsNewestFirst() {
    QFETCH(QList<QByteArray>, before);
    QFETCH(QByteArray, command);
    QFETCH(QList<QByteArray>, after);
    ts::TestServer server(Server(ts::Game::Quake3));
    WindowFixture window;
    Open(window, server, ts::Game::Quake3, before);
    // Confirms that the window took the history over unchanged, so that any later difference comes
    // from the command sent.
    QCOMPARE(window.CommandItems(), before);

    Send(window, command);
    QVERIFY(window.boxes.shown.isEmpty());
    QCOMPARE(window.CommandItems(), after);
    QCOMPARE(window.Text(IDC_RCON_COMMAND), command);
}

void ConsoleTest::rconStatusReplacesAHalfTypedCommand() {
    ts::TestServer server(Server(ts::Game::Quake3));
    WindowFixture window;
    Open(window, server, ts::Game::Quake3, {"say hello"});
    // Leaves an unfinished word in the field. It must be neither sent nor recorded when the button
    // supplies its own command.
    window.Type(IDC_RCON_COMMAND, "kic");

    window.Click(IDC_RCON_STATUS);
    QCOMPARE(server.requests().at(0), Rcon("status"));
    QCOMPARE(window.Text(IDC_RCON_COMMAND), QByteArray("status"));
    QCOMPARE(window.CommandItems(), (QList<QByteArray>{"status", "say hello"}));
    QVERIFY(window.Text(IDC_CONSOLE).contains("] status\r\nmap: q3dm17\r\nnum score ping name"));
}

// Typing after a send replaces the command instead of running on from its end: the field shows the
// command just sent, as the history's first entry, wholly selected.
void ConsoleTest::theFieldHoldsTheCommandJustSentWhollySelected_data() {
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QByteArray>("typed"); // into the field before the click
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("Send") << QByteArray(IDC_SEND) << QByteArray("set g_motd \"welcome\"")
                          << QByteArray("set g_motd \"welcome\"");
    QTest::newRow("rcon Status") << QByteArray(IDC_RCON_STATUS) << QByteArray("kic")
                                 << QByteArray("status");
}

void ConsoleTest::theFieldHoldsTheCommandJustSentWhollySelected() {
    QFETCH(QByteArray, button);
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, sent);
    ts::TestServer server(Server(ts::Game::Quake3));
    WindowFixture window;
    Open(window, server, ts::Game::Quake3, {"say hello"});
    window.Type(IDC_RCON_COMMAND, typed);

    window.Click(button.constData());
    QVERIFY(window.boxes.shown.isEmpty());
    QLineEdit* field = window.Find<QComboBox>(IDC_RCON_COMMAND)->lineEdit();
    field->setFocus(Qt::MouseFocusReason); // a click into the field keeps what it selects
    QCOMPARE(window.Find<QComboBox>(IDC_RCON_COMMAND)->currentIndex(), 0);
    QCOMPARE(window.Text(IDC_RCON_COMMAND), sent);
    QCOMPARE(field->selectedText(), fw::ToWidget(sent));

    QTest::keyClicks(field, "g_motd");
    QCOMPARE(window.Text(IDC_RCON_COMMAND), QByteArray("g_motd"));
}

// A command waits in the field only for the server it was sent to: none at start, none once the
// controls name another server.
void ConsoleTest::theFieldEmptiesWhenTheControlsNameAnotherServer_data() {
    QTest::addColumn<QByteArray>("change"); // what names another server, or the same one again
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("another history entry") << QByteArray("entry") << QByteArray();
    QTest::newRow("another port typed") << QByteArray("port") << QByteArray();
    QTest::newRow("another game") << QByteArray("game") << QByteArray();
    QTest::newRow("the same server chosen again") << QByteArray("same") << QByteArray("say hi");
}

void ConsoleTest::theFieldEmptiesWhenTheControlsNameAnotherServer() {
    QFETCH(QByteArray, change);
    QFETCH(QByteArray, field);
    ts::TestServer server(Server(ts::Game::Quake3));
    ts::TestServer other(Server(ts::Game::DarkPlaces));
    WindowFixture window;
    window.Open({"127.0.0.1:" + QByteArray::number(server.port()) + ":Q3:secret",
                 "127.0.0.1:" + QByteArray::number(other.port()) + ":DP:secret"},
                {"set sv_hostname old"});
    QCOMPARE(window.Text(IDC_RCON_COMMAND), QByteArray()); // the history's, not the field's
    QCOMPARE(window.CommandItems(), QList<QByteArray>{"set sv_hostname old"});

    Send(window, "say hi");
    QCOMPARE(window.Text(IDC_RCON_COMMAND), QByteArray("say hi"));
    if (change == "entry")
        window.ChooseServer(1);
    else if (change == "port")
        window.Type(IDC_PORT, QByteArray::number(other.port()));
    else if (change == "game")
        window.Find<QRadioButton>(IDC_TYPE_DP)->click();
    else
        window.ChooseServer(0);
    QCOMPARE(window.Text(IDC_RCON_COMMAND), field);
    QCOMPARE(window.CommandItems(), (QList<QByteArray>{"say hi", "set sv_hostname old"}));
}

// Commands given while an exchange runs (Enter in the field, "rcon Status") are taken, shown as
// waiting and sent in order once it has ended; never to another server than the one they were
// given for, and not after a command before them got no reply, nor after the window has closed.
void ConsoleTest::commandsGivenWhileAnExchangeRunsWaitTheirTurn_data() {
    QTest::addColumn<QByteArray>("then"); // what happens while they wait
    QTest::addColumn<QList<QByteArray>>("sent");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QList<QByteArray>>("lines"); // in the console, in this order
    const QList<QByteArray> waiting = {"] say one (waiting)", "] say two (waiting)",
                                       "] status (waiting)"};
    QTest::newRow("nothing") << QByteArray() << QList<QByteArray>{"say one", "say two", "status"}
                             << QStringList{}
                             << waiting + QList<QByteArray>{"] say one", "one",      "] say two",
                                                            "two",       "] status", "map: q3dm17"};
    QTest::newRow("another server named")
        << QByteArray("port") << QList<QByteArray>{} << QStringList{}
        << waiting + QList<QByteArray>{"] say one (not sent: the controls name another server)",
                                       "] say two (not sent: the controls name another server)",
                                       "] status (not sent: the controls name another server)"};
    QTest::newRow("the first gets no reply")
        << QByteArray("silent") << QList<QByteArray>{"say one"}
        << QStringList{"Server did not respond."}
        << waiting + QList<QByteArray>{"] say two (not sent: a command before it got no reply)",
                                       "] status (not sent: a command before it got no reply)"};
    QTest::newRow("the window closed")
        << QByteArray("close") << QList<QByteArray>{} << QStringList{} << waiting;
}

void ConsoleTest::commandsGivenWhileAnExchangeRunsWaitTheirTurn() {
    QFETCH(QByteArray, then);
    QFETCH(QList<QByteArray>, sent);
    QFETCH(QStringList, boxes);
    QFETCH(QList<QByteArray>, lines);
    ts::Config config = Server(ts::Game::Quake3);
    config.consoleReplies = {{"say one", "one\n"}, {"say two", "two\n"}};
    ts::TestServer server(config);
    ts::Faults slow;
    // Under half the time-out, before which the refresh's request does not go again.
    slow.delay = std::chrono::milliseconds(300);
    server.setFaults(slow);
    WindowFixture window;
    Open(window, server, ts::Game::Quake3);

    window.Find<QPushButton>(IDC_GET_STATS)->click();
    QVERIFY(window.Busy());
    for (const char* command : {"say one", "say two"}) {
        window.Type(IDC_RCON_COMMAND, command);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QVERIFY(window.Enabled(IDC_RCON_STATUS));
    window.Find<QPushButton>(IDC_RCON_STATUS)->click();
    QVERIFY(window.Enabled(IDC_SEND));
    QTRY_VERIFY(!server.requests().empty()); // the refresh's, still unanswered
    QVERIFY(window.Busy());
    if (then == "port") {
        window.Type(IDC_PORT, "1");
    } else if (then == "silent") {
        server.setFaults({});
        server.scriptReplies({}); // the refresh's reply is on its way; "say one" gets none
    } else if (then == "close") {
        window.dlg->close();
    }
    window.WaitIdle();
    QTest::qWait(100); // nothing more goes out

    QList<QByteArray> rcons;
    for (const std::string& request : server.requests()) {
        if (request.rfind("\xff\xff\xff\xffrcon secret ", 0) == 0)
            rcons << QByteArray::fromStdString(request.substr(16, request.size() - 17));
    }
    QCOMPARE(rcons, sent);
    QCOMPARE(window.boxes.Texts(), boxes);
    const QByteArray console = window.Text(IDC_CONSOLE);
    qsizetype at = 0;
    for (const QByteArray& line : lines) {
        at = console.indexOf(line + "\r\n", at);
        QVERIFY2(at >= 0, (line + " in\n" + console).constData());
        at += line.size();
    }
    if (then == "close")
        QCOMPARE(console.count("] "), lines.size());
}

void ConsoleTest::consoleKeepsItsNewestLinesUpToTheLimit_data() {
    QTest::addColumn<int>("earlier"); // lines in the console before the command
    QTest::addColumn<int>("replied"); // lines of the reply
    // What the reply adds pushes just the oldest lines out.
    QTest::newRow("lines up to the limit") << Console::kLineLimit - 2 << 1;
    // A reply longer than the limit by itself keeps only its own newest lines.
    QTest::newRow("a reply longer than the limit") << 10 << Console::kLineLimit + 500;
}

void ConsoleTest::consoleKeepsItsNewestLinesUpToTheLimit() {
    QFETCH(int, earlier);
    QFETCH(int, replied);
    QByteArray reply;
    for (int i = 0; i < replied; ++i)
        reply += QByteArray::number(200000 + i) + '\n';
    ts::Config config = Server(ts::Game::Quake3);
    config.consoleReplies = {{"echo", reply.toStdString()}};
    ts::TestServer server(config);
    WindowFixture window;
    Open(window, server, ts::Game::Quake3);
    QByteArray before;
    for (int i = 0; i < earlier; ++i)
        before += QByteArray::number(100000 + i) + " earlier\r\n";
    window.Console()->View()->Append(before, fw::ColourDialect::None);
    QCOMPARE(window.Text(IDC_CONSOLE).size(), before.size());

    Send(window, "echo");
    QVERIFY(window.boxes.shown.isEmpty());
    const QByteArray whole =
        before + Separator(server, ts::Game::Quake3) + "] echo\r\n" + reply.replace("\n", "\r\n");
    QVERIFY(whole.count("\r\n") > Console::kLineLimit);
    const QByteArray console = WithoutTimes(window.Text(IDC_CONSOLE));
    // The line after the last line end takes a place of its own while it is still empty.
    const qsizetype kept = console.count("\r\n");
    QVERIFY2(kept == Console::kLineLimit || kept == Console::kLineLimit - 1,
             QByteArray::number(kept).constData());
    // The oldest lines went whole, the newest stayed whole; QCOMPARE would print them all.
    QCOMPARE(console.size(), LastLines(whole, kept).size());
    QVERIFY(console == LastLines(whole, kept));
}

void ConsoleTest::consoleVariablesAreRefusedBeforeAnythingIsSent_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("QuakeWorld") << 1 << QByteArray("secret")
                                << "Console variables not available in QuakeWorld!";
    // The game is checked ahead of the password, so the missing password is not mentioned here.
    QTest::newRow("QuakeWorld without password")
        << 1 << QByteArray() << "Console variables not available in QuakeWorld!";
    QTest::newRow("Quake 3 without password") << 3 << QByteArray() << "No rcon password!";
}

void ConsoleTest::consoleVariablesAreRefusedBeforeAnythingIsSent() {
    QFETCH(int, game);
    QFETCH(QByteArray, password);
    QFETCH(QString, message);
    ts::TestServer server(Server(static_cast<ts::Game>(game)));
    WindowFixture window;
    Open(window, server, static_cast<ts::Game>(game), {}, password);
    QCOMPARE(Await(window.dlg->OnGetPublicStats()), 0);
    QList<QByteArray> keys = ListColumn(window.List(IDC_SERVER_INFOS), 0);
    server.clearRequests();

    QCOMPARE(Await(window.dlg->OnGetConsoleVars()), -1);
    QCOMPARE(window.boxes.Texts(), QStringList{message});
    QVERIFY(server.requests().empty());
    QCOMPARE(ListColumn(window.List(IDC_SERVER_INFOS), 0), keys);
}

void ConsoleTest::listingsOfEveryLayoutShowCleanNamesInOrder_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<int>("layout");
    QTest::newRow("Quake 2") << int(ts::Game::Quake2) << int(ts::CvarListing::Quake2);
    QTest::newRow("Quake 3 1.32") << int(ts::Game::Quake3) << int(ts::CvarListing::Quake3_132);
    QTest::newRow("ioquake3") << int(ts::Game::Quake3) << int(ts::CvarListing::IoQuake3);
    // DarkPlaces lists by name, byte by byte: the window puts them in its own order all the same.
    QTest::newRow("DarkPlaces") << int(ts::Game::DarkPlaces) << int(ts::CvarListing::IoQuake3);
}

void ConsoleTest::listingsOfEveryLayoutShowCleanNamesInOrder() {
    QFETCH(int, game);
    QFETCH(int, layout);
    ts::Config config = Server(static_cast<ts::Game>(game));
    config.cvarListing = static_cast<ts::CvarListing>(layout);
    // Only challenge-signed commands count: the listing's getchallenge, right after the command's,
    // is answered only when the window leaves the server's half second between them.
    config.rconSecure = 2;
    // Flags in every column the layouts have, cut to the layout's width by the server.
    config.cvars = {{"sv_hostname", "Box", "S"},    {"svx", "1", ""},
                    {"SV_Fps", "20", "SA"},         {"sv2", "two words", ""},
                    {"Timelimit", "", "SURIALCV?"}, {"timescale", "1", "   I"}};
    ts::TestServer server(config);
    WindowFixture window;
    Open(window, server, static_cast<ts::Game>(game));
    Send(window, "set mine 5"); // a variable of the operator's: ioquake3 flags it with '?'
    QCOMPARE(window.Rows(IDC_SERVER_INFOS), 3); // the server's keys

    window.Click(IDC_GET_CVARS);
    QVERIFY(window.boxes.shown.isEmpty());
    const std::string last = WithoutChallenges(server.requests()).back();
    QVERIFY2(IsRcon(last, static_cast<ts::Game>(game), "cvarlist"), Shown(last).c_str());
    QCOMPARE(window.Column(IDC_SERVER_INFOS, 0),
             (QList<QByteArray>{"mine", "sv2", "SV_Fps", "sv_hostname", "svx", "Timelimit",
                                "timescale"}));
    QCOMPARE(window.Column(IDC_SERVER_INFOS, 1),
             (QList<QByteArray>{"5", "two words", "20", "Box", "1", "", "1"}));
    QCOMPARE(window.KeyModel().Shows(), KeyListModel::Content::ConsoleVariables);
    QCOMPARE(window.Text(IDC_SERVER_INFOS_LABEL), QByteArray("Console Variables (7):"));
}

void ConsoleTest::longListingsComeWholeOrSayTheyWereCut_data() {
    QTest::addColumn<int>("variables");
    QTest::addColumn<int>("rows"); // the notice of a cut one included
    QTest::addColumn<bool>("cut");
    // Lines of 9 + 1 + 6 + 2 + 20 + 2 = 40 characters.
    QTest::newRow("more than one request's buffer") << 230 << 230 << false;
    // 262144 characters after the head: 6553 whole lines, then 24 of the next, a variable whose
    // value is cut.
    QTest::newRow("more than the handle gathers") << 7000 << 6555 << true;
}

void ConsoleTest::longListingsComeWholeOrSayTheyWereCut() {
    QFETCH(int, variables);
    QFETCH(int, rows);
    QFETCH(bool, cut);
    ts::Config config = Server(ts::Game::Quake3);
    config.cvarListing = ts::CvarListing::IoQuake3;
    for (int i = 0; i < variables; ++i) // listed from the last, so that the list must sort them
        config.cvars.push_back(
            {"v" + std::to_string(10000 + variables - 1 - i), "abcdefghijklmnopqrst", ""});
    ts::TestServer server(config);
    WindowFixture window;
    Open(window, server, ts::Game::Quake3);
    ReportView* list = window.List(IDC_SERVER_INFOS);
    QCOMPARE(Await(window.dlg->OnGetConsoleVars()), 0);
    list->scrollTo(list->model()->index(5, 0), QAbstractItemView::PositionAtTop);
    QCOMPARE(TopRow(list), 5);

    QCOMPARE(Await(window.dlg->OnGetConsoleVars()), 0);
    QVERIFY(window.boxes.shown.isEmpty());
    QCOMPARE(window.Rows(IDC_SERVER_INFOS), rows);
    const QList<QByteArray> names = window.Column(IDC_SERVER_INFOS, 0);
    const QList<QByteArray> values = window.Column(IDC_SERVER_INFOS, 1);
    const int last = cut ? rows - 2 : rows - 1;
    QCOMPARE(names[last], QByteArray::number(10000 + variables - 1).prepend('v'));
    QCOMPARE(values[last], QByteArray("abcdefghijklmnopqrst"));
    QCOMPARE(window.KeyModel().Count(), cut ? rows - 1 : rows);
    if (cut) {
        QCOMPARE(names[rows - 1],
                 QByteArray("[the reply was longer than 262144 bytes and is cut there]"));
        QCOMPARE(values[rows - 1], QByteArray());
        QVERIFY(list->model()->index(rows - 1, 0).data(ListRoles::Notice).toBool());
    }
    QCOMPARE(TopRow(list), 5);
}

// Nexuiz's 2,221 variables make about 190 KB: every one of them is listed.
void ConsoleTest::darkPlacesListingComesWhole() {
    ts::Config config = Server(ts::Game::DarkPlaces);
    config.cvars = ts::generateCvars(2221);
    ts::TestServer server(config);
    WindowFixture window;
    Open(window, server, ts::Game::DarkPlaces);

    window.Click(IDC_GET_CVARS);
    QVERIFY(window.boxes.shown.isEmpty());
    std::vector<ts::Cvar> expected = config.cvars;
    // Sorts by name without regard to case. Being stable, it leaves names that compare equal in
    // the order of the configuration, and the window is expected to do the same.
    std::stable_sort(expected.begin(), expected.end(), [](const ts::Cvar& a, const ts::Cvar& b) {
        return kestrun::core::compareNoCase(a.name, b.name) < 0;
    });
    const QList<QByteArray> names = window.Column(IDC_SERVER_INFOS, 0);
    const QList<QByteArray> values = window.Column(IDC_SERVER_INFOS, 1);
    // Checked before the loop, which uses the row number to index the expected variables too.
    QCOMPARE(names.size(), qsizetype(2221));
    for (int row = 0; row < names.size(); ++row) {
        QCOMPARE(names[row], QByteArray::fromStdString(expected[row].name));
        QCOMPARE(values[row], QByteArray::fromStdString(expected[row].value));
    }
}

void ConsoleTest::alwaysConsoleVarsListsThemOnEveryRefresh_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QByteArray>("firstKey");
    // The option is tried with the two games at 2 and 4, each once with a password and once
    // without.
    for (int game : {int(ts::Game::Quake2), int(ts::Game::DarkPlaces)}) {
        QByteArray name = QByteArray("game ") + kTypeCodes[game];
        QTest::newRow(name + ", listed")
            << game << QByteArray("secret") << QStringList{} << QByteArray("sv_hostname");
        // Without a password the listing is refused, and the refresh shows the keys instead.
        QTest::newRow(name + ", refused")
            << game << QByteArray() << QStringList{"No rcon password!"} << QByteArray("mapname");
    }
}

void ConsoleTest::alwaysConsoleVarsListsThemOnEveryRefresh() {
    QFETCH(int, game);
    QFETCH(QByteArray, password);
    QFETCH(QStringList, messages);
    QFETCH(QByteArray, firstKey);
    ts::Config config = Server(static_cast<ts::Game>(game));
    config.cvars = {{"sv_hostname", "Box", "S"}};
    ts::TestServer server(config);
    WindowFixture window;
    Open(window, server, static_cast<ts::Game>(game), {}, password);
    // The option must be set before the refresh is started, because it decides what that refresh
    // puts into the list.
    window.Check(IDC_ALWAYS_CVARS, true);

    window.Click(IDC_GET_STATS);
    QCOMPARE(window.boxes.Texts(), messages);
    // value(0) gives an empty array for an empty list, so a missing row fails the comparison and
    // does not stop the program with an index out of range.
    QCOMPARE(window.Column(IDC_SERVER_INFOS, 0).value(0), firstKey);
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Ready."));
}

void ConsoleTest::aRefusedListingShowsTheRefusalAndKeepsTheKeys_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QByteArray>("serverPassword"); // empty: the server has none
    QTest::addColumn<bool>("everyRefresh");         // "Always console vars", else the button
    QTest::addColumn<QByteArray>("refusal");
    for (bool everyRefresh : {false, true}) {
        const QByteArray way = everyRefresh ? ", every refresh" : ", button";
        QTest::newRow("Quake 3" + way) << int(ts::Game::Quake3) << QByteArray("secret")
                                       << everyRefresh << QByteArray("Bad rconpassword.");
        QTest::newRow("Quake 2" + way) << int(ts::Game::Quake2) << QByteArray("secret")
                                       << everyRefresh << QByteArray("Bad rcon_password.");
    }
    QTest::newRow("Quake 3 without a password of its own")
        << int(ts::Game::Quake3) << QByteArray() << false
        << QByteArray("No rconpassword set on the server.");
}

// A wrong password gets the server's refusal, not a listing: the console shows it as it shows the
// reply to a command, and the list keeps the keys it had. A refusal on every refresh stops
// auto-update, as every tick would be refused alike.
void ConsoleTest::aRefusedListingShowsTheRefusalAndKeepsTheKeys() {
    QFETCH(int, game);
    QFETCH(QByteArray, serverPassword);
    QFETCH(bool, everyRefresh);
    QFETCH(QByteArray, refusal);
    ts::Config config = Server(static_cast<ts::Game>(game));
    config.rconPassword = serverPassword.toStdString();
    config.cvars = {{"sv_hostname", "Box", "S"}};
    ts::TestServer server(config);
    WindowFixture window;
    Open(window, server, static_cast<ts::Game>(game), {}, "wrong");
    window.Click(IDC_GET_STATS);
    const QList<QByteArray> keys = window.Column(IDC_SERVER_INFOS, 0);
    QCOMPARE(keys.size(), qsizetype(3));
    window.Find<QCheckBox>(IDC_AUTO_UPDATE)->click();

    if (everyRefresh) {
        window.Check(IDC_ALWAYS_CVARS, true);
        window.Click(IDC_GET_STATS);
    } else {
        window.Click(IDC_GET_CVARS);
    }
    QVERIFY(window.boxes.shown.isEmpty());
    QCOMPARE(WithoutTimes(window.Text(IDC_CONSOLE)),
             Separator(server, static_cast<ts::Game>(game)) + "] cvarlist\r\n" + refusal + "\r\n");
    QCOMPARE(window.KeyModel().Shows(), KeyListModel::Content::Keys);
    QCOMPARE(window.Column(IDC_SERVER_INFOS, 0), keys);
    QCOMPARE(window.Text(IDC_SERVER_INFOS_LABEL), QByteArray("Server Infos (3):"));
    QCOMPARE(window.Checked(IDC_AUTO_UPDATE), !everyRefresh);
}

// Supplies main, which creates the application object that widgets need and runs the slots. The
// .moc file is included below because a class with Q_OBJECT that is defined in a .cpp file needs
// its generated code in the same translation unit.
QTEST_MAIN(ConsoleTest)
#include "ConsoleTest.moc"
