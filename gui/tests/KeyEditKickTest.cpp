// SPDX-License-Identifier: GPL-3.0-or-later
// Editing a server key from the server infos list and kicking a player from the players list,
// against a real (test) server.
#include <functional>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "CChangeKeyDlg.h"
#include "ModalAnswers.h"
#include "RconRequests.h"
#include "WindowFixture.h"
#include "base/Text.h"
#include "kestrun/testserver/TestServer.h"
#include "resources/resource.h"
#include "views/ReportView.h"

namespace ts = kestrun::testserver;

namespace {

const char* const kTypeCodes[] = {"", "QW", "Q2", "Q3", "DP"};

// Answers the "Change server key" dialog when it opens: notes what it showed, types a new value
// (none: leaves it), runs `whileOpen` and presses OK or Cancel.
class ChangeKeyAnswer {
public:
    ChangeKeyAnswer(bool ok, QByteArray value)
        : answer_([this, ok, value = std::move(value)](QDialog& open) {
              auto* dialog = qobject_cast<CChangeKeyDlg*>(&open);
              QVERIFY(dialog);
              ++opened;
              auto* edit = dialog->findChild<QLineEdit*>(IDC_NEW_VALUE);
              auto* name = dialog->findChild<QLabel*>(IDC_KEY_NAME);
              QVERIFY(edit && name);
              keyName = fw::FromWidget(name->text());
              shownValue = fw::FromWidget(edit->text());
              valueHadFocus = dialog->focusWidget() == edit; // whether or not it is active yet
              if (!value.isNull()) {
                  edit->selectAll();
                  QTest::keyClicks(edit, fw::ToWidget(value));
              }
              if (whileOpen)
                  whileOpen();
              dialog->findChild<QPushButton*>(ok ? IDOK : IDCANCEL)->click();
              handedKey = dialog->m_strKeyName;
              handedValue = dialog->m_strNewValue;
          }) {}

    std::function<void()> whileOpen;
    int opened = 0;
    QByteArray keyName;
    QByteArray shownValue;
    bool valueHadFocus = false;
    // What the dialog hands back to the window as it closes.
    QByteArray handedKey;
    QByteArray handedValue;

private:
    DialogAnswer answer_;
};

// Chooses an item of the pop-up menu when it opens, with the right mouse button, after running
// `whileOpen`; notes what the menu showed and where.
class MenuChoice {
public:
    explicit MenuChoice(QString item)
        : answer_([this, item = std::move(item)](QMenu& menu) {
              ++shown;
              title = menu.title();
              at = menu.pos();
              QAction* chosen = nullptr;
              for (QAction* action : menu.actions()) {
                  items << action->text();
                  if (action->text() == item)
                      chosen = action;
              }
              if (whileOpen)
                  whileOpen();
              QTest::mouseClick(&menu, Qt::RightButton, {}, menu.actionGeometry(chosen).center());
          }) {}

    std::function<void()> whileOpen;
    int shown = 0;
    QString title;
    QStringList items;
    QPoint at;

private:
    MenuAnswer answer_;
};

ts::Player P(const std::string& name, int score, int userid = 0) {
    ts::Player player;
    player.name = name;
    player.score = score;
    player.ping = 100 - score;
    player.userid = userid;
    return player;
}

ts::Config Server(ts::Game game, std::vector<std::pair<std::string, std::string>> keys,
                  std::vector<ts::Player> players = {}) {
    ts::Config config;
    config.game = game;
    config.rconPassword = "secret";
    config.keys = std::move(keys);
    config.players = std::move(players);
    return config;
}

std::string Rcon(const std::string& command) {
    return "\xff\xff\xff\xffrcon secret " + command + '\0';
}

// Opens the window on the server and shows its keys and players.
void OpenAndRefresh(WindowFixture& window, ts::TestServer& server, ts::Game game,
                    const QByteArray& password = "secret") {
    window.Open({"127.0.0.1:" + QByteArray::number(server.port()) + ":" + kTypeCodes[int(game)] +
                 ":" + password});
    window.Click(IDC_GET_STATS);
    server.clearRequests();
}

// The first shown row whose cell in `column` shows `text`; -1: none.
int RowOf(const WindowFixture& window, const char* list, int column, const QByteArray& text) {
    return static_cast<int>(window.Column(list, column).indexOf(text));
}

// Each waits until what the click started has ended; the kick arrives after the menu has gone.
// Row -1: off the rows.
void RightClick(const WindowFixture& window, const char* list, int row) {
    window.RightClickRow(list, row);
    window.WaitIdle();
}

void DoubleClick(const WindowFixture& window, const char* list, int row) {
    window.DoubleClickRow(list, row);
    window.WaitIdle();
}

// Where a click on the shown row lands, on the screen, once the list shows the row.
QPoint ScreenPointOf(ReportView* list, int row) {
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    return list->viewport()->mapToGlobal(list->visualRect(index).center());
}

} // namespace

class KeyEditKickTest : public QObject {
    Q_OBJECT
private slots:
    void rightAndDoubleClickEditTheSameKey_data();
    void rightAndDoubleClickEditTheSameKey();
    void keyCommandsByKeyAndType_data();
    void keyCommandsByKeyAndType();
    void valueWithBlanksWhereTheGameDropsQuotes_data();
    void valueWithBlanksWhereTheGameDropsQuotes();
    void protectedAndEmptyKeysOpenNoDialog_data();
    void protectedAndEmptyKeysOpenNoDialog();
    void clicksOffTheRowsDoNothing();
    void closingTheDialog_data();
    void closingTheDialog();
    void kickHitsTheRightClickedPlayer_data();
    void kickHitsTheRightClickedPlayer();
    void kickOfAPlayerWhoLeftIsToldAndSent_data();
    void kickOfAPlayerWhoLeftIsToldAndSent();
    void keyboardReachesTheKeyDialogAndThePlayerMenu_data();
    void keyboardReachesTheKeyDialogAndThePlayerMenu();
    void nothingOpensWhileAnExchangeRuns();
    void aKeyEditKeepsWhatTheListShowed_data();
    void aKeyEditKeepsWhatTheListShowed();
    void anotherServerEmptiesTheKeyFilter();
};

void KeyEditKickTest::rightAndDoubleClickEditTheSameKey_data() {
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("right click") << false;
    QTest::newRow("double click") << true;
}

void KeyEditKickTest::rightAndDoubleClickEditTheSameKey() {
    QFETCH(bool, doubleClick);
    ts::TestServer server(Server(ts::Game::Quake3, {{"sv_hostname", "Box"}, {"timelimit", "15"}}));
    WindowFixture window;
    OpenAndRefresh(window, server, ts::Game::Quake3);
    const int row = RowOf(window, IDC_SERVER_INFOS, 0, "timelimit");
    QVERIFY(row >= 0);

    ChangeKeyAnswer answer(true, "20");
    if (doubleClick)
        DoubleClick(window, IDC_SERVER_INFOS, row);
    else
        RightClick(window, IDC_SERVER_INFOS, row);
    QCOMPARE(answer.opened, 1);
    QCOMPARE(answer.keyName, QByteArray("timelimit"));
    QCOMPARE(answer.shownValue, QByteArray("15"));
    QVERIFY(answer.valueHadFocus);
    QCOMPARE(server.requests().size(), size_t(2)); // the command, then the refresh
    QCOMPARE(server.requests()[0], Rcon("set timelimit \"20\""));
    QCOMPARE(
        window.Column(IDC_SERVER_INFOS, 1).value(RowOf(window, IDC_SERVER_INFOS, 0, "timelimit")),
        QByteArray("20"));
    QCOMPARE(window.Text(IDC_RCON_COMMAND), QByteArray("set timelimit \"20\""));
    QCOMPARE(window.CommandItems(), QList<QByteArray>{"set timelimit \"20\""});
    QVERIFY(window.boxes.shown.isEmpty());
}

void KeyEditKickTest::keyCommandsByKeyAndType_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>(
        "changedKey"); // shows the value after the refresh; none: unchecked
    for (int game = 1; game <= 4; ++game) {
        QByteArray name = QByteArray("game ") + kTypeCodes[game];
        // QuakeWorld keeps the map in "map"; "mapname" still means the map command.
        QTest::newRow(name + ", mapname")
            << game << QByteArray("mapname") << QByteArray("dm6") << QByteArray("map dm6")
            << QByteArray(game == 1 ? "map" : "mapname");
        QTest::newRow(name + ", timelimit")
            << game << QByteArray("timelimit") << QByteArray("20")
            << QByteArray(game == 1 ? "timelimit \"20\"" : "set timelimit \"20\"")
            << QByteArray("timelimit");
    }
    QTest::newRow("MapName is an ordinary key")
        << 3 << QByteArray("MapName") << QByteArray("dm6") << QByteArray("set MapName \"dm6\"")
        << QByteArray("MapName");
    QTest::newRow("a quote in the value goes as typed")
        << 3 << QByteArray("g_motd") << QByteArray("say \"hi\"")
        << QByteArray("set g_motd \"say \"hi\"\"") << QByteArray();
}

void KeyEditKickTest::keyCommandsByKeyAndType() {
    QFETCH(int, game);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, changedKey);
    ts::TestServer server(
        Server(static_cast<ts::Game>(game), {{"map", "e1m1"}, {key.toStdString(), "old"}}));
    WindowFixture window;
    OpenAndRefresh(window, server, static_cast<ts::Game>(game));
    const int row = RowOf(window, IDC_SERVER_INFOS, 0, key);
    QVERIFY(row >= 0);

    ChangeKeyAnswer answer(true, value);
    RightClick(window, IDC_SERVER_INFOS, row);
    QCOMPARE(answer.opened, 1);
    // The value shows in the refresh right after the command: a DarkPlaces server is asked no
    // sooner than its flood rule allows.
    const std::string sent = WithoutChallenges(server.requests()).at(0);
    QVERIFY2(IsRcon(sent, static_cast<ts::Game>(game), command.toStdString()), Shown(sent).c_str());
    if (!changedKey.isEmpty()) {
        const int changed = RowOf(window, IDC_SERVER_INFOS, 0, changedKey);
        QVERIFY(changed >= 0);
        QCOMPARE(window.Column(IDC_SERVER_INFOS, 1).value(changed), value);
    }
}

void KeyEditKickTest::valueWithBlanksWhereTheGameDropsQuotes_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("message"); // empty: the command goes out
    const QString noBlanks = QStringLiteral(
        " servers cannot take a value with blanks over rcon: they rebuild the command from its "
        "words, without its quotes.");
    QTest::newRow("QuakeWorld, a blank") << 1 << QByteArray("My Server") << "QuakeWorld" + noBlanks;
    QTest::newRow("Quake 2, a blank") << 2 << QByteArray("My Server") << "Quake 2" + noBlanks;
    QTest::newRow("Quake 2, a tab") << 2 << QByteArray("My\tServer") << "Quake 2" + noBlanks;
    QTest::newRow("Quake 2, one word") << 2 << QByteArray("MyServer") << QString();
    QTest::newRow("Quake 3 keeps the quotes") << 3 << QByteArray("My Server") << QString();
    QTest::newRow("DarkPlaces keeps the quotes") << 4 << QByteArray("My Server") << QString();
}

// Quake 2 and QuakeWorld servers split an rcon command into words and join them again without
// quotes: `set hostname "My Server"` would reach the console as four words. The window says so
// and sends nothing.
void KeyEditKickTest::valueWithBlanksWhereTheGameDropsQuotes() {
    QFETCH(int, game);
    QFETCH(QByteArray, value);
    QFETCH(QString, message);
    ts::TestServer server(Server(static_cast<ts::Game>(game), {{"hostname", "Old"}}));
    WindowFixture window;
    OpenAndRefresh(window, server, static_cast<ts::Game>(game));
    window.SetText(IDC_RCON_COMMAND, "status");
    const int row = RowOf(window, IDC_SERVER_INFOS, 0, "hostname");
    QVERIFY(row >= 0);

    ChangeKeyAnswer answer(true, {});
    answer.whileOpen = [&] {
        // Typed as a whole: a tab would move the focus.
        auto* edit = QApplication::activeModalWidget()->findChild<QLineEdit*>(IDC_NEW_VALUE);
        QVERIFY(edit);
        edit->setText(fw::ToWidget(value));
    };
    RightClick(window, IDC_SERVER_INFOS, row);
    QCOMPARE(answer.opened, 1);
    if (message.isEmpty()) {
        QVERIFY(window.boxes.shown.isEmpty());
        const std::string sent = WithoutChallenges(server.requests()).at(0);
        const std::string command =
            (game == 1 ? "hostname \"" : "set hostname \"") + value.toStdString() + '"';
        QVERIFY2(IsRcon(sent, static_cast<ts::Game>(game), command), Shown(sent).c_str());
    } else {
        QCOMPARE(window.boxes.Texts(), QStringList{message});
        QVERIFY(server.requests().empty());
        QCOMPARE(window.Text(IDC_RCON_COMMAND), QByteArray("status"));
        QCOMPARE(window.Column(IDC_SERVER_INFOS, 1).value(row), QByteArray("Old"));
    }
}

void KeyEditKickTest::protectedAndEmptyKeysOpenNoDialog_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("the server's own key") << QByteArray("*version") << QByteArray("2.40");
    QTest::newRow("empty value") << QByteArray("g_motd") << QByteArray();
}

void KeyEditKickTest::protectedAndEmptyKeysOpenNoDialog() {
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    // Only the last pair of an info string can come out empty: a run of backslashes is one
    // separator.
    ts::TestServer server(
        Server(ts::Game::QuakeWorld, {{"*version", "2.40"}, {"maxclients", "8"}, {"g_motd", ""}}));
    WindowFixture window;
    OpenAndRefresh(window, server, ts::Game::QuakeWorld);
    const int row = RowOf(window, IDC_SERVER_INFOS, 0, key);
    QVERIFY(row >= 0);
    QCOMPARE(window.Column(IDC_SERVER_INFOS, 1).value(row), value);

    ChangeKeyAnswer answer(true, "x");
    RightClick(window, IDC_SERVER_INFOS, row);
    DoubleClick(window, IDC_SERVER_INFOS, row);
    QCOMPARE(answer.opened, 0);
    QVERIFY(server.requests().empty());
    QVERIFY(window.boxes.shown.isEmpty());
}

void KeyEditKickTest::clicksOffTheRowsDoNothing() {
    ts::TestServer server(
        Server(ts::Game::Quake3, {{"timelimit", "15"}}, {P("Alpha", 1), P("Bob", 2)}));
    WindowFixture window;
    OpenAndRefresh(window, server, ts::Game::Quake3);
    ChangeKeyAnswer dialog(true, "20");
    MenuChoice menu("Kick!");

    QCOMPARE(window.Rows(IDC_SERVER_INFOS), 1);
    QCOMPARE(window.Rows(IDC_PLAYERS), 2);
    RightClick(window, IDC_SERVER_INFOS, -1);
    DoubleClick(window, IDC_SERVER_INFOS, -1);
    RightClick(window, IDC_PLAYERS, -1);
    QCOMPARE(dialog.opened, 0);
    QCOMPARE(menu.shown, 0);
    QVERIFY(server.requests().empty());
}

void KeyEditKickTest::closingTheDialog_data() {
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("typed"); // null: the value left as shown
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("sent"); // null: nothing
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QByteArray>("commandBox");
    QTest::addColumn<QByteArray>("editValue"); // what the window holds afterwards
    QTest::newRow("Cancel") << false << QByteArray("99") << QByteArray("secret") << QByteArray()
                            << QStringList{} << QByteArray("typed") << QByteArray("15");
    QTest::newRow("OK unchanged") << true << QByteArray() << QByteArray("secret")
                                  << QByteArray("set timelimit \"15\"") << QStringList{}
                                  << QByteArray("set timelimit \"15\"") << QByteArray("15");
    // The command waits in the box for the password.
    QTest::newRow("OK without password") << true << QByteArray("20") << QByteArray() << QByteArray()
                                         << QStringList{"No rcon password!"}
                                         << QByteArray("set timelimit \"20\"") << QByteArray("20");
}

void KeyEditKickTest::closingTheDialog() {
    QFETCH(bool, ok);
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, sent);
    QFETCH(QStringList, messages);
    QFETCH(QByteArray, commandBox);
    QFETCH(QByteArray, editValue);
    ts::TestServer server(Server(ts::Game::Quake2, {{"timelimit", "15"}}));
    WindowFixture window;
    OpenAndRefresh(window, server, ts::Game::Quake2, password);
    window.SetText(IDC_RCON_COMMAND, "typed");

    ChangeKeyAnswer answer(ok, typed);
    // Every close hands the dialog's key and value back.
    RightClick(window, IDC_SERVER_INFOS, RowOf(window, IDC_SERVER_INFOS, 0, "timelimit"));
    QCOMPARE(answer.opened, 1);
    QCOMPARE(server.requests().empty(), sent.isNull());
    if (!sent.isNull())
        QCOMPARE(server.requests()[0], Rcon(sent.toStdString()));
    QCOMPARE(window.boxes.Texts(), messages);
    QCOMPARE(window.Text(IDC_RCON_COMMAND), commandBox);
    QCOMPARE(answer.handedKey, QByteArray("timelimit"));
    QCOMPARE(answer.handedValue, editValue);
}

void KeyEditKickTest::kickHitsTheRightClickedPlayer_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QList<QByteArray>>("names"); // scores 10, 20, ...; QuakeWorld ids 7, 8, ...
    QTest::addColumn<int>("sortColumn");          // clicked before the kick; -1: none
    QTest::addColumn<QByteArray>("clickedPoints");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QList<QByteArray>>("pointsLeft");
    QTest::newRow("Quake 3, a blank in the name, sorted by name")
        << 3 << QList<QByteArray>{"Carl", "Big Bob", "Alpha"} << 0 << QByteArray("20")
        << QByteArray("kick \"Big Bob\"") << QList<QByteArray>{"30", "10"};
    QTest::newRow("Quake 3, colour codes stay in the name")
        << 3 << QList<QByteArray>{"^1Red", "Blue"} << -1 << QByteArray("10")
        << QByteArray("kick \"^1Red\"") << QList<QByteArray>{"20"};
    // Nexuiz's kick takes the name as the server has it, colour codes and all, case ignored.
    QTest::newRow("DarkPlaces, colour codes and a blank stay in the name")
        << 4 << QList<QByteArray>{"^1Big ^7Bob", "[BOT]Eureka"} << 0 << QByteArray("10")
        << QByteArray("kick \"^1Big ^7Bob\"") << QList<QByteArray>{"20"};
    QTest::newRow("Quake 2, quoted name")
        << 2 << QList<QByteArray>{"Bob", "Al"} << 2 << QByteArray("10")
        << QByteArray("kick \"Bob\"") << QList<QByteArray>{"20"};
    QTest::newRow("QuakeWorld, user id, sorted by ping")
        << 1 << QList<QByteArray>{"\xc1lpha", "Bob", "Carl"} << 2 << QByteArray("10")
        << QByteArray("kick 7") << QList<QByteArray>{"30", "20"};
    // Both show as "Bob": the row carries its player, not the name it shows.
    QTest::newRow("QuakeWorld, names that clean alike")
        << 1
        << QList<QByteArray>{"B\xef"
                             "b",
                             "Bob"}
        << -1 << QByteArray("20") << QByteArray("kick 8") << QList<QByteArray>{"10"};
    QTest::newRow("QuakeWorld, equal names")
        << 1 << QList<QByteArray>{"Bob", "Bob", "Bob"} << 0 << QByteArray("20")
        << QByteArray("kick 8") << QList<QByteArray>{"10", "30"};
    // It shows as ESC "2Bob"; cleaning that again would take the second pair too and match
    // nobody. The server knows the player by the name it sent.
    QTest::newRow("Quake 3, a name cleaning changes twice") << 3
                                                            << QList<QByteArray>{"Al", "\x1b"
                                                                                       "1\x1b"
                                                                                       "2Bob"}
                                                            << -1 << QByteArray("20")
                                                            << QByteArray("kick \"\x1b"
                                                                          "1\x1b"
                                                                          "2Bob\"")
                                                            << QList<QByteArray>{"10"};
}

void KeyEditKickTest::kickHitsTheRightClickedPlayer() {
    QFETCH(int, game);
    QFETCH(QList<QByteArray>, names);
    QFETCH(int, sortColumn);
    QFETCH(QByteArray, clickedPoints);
    QFETCH(QByteArray, command);
    QFETCH(QList<QByteArray>, pointsLeft);
    std::vector<ts::Player> players;
    for (int i = 0; i < names.size(); ++i)
        players.push_back(P(names[i].toStdString(), 10 * (i + 1), 7 + i));
    ts::TestServer server(Server(static_cast<ts::Game>(game), {{"maxclients", "8"}}, players));
    WindowFixture window;
    OpenAndRefresh(window, server, static_cast<ts::Game>(game));
    if (sortColumn >= 0)
        window.ClickColumn(IDC_PLAYERS, sortColumn);
    const int row = RowOf(window, IDC_PLAYERS, 1, clickedPoints);
    QVERIFY(row >= 0);
    const QPoint point = ScreenPointOf(window.List(IDC_PLAYERS), row);

    MenuChoice menu("Kick!");
    RightClick(window, IDC_PLAYERS, row);
    QCOMPARE(menu.shown, 1);
    QCOMPARE(menu.title, QStringLiteral("Player Action"));
    QCOMPARE(menu.items.value(0), QStringLiteral("Kick!")); // the rest: PlayerActionsTest
    QCOMPARE(menu.at, point);
    std::vector<std::string> requests = WithoutChallenges(server.requests());
    QCOMPARE(requests.size(), size_t(2)); // the kick, then the refresh
    QVERIFY2(IsRcon(requests[0], static_cast<ts::Game>(game), command.toStdString()),
             Shown(requests[0]).c_str());
    QCOMPARE(window.Column(IDC_PLAYERS, 1), pointsLeft);
    QCOMPARE(window.CommandItems().value(0), command);
    QVERIFY(window.boxes.shown.isEmpty());
    // The kicked player's row has gone and no neighbour took his selection: a second click on
    // what looks selected would act on someone else.
    const QItemSelectionModel* selection = window.List(IDC_PLAYERS)->selectionModel();
    QVERIFY(selection->selectedRows().isEmpty());
    QVERIFY(!selection->currentIndex().isValid());
}

void KeyEditKickTest::kickOfAPlayerWhoLeftIsToldAndSent_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QList<QByteArray>>("stay"); // after the refresh; QuakeWorld ids 7, 8, ...
    QTest::addColumn<QByteArray>("command");     // null: the player has left
    QTest::newRow("another player stays") << 3 << QList<QByteArray>{"Alpha"} << QByteArray();
    QTest::newRow("nobody stays") << 3 << QList<QByteArray>{} << QByteArray();
    QTest::newRow("still there, another row")
        << 3 << QList<QByteArray>{"Big Bob", "Alpha"} << QByteArray("kick \"Big Bob\"");
    // Bob (8) left and another Bob took his place as 7: not the one clicked.
    QTest::newRow("QuakeWorld, the same name with another id")
        << 1 << QList<QByteArray>{"Big Bob"} << QByteArray();
    QTest::newRow("QuakeWorld, the same id")
        << 1 << QList<QByteArray>{"Alpha", "Big Bob"} << QByteArray("kick 8");
}

// The auto-update timer may refresh the list while the menu is open.
void KeyEditKickTest::kickOfAPlayerWhoLeftIsToldAndSent() {
    QFETCH(int, game);
    QFETCH(QList<QByteArray>, stay);
    QFETCH(QByteArray, command);
    ts::Config config = Server(static_cast<ts::Game>(game), {{"sv_maxclients", "8"}},
                               {P("Alpha", 10, 7), P("Big Bob", 20, 8)});
    ts::TestServer server(config);
    WindowFixture window;
    OpenAndRefresh(window, server, static_cast<ts::Game>(game));

    MenuChoice menu("Kick!");
    menu.whileOpen = [&] {
        config.players.clear();
        for (int i = 0; i < stay.size(); ++i)
            config.players.push_back(P(stay[i].toStdString(), 10, 7 + i));
        server.setConfig(config);
        QCOMPARE(Await(window.dlg->OnGetPublicStats()), 0);
        server.clearRequests();
    };
    RightClick(window, IDC_PLAYERS, RowOf(window, IDC_PLAYERS, 0, "Big Bob"));
    QCOMPARE(menu.shown, 1);
    if (command.isNull()) {
        QVERIFY(server.requests().empty());
        QCOMPARE(window.boxes.Texts(),
                 QStringList{"The player \"Big Bob\" has left the server; nobody was kicked."});
    } else {
        QCOMPARE(server.requests().at(0), Rcon(command.toStdString()));
        QVERIFY(window.boxes.shown.isEmpty());
    }
}

// How the keyboard reaches what a click reaches, on the current row of the focused list.
enum class Keys { Enter, MenuKey, ShiftF10, MenuKeyAsX11SendsIt, EnterOffTheRows };

void KeyEditKickTest::keyboardReachesTheKeyDialogAndThePlayerMenu_data() {
    QTest::addColumn<bool>("players"); // the players list, or the keys
    QTest::addColumn<int>("keys");
    QTest::addColumn<int>("opened"); // dialogs or menus
    QTest::addColumn<std::string>("sent");
    QTest::newRow("Enter on a key")
        << false << int(Keys::Enter) << 1 << Rcon("set timelimit \"30\"");
    QTest::newRow("Menu key on a key")
        << false << int(Keys::MenuKey) << 1 << Rcon("set timelimit \"30\"");
    QTest::newRow("Menu key on a player")
        << true << int(Keys::MenuKey) << 1 << Rcon("kick \"Second\"");
    QTest::newRow("Shift+F10 on a player")
        << true << int(Keys::ShiftF10) << 1 << Rcon("kick \"Second\"");
    // X11 sends a context-menu event and then the key itself, both with the key's time.
    QTest::newRow("Menu key as X11 sends it")
        << true << int(Keys::MenuKeyAsX11SendsIt) << 1 << Rcon("kick \"Second\"");
    // Nothing to act on: Enter goes to the window's default button, as in any field.
    QTest::newRow("Enter in an empty list")
        << false << int(Keys::EnterOffTheRows) << 0 << std::string();
}

void KeyEditKickTest::keyboardReachesTheKeyDialogAndThePlayerMenu() {
    QFETCH(bool, players);
    QFETCH(int, keys);
    QFETCH(int, opened);
    QFETCH(std::string, sent);
    ts::TestServer server(Server(ts::Game::Quake3, {{"sv_hostname", "Box"}, {"timelimit", "15"}},
                                 {P("First", 20), P("Second", 10)}));
    WindowFixture window;
    OpenAndRefresh(window, server, ts::Game::Quake3);
    const char* name = players ? IDC_PLAYERS : IDC_SERVER_INFOS;
    ReportView* list = window.Find<ReportView>(name);
    list->setFocus(Qt::TabFocusReason);
    if (Keys(keys) == Keys::EnterOffTheRows) {
        window.KeyModel().Clear();
        QCOMPARE(window.Rows(IDC_SERVER_INFOS), 0);
    } else {
        const int row = RowOf(window, name, 0, players ? "Second" : "timelimit");
        QVERIFY(row >= 0);
        list->setCurrentIndex(list->model()->index(row, 0));
    }
    QSignalSpy getStats(window.Find<QPushButton>(IDC_GET_STATS), &QPushButton::clicked);
    // The kick's refresh refills the list; where the row was is taken now.
    const QRect row =
        list->currentIndex().isValid() ? list->visualRect(list->currentIndex()) : QRect();
    const QPoint origin = list->viewport()->mapToGlobal(QPoint(0, 0));

    ChangeKeyAnswer dialog(true, "30");
    MenuChoice menu("Kick!");
    switch (Keys(keys)) {
    case Keys::Enter:
    case Keys::EnterOffTheRows:
        QTest::keyClick(list, Qt::Key_Return);
        break;
    case Keys::MenuKey:
        QTest::keyClick(list, Qt::Key_Menu);
        break;
    case Keys::ShiftF10:
        QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        break;
    case Keys::MenuKeyAsX11SendsIt: {
        QContextMenuEvent context(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                  list->mapToGlobal(QPoint(1, 1)));
        context.setTimestamp(4242);
        QApplication::sendEvent(list, &context);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
        key.setTimestamp(4242);
        QApplication::sendEvent(list, &key);
        break;
    }
    }
    window.WaitIdle(); // the kick arrives after the menu has gone, and then its refresh

    QCOMPARE(dialog.opened + menu.shown, opened);
    if (menu.shown > 0) { // at the current row, not wherever the mouse happens to be
        const QPoint at = menu.at - origin;
        QVERIFY2(row.contains(at),
                 qPrintable(QStringLiteral("menu at %1,%2").arg(at.x()).arg(at.y())));
    }
    if (sent.empty()) {
        QCOMPARE(getStats.size(), 1);
    } else {
        QCOMPARE(getStats.size(), 0); // the list took the key
        QVERIFY(!server.requests().empty());
        QCOMPARE(server.requests()[0], sent);
    }
}

// While an exchange runs nothing starts another: the key dialog and the player menu stay shut, and
// open again once it has ended.
void KeyEditKickTest::nothingOpensWhileAnExchangeRuns() {
    ts::TestServer server(Server(ts::Game::Quake3, {{"timelimit", "15"}}, {P("Alpha", 1)}));
    WindowFixture window;
    OpenAndRefresh(window, server, ts::Game::Quake3);
    server.setFaults(ts::silence());
    ChangeKeyAnswer dialog(false, QByteArray());
    MenuChoice menu("Kick!");

    fw::Task<int> refresh = window.dlg->OnGetPublicStats();
    QVERIFY(window.Busy());
    window.RightClickRow(IDC_SERVER_INFOS, 0);
    window.DoubleClickRow(IDC_SERVER_INFOS, 0);
    window.RightClickRow(IDC_PLAYERS, 0);
    QCoreApplication::processEvents();
    QCOMPARE(dialog.opened, 0);
    QCOMPARE(menu.shown, 0);
    QCOMPARE(Await(std::move(refresh)), -1);
    QCOMPARE(window.boxes.Texts(), QStringList{"Server did not respond."});
    for (const std::string& request : server.requests())
        QVERIFY2(request.find("rcon") == std::string::npos, Shown(request).c_str());

    // A failed refresh leaves the lists as they were; now the clicks reach them again.
    QCOMPARE(window.Rows(IDC_SERVER_INFOS), 1);
    QCOMPARE(window.Rows(IDC_PLAYERS), 1);
    server.setFaults({});
    server.clearRequests();
    RightClick(window, IDC_SERVER_INFOS, 0);
    QCOMPARE(dialog.opened, 1);
    RightClick(window, IDC_PLAYERS, 0);
    QCOMPARE(menu.shown, 1);
    QCOMPARE(server.requests().at(0), Rcon("kick \"Alpha\""));
}

void KeyEditKickTest::aKeyEditKeepsWhatTheListShowed_data() {
    QTest::addColumn<bool>("variables"); // the list showed the console variables
    QTest::addColumn<QByteArray>("heading");
    QTest::newRow("keys") << false << QByteArray("Server Infos (1 of 3):");
    QTest::newRow("console variables") << true << QByteArray("Console Variables (2 of 3):");
}

// The refresh after an edit shows the new value where the user was looking, under the filter.
void KeyEditKickTest::aKeyEditKeepsWhatTheListShowed() {
    QFETCH(bool, variables);
    QFETCH(QByteArray, heading);
    ts::Config config = Server(
        ts::Game::Quake3, {{"sv_hostname", "Box"}, {"timelimit", "15"}, {"bot_minplayers", "0"}});
    config.cvars = {
        {"bot_minplayers", "0", "S"}, {"bot_nochat", "1", ""}, {"timelimit", "15", "S"}};
    ts::TestServer server(config);
    WindowFixture window;
    OpenAndRefresh(window, server, ts::Game::Quake3);
    if (variables)
        window.Click(IDC_GET_CVARS);
    window.SetText(IDC_KEY_FILTER, "bot");

    ChangeKeyAnswer dialog(true, "3");
    DoubleClick(window, IDC_SERVER_INFOS, RowOf(window, IDC_SERVER_INFOS, 0, "bot_minplayers"));
    QCOMPARE(dialog.opened, 1);
    QCOMPARE(window.Text(IDC_SERVER_INFOS_LABEL), heading);
    const int row = RowOf(window, IDC_SERVER_INFOS, 0, "bot_minplayers");
    QVERIFY(row >= 0);
    QCOMPARE(window.Column(IDC_SERVER_INFOS, 1).value(row), QByteArray("3"));
    QVERIFY(window.boxes.shown.isEmpty());
}

// As the lists empty when the controls name another server, so does the filter over them.
void KeyEditKickTest::anotherServerEmptiesTheKeyFilter() {
    ts::TestServer server(Server(ts::Game::Quake3, {{"sv_hostname", "Box"}, {"timelimit", "15"}}));
    WindowFixture window;
    OpenAndRefresh(window, server, ts::Game::Quake3);
    window.SetText(IDC_KEY_FILTER, "time");
    QCOMPARE(window.Rows(IDC_SERVER_INFOS), 1);
    window.Type(IDC_SERVER_ADDRESS, "127.0.0.2");
    QCOMPARE(window.Rows(IDC_SERVER_INFOS), 0);
    QCOMPARE(window.Text(IDC_KEY_FILTER), QByteArray());
}

QTEST_MAIN(KeyEditKickTest)
#include "KeyEditKickTest.moc"
