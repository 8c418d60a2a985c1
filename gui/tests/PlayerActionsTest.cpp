// SPDX-License-Identifier: GPL-3.0-or-later
// Who is who and acting on a player, against the test server: the players list's Details (each
// player's id and address from rcon status, read on demand only), and the player menu's kick with
// a reason, bans and copying.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "ModalAnswers.h"
#include "RconRequests.h"
#include "WindowFixture.h"
#include "kestrun/testserver/TestServer.h"
#include "models/PlayerListModel.h"
#include "resources/resource.h"
#include "views/ReportView.h"

namespace ts = kestrun::testserver;

namespace {

const char* const kTypeCodes[] = {"", "QW", "Q2", "Q3", "DP"};

// Each game's rcon status of Angelyss at 127.0.0.1 and a bot, as its engine prints it.
struct StatusScript {
    ts::Game game;
    std::string command; // the rcon status command the engine takes
    std::string reply;
};

const StatusScript kStatus[] = {
    {ts::Game::Quake3, "status",
     "map: q3dm17\n"
     "cl score ping name            address                                 rate \n"
     "-- ----- ---- --------------- --------------------------------------- -----\n"
     " 0    20   50 Angelyss^7      127.0.0.1:27961                         25000\n"
     " 1    10    0 Grunt^7         bot                                     16384\n"},
    {ts::Game::Quake2, "status",
     "map              : q2dm1\n"
     "num score ping name            lastmsg address               qport \n"
     "--- ----- ---- --------------- ------- --------------------- ------\n"
     "  0    20   50 Angelyss              0 127.0.0.1:27911        1234\n"
     "  1    10    0 Grunt                 0 127.0.0.1:27912        4321\n"},
    {ts::Game::DarkPlaces, "status 1",
     "host:     Box\n"
     "version:  Nexuiz build\n"
     "protocol: 3504 (DP7)\n"
     "map:      dm1\n"
     "timing:   0.0% CPU\n"
     "players:  2 active (8 max)\n"
     "\n"
     "^2IP                                             %pl ping  time   frags  no   name\n"
     "^3127.0.0.1:26001                                  0   50  0:01:02    20  #1 ^7Angelyss\n"
     "^7botclient                                        0    0  0:01:02    10  #2 ^7Grunt\n"},
};

const StatusScript& ScriptOf(ts::Game game) {
    for (const StatusScript& script : kStatus)
        if (script.game == game)
            return script;
    QTest::qFail("no status script", __FILE__, __LINE__);
    return kStatus[0];
}

ts::Player P(const std::string& name, int score, int userid) {
    ts::Player player;
    player.name = name;
    player.score = score;
    player.ping = 50;
    player.userid = userid;
    return player;
}

// Angelyss and Grunt, and in `extra` players the status query lists but rcon status does not.
ts::Config Server(ts::Game game, std::vector<ts::Player> extra = {}) {
    ts::Config config;
    config.game = game;
    config.rconPassword = kTestPassword;
    config.keys = {{"sv_hostname", "Box"}, {"sv_maxclients", "8"}};
    config.players = {P("Angelyss", 20, 1), P("Grunt", 10, 2)};
    config.players.insert(config.players.end(), extra.begin(), extra.end());
    const StatusScript& script = ScriptOf(game);
    config.consoleReplies[script.command] = script.reply;
    return config;
}

void OpenAndRefresh(WindowFixture& window, ts::TestServer& server, ts::Game game) {
    window.Open({"127.0.0.1:" + QByteArray::number(server.port()) + ":" + kTypeCodes[int(game)] +
                 ":" + kTestPassword});
    window.Click(IDC_GET_STATS);
    server.clearRequests();
}

int RowOf(const WindowFixture& window, const QByteArray& name) {
    return static_cast<int>(window.Column(IDC_PLAYERS, PlayerListModel::NameColumn).indexOf(name));
}

// The requests that sent `command`.
int CountSent(const ts::TestServer& server, ts::Game game, const std::string& command) {
    int count = 0;
    for (const std::string& request : WithoutChallenges(server.requests()))
        count += IsRcon(request, game, command) ? 1 : 0;
    return count;
}

// Chooses `item` of the player menu, or of its submenu `sub` when given; notes what the menu (or
// the submenu) listed and which entries were disabled.
class PlayerMenuChoice {
public:
    PlayerMenuChoice(QString item, QString sub = {})
        : answer_([this, item = std::move(item), sub = std::move(sub)](QMenu& menu) {
              QMenu* in = &menu;
              if (!sub.isEmpty()) {
                  in = nullptr;
                  for (QAction* action : menu.actions())
                      if (action->text() == sub)
                          in = action->menu();
                  QVERIFY(in);
              }
              QAction* chosen = nullptr;
              for (QAction* action : in->actions()) {
                  if (action->isSeparator())
                      continue;
                  items << action->text();
                  if (!action->isEnabled())
                      disabled << action->text();
                  if (action->text() == item)
                      chosen = action;
              }
              if (chosen && chosen->isEnabled()) {
                  // As the user does: the submenu opens from its entry, then a click.
                  if (in != &menu) {
                      menu.setActiveAction(in->menuAction());
                      QTest::keyClick(&menu, Qt::Key_Right);
                      QTRY_VERIFY(in->isVisible());
                  }
                  QTest::mouseClick(in, Qt::LeftButton, {}, in->actionGeometry(chosen).center());
                  picked = chosen;
              }
          }) {}

    QStringList items;
    QStringList disabled;
    QAction* picked = nullptr;

private:
    MenuAnswer answer_;
};

} // namespace

class PlayerActionsTest : public QObject {
    Q_OBJECT
private slots:
    void detailsShowIdAndAddress_data();
    void detailsShowIdAndAddress();
    void detailsAreAskedOnTheToggleAndManualRefreshOnly();
    void detailsGoWithAnotherServer();
    void menuOffersWhatTheEngineCan_data();
    void menuOffersWhatTheEngineCan();
    void banAsksThenSendsTheEnginesCommand_data();
    void banAsksThenSendsTheEnginesCommand();
    void aBotHasNoAddressToBan();
    void copyPutsNameAndAddressOnTheClipboard_data();
    void copyPutsNameAndAddressOnTheClipboard();
};

void PlayerActionsTest::detailsShowIdAndAddress_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QList<QByteArray>>("ids");       // Angelyss, Grunt, Zed
    QTest::addColumn<QList<QByteArray>>("addresses"); // as the engine printed them
    const QByteArray absent = "not in rcon status";
    QTest::newRow("Quake 3") << int(ts::Game::Quake3) << QList<QByteArray>{"0", "1", absent}
                             << QList<QByteArray>{"127.0.0.1:27961", "bot", absent};
    QTest::newRow("Quake 2") << int(ts::Game::Quake2) << QList<QByteArray>{"0", "1", absent}
                             << QList<QByteArray>{"127.0.0.1:27911", "127.0.0.1:27912", absent};
    QTest::newRow("DarkPlaces") << int(ts::Game::DarkPlaces) << QList<QByteArray>{"1", "2", absent}
                                << QList<QByteArray>{"127.0.0.1:26001", "botclient", absent};
}

// Zed is listed by the status query but not by rcon status: his row says so.
void PlayerActionsTest::detailsShowIdAndAddress() {
    QFETCH(int, game);
    QFETCH(QList<QByteArray>, ids);
    QFETCH(QList<QByteArray>, addresses);
    ts::TestServer server(Server(ts::Game(game), {P("Zed", 5, 3)}));
    WindowFixture window;
    OpenAndRefresh(window, server, ts::Game(game));
    ReportView* list = window.List(IDC_PLAYERS);
    QVERIFY(list->isColumnHidden(PlayerListModel::IdColumn));
    QVERIFY(list->isColumnHidden(PlayerListModel::AddressColumn));

    window.Check(IDC_PLAYER_DETAILS, true);
    window.WaitIdle();
    QVERIFY(!list->isColumnHidden(PlayerListModel::IdColumn));
    QVERIFY(!list->isColumnHidden(PlayerListModel::AddressColumn));
    QList<QByteArray> shownIds;
    QList<QByteArray> shownAddresses;
    for (const QByteArray name : {"Angelyss", "Grunt", "Zed"}) {
        const int row = RowOf(window, name);
        QVERIFY(row >= 0);
        shownIds << window.Column(IDC_PLAYERS, PlayerListModel::IdColumn).value(row);
        shownAddresses << window.Column(IDC_PLAYERS, PlayerListModel::AddressColumn).value(row);
    }
    QCOMPARE(shownIds, ids);
    QCOMPARE(shownAddresses, addresses);
    QVERIFY(window.boxes.shown.isEmpty());

    window.Check(IDC_PLAYER_DETAILS, false);
    QVERIFY(list->isColumnHidden(PlayerListModel::AddressColumn));
}

// The toggle reads rcon status once; auto-update ticks never do; each manual refresh does again
// while Details is on.
void PlayerActionsTest::detailsAreAskedOnTheToggleAndManualRefreshOnly() {
    const ts::Game game = ts::Game::Quake2;
    ts::TestServer server(Server(game));
    WindowFixture window;
    OpenAndRefresh(window, server, game);
    window.Check(IDC_PLAYER_DETAILS, true);
    window.WaitIdle();
    QCOMPARE(CountSent(server, game, "status"), 1);

    for (int tick = 0; tick < 3; ++tick)
        Await(window.dlg->OnTimer(AUTO_UPDATE_TIMER));
    window.WaitIdle();
    QCOMPARE(CountSent(server, game, "status"), 1);

    window.Click(IDC_GET_STATS);
    window.WaitIdle();
    QCOMPARE(CountSent(server, game, "status"), 2);

    window.Check(IDC_PLAYER_DETAILS, false);
    window.Click(IDC_GET_STATS);
    window.WaitIdle();
    QCOMPARE(CountSent(server, game, "status"), 2);
}

void PlayerActionsTest::detailsGoWithAnotherServer() {
    const ts::Game game = ts::Game::Quake3;
    ts::TestServer server(Server(game));
    WindowFixture window;
    OpenAndRefresh(window, server, game);
    window.Check(IDC_PLAYER_DETAILS, true);
    window.WaitIdle();
    QVERIFY(window.PlayerModel().HasDetails());
    window.SetText(IDC_SERVER_ADDRESS, "127.0.0.2");
    QVERIFY(!window.PlayerModel().HasDetails());
    QCOMPARE(window.Rows(IDC_PLAYERS), 0);
}

void PlayerActionsTest::menuOffersWhatTheEngineCan_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QStringList>("disabled");  // of the menu's own entries
    QTest::addColumn<QStringList>("durations"); // the Ban submenu's entries
    const QStringList timed = {"10 Minutes", "1 Hour", "1 Day", "Other Duration..."};
    // ioquake3 and Quake 2 keep a ban until it is removed, and their kick takes no reason.
    QTest::newRow("Quake 3") << int(ts::Game::Quake3) << QStringList{"Kick with Reason..."}
                             << QStringList{"Permanent"};
    QTest::newRow("Quake 2") << int(ts::Game::Quake2) << QStringList{"Kick with Reason..."}
                             << QStringList{"Permanent"};
    // Every DarkPlaces ban lasts a number of seconds.
    QTest::newRow("DarkPlaces") << int(ts::Game::DarkPlaces) << QStringList{} << timed;
}

void PlayerActionsTest::menuOffersWhatTheEngineCan() {
    QFETCH(int, game);
    QFETCH(QStringList, disabled);
    QFETCH(QStringList, durations);
    ts::TestServer server(Server(ts::Game(game)));
    WindowFixture window;
    OpenAndRefresh(window, server, ts::Game(game));
    {
        PlayerMenuChoice menu("none");
        window.RightClickRow(IDC_PLAYERS, RowOf(window, "Angelyss"));
        window.WaitIdle();
        QCOMPARE(menu.items, (QStringList{"Kick!", "Kick with Reason...", "Ban...", "Copy Name",
                                          "Copy Address"}));
        QCOMPARE(menu.disabled, disabled);
    }
    PlayerMenuChoice ban("none", "Ban...");
    window.RightClickRow(IDC_PLAYERS, RowOf(window, "Angelyss"));
    window.WaitIdle();
    QCOMPARE(ban.items, durations);
    QVERIFY(server.requests().empty()); // opening the menu asks nothing
}

void PlayerActionsTest::banAsksThenSendsTheEnginesCommand_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QByteArray>("question"); // PORT: the server's
    QTest::addColumn<QByteArray>("command");
    for (bool yes : {true, false}) {
        const QByteArray answer = yes ? ", Yes" : ", No";
        QTest::newRow("DarkPlaces, 10 minutes" + answer)
            << int(ts::Game::DarkPlaces) << QStringLiteral("10 Minutes") << yes
            << QByteArray("Ban Angelyss (127.0.0.1) on 127.0.0.1:PORT for 10 minutes?\n\n"
                          "Command: sv_cmd ban 127.0.0.1 600")
            << QByteArray("sv_cmd ban 127.0.0.1 600");
        QTest::newRow("Quake 3, permanent" + answer)
            << int(ts::Game::Quake3) << QStringLiteral("Permanent") << yes
            << QByteArray("Ban Angelyss (127.0.0.1) on 127.0.0.1:PORT permanently?\n\n"
                          "Command: banaddr 127.0.0.1")
            << QByteArray("banaddr 127.0.0.1");
    }
}

// The ban reads the address first (Details was never switched on), asks, and sends exactly the
// engine's command after a Yes and nothing after a No.
void PlayerActionsTest::banAsksThenSendsTheEnginesCommand() {
    QFETCH(int, game);
    QFETCH(QString, duration);
    QFETCH(bool, yes);
    QFETCH(QByteArray, question);
    QFETCH(QByteArray, command);
    ts::TestServer server(Server(ts::Game(game)));
    WindowFixture window;
    OpenAndRefresh(window, server, ts::Game(game));
    window.boxes.answer = yes ? QStringLiteral("Ban") : QString();
    PlayerMenuChoice menu(duration, "Ban...");
    window.RightClickRow(IDC_PLAYERS, RowOf(window, "Angelyss"));
    window.WaitIdle();
    QVERIFY(menu.picked);
    QCOMPARE(window.boxes.Texts(), QStringList{QString::fromLatin1(question.replace(
                                       "PORT", QByteArray::number(server.port())))});
    QCOMPARE(CountSent(server, ts::Game(game), ScriptOf(ts::Game(game)).command), 1);
    QCOMPARE(CountSent(server, ts::Game(game), command.toStdString()), yes ? 1 : 0);
    if (yes)
        QCOMPARE(window.CommandItems().value(0), command);
}

void PlayerActionsTest::aBotHasNoAddressToBan() {
    ts::TestServer server(Server(ts::Game::Quake3));
    WindowFixture window;
    OpenAndRefresh(window, server, ts::Game::Quake3);
    window.boxes.answer = QStringLiteral("Ban");
    PlayerMenuChoice menu("Permanent", "Ban...");
    window.RightClickRow(IDC_PLAYERS, RowOf(window, "Grunt"));
    window.WaitIdle();
    QCOMPARE(window.boxes.Texts(),
             QStringList{"The player \"Grunt\" has no address to ban (rcon status says \"bot\")."});
    QCOMPARE(CountSent(server, ts::Game::Quake3, "status"), 1);
    QCOMPARE(WithoutChallenges(server.requests()).size(), size_t(1));
}

void PlayerActionsTest::copyPutsNameAndAddressOnTheClipboard_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("copied");
    QTest::addColumn<int>("statusReads");
    QTest::newRow("Quake 3, address") << int(ts::Game::Quake3) << "Copy Address"
                                      << "127.0.0.1:27961" << 1;
    QTest::newRow("DarkPlaces, address") << int(ts::Game::DarkPlaces) << "Copy Address"
                                         << "127.0.0.1:26001" << 1;
    QTest::newRow("Quake 3, name") << int(ts::Game::Quake3) << "Copy Name"
                                   << "Angelyss" << 0;
}

void PlayerActionsTest::copyPutsNameAndAddressOnTheClipboard() {
    QFETCH(int, game);
    QFETCH(QString, item);
    QFETCH(QString, copied);
    QFETCH(int, statusReads);
    ts::TestServer server(Server(ts::Game(game)));
    WindowFixture window;
    OpenAndRefresh(window, server, ts::Game(game));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    PlayerMenuChoice menu(item);
    window.RightClickRow(IDC_PLAYERS, RowOf(window, "Angelyss"));
    window.WaitIdle();
    QCOMPARE(QApplication::clipboard()->text(), copied);
    QCOMPARE(CountSent(server, ts::Game(game), ScriptOf(ts::Game(game)).command), statusReads);
    QVERIFY(window.boxes.shown.isEmpty());
}

QTEST_MAIN(PlayerActionsTest)
#include "PlayerActionsTest.moc"
