// SPDX-License-Identifier: GPL-3.0-or-later
// Who is who and acting on a player, against the test server: the players list's Details (each
// player's id and address from rcon status, read on demand only), and the player menu's kick with
// a reason, bans and copying.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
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

// The rcon status command each engine takes.
std::string StatusCommand(ts::Game game) {
    return game == ts::Game::DarkPlaces ? "status 1" : "status";
}

ts::Player P(const std::string& name, int score, int userid, std::string address = {}) {
    ts::Player player;
    player.name = name;
    player.score = score;
    player.ping = 50;
    player.userid = userid;
    player.address = std::move(address);
    player.bot = player.address.empty();
    return player;
}

// Angelyss at 127.0.0.1:27961 and Grunt, a bot; `extra` after them.
ts::Config Server(ts::Game game, std::vector<ts::Player> extra = {}) {
    ts::Config config;
    config.game = game;
    config.rconPassword = kTestPassword;
    config.keys = {{"sv_hostname", "Box"}, {"sv_maxclients", "8"}};
    config.players = {P("Angelyss", 20, 11, "127.0.0.1:27961"), P("Grunt", 10, 12)};
    config.players.insert(config.players.end(), extra.begin(), extra.end());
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
    void typedAnswersMakeTheCommand_data();
    void typedAnswersMakeTheCommand();
    void copyPutsNameAndAddressOnTheClipboard_data();
    void copyPutsNameAndAddressOnTheClipboard();
};

void PlayerActionsTest::detailsShowIdAndAddress_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<bool>("since2014");              // ioquake3's layout
    QTest::addColumn<QList<QByteArray>>("ids");       // Angelyss, Grunt, Zed
    QTest::addColumn<QList<QByteArray>>("addresses"); // as the engine printed them
    const QByteArray absent = "not in rcon status";
    // ioquake3 and Quake 2 give the slot, DarkPlaces its "#N" (the test server's user id); ioquake3
    // prints "bot" and DarkPlaces "botclient" for a bot.
    QTest::newRow("Quake 3") << int(ts::Game::Quake3) << false
                             << QList<QByteArray>{"0", "1", absent}
                             << QList<QByteArray>{"127.0.0.1:27961", "bot", absent};
    // OpenArena 0.8.8 resets the colour in front of each address: "^7bot".
    QTest::newRow("ioquake3 since 2014")
        << int(ts::Game::Quake3) << true << QList<QByteArray>{"0", "1", absent}
        << QList<QByteArray>{"127.0.0.1:27961", "bot", absent};
    QTest::newRow("DarkPlaces") << int(ts::Game::DarkPlaces) << false
                                << QList<QByteArray>{"11", "12", absent}
                                << QList<QByteArray>{"127.0.0.1:27961", "botclient", absent};
    // mvdsv names the user id and prints the address without its port.
    QTest::newRow("QuakeWorld") << int(ts::Game::QuakeWorld) << false
                                << QList<QByteArray>{"11", "12", absent}
                                << QList<QByteArray>{"127.0.0.1", "127.0.0.1", absent};
    QTest::newRow("Quake 2") << int(ts::Game::Quake2) << false
                             << QList<QByteArray>{"0", "1", absent}
                             << QList<QByteArray>{"127.0.0.1:27961", "127.0.0.1:27962", absent};
}

// Zed left after the refresh that listed him, before rcon status was read: his row says so.
void PlayerActionsTest::detailsShowIdAndAddress() {
    QFETCH(int, game);
    QFETCH(bool, since2014);
    QFETCH(QList<QByteArray>, ids);
    QFETCH(QList<QByteArray>, addresses);
    ts::Config config = Server(ts::Game(game), {P("Zed", 5, 13, "127.0.0.1:27963")});
    if (since2014)
        config.quake3Status = ts::Quake3Status::Since2014;
    if (ts::Game(game) == ts::Game::Quake2 || ts::Game(game) == ts::Game::QuakeWorld)
        config.players[1] = P("Grunt", 10, 12, "127.0.0.1:27962"); // no bots there
    ts::TestServer server(config);
    WindowFixture window;
    OpenAndRefresh(window, server, ts::Game(game));
    config.players.pop_back();
    server.setConfig(config);
    ReportView* list = window.List(IDC_PLAYERS);
    QVERIFY(list->isColumnHidden(PlayerListModel::IdColumn));
    QVERIFY(list->isColumnHidden(PlayerListModel::AddressColumn));

    window.Check(IDC_PLAYER_DETAILS, true);
    window.WaitIdle();
    QVERIFY(!list->isColumnHidden(PlayerListModel::IdColumn));
    QVERIFY(!list->isColumnHidden(PlayerListModel::AddressColumn));
    // In sight, without scrolling sideways.
    const int addressAt = list->header()->sectionViewportPosition(PlayerListModel::AddressColumn);
    QVERIFY2(
        addressAt + 40 < list->viewport()->width(),
        qPrintable(QStringLiteral("at %1 of %2").arg(addressAt).arg(list->viewport()->width())));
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
    QCOMPARE(SentCount(server, game, "status"), 1);

    for (int tick = 0; tick < 3; ++tick)
        Await(window.dlg->OnTimer(AUTO_UPDATE_TIMER));
    window.WaitIdle();
    QCOMPARE(SentCount(server, game, "status"), 1);

    window.Click(IDC_GET_STATS);
    window.WaitIdle();
    QCOMPARE(SentCount(server, game, "status"), 2);

    window.Check(IDC_PLAYER_DETAILS, false);
    window.Click(IDC_GET_STATS);
    window.WaitIdle();
    QCOMPARE(SentCount(server, game, "status"), 2);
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
        QTest::newRow("QuakeWorld, 10 minutes" + answer)
            << int(ts::Game::QuakeWorld) << QStringLiteral("10 Minutes") << yes
            << QByteArray("Ban Angelyss (127.0.0.1) on 127.0.0.1:PORT for 10 minutes?\n\n"
                          "Command: addip 127.0.0.1 ban +600")
            << QByteArray("addip 127.0.0.1 ban +600");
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
    QCOMPARE(SentCount(server, ts::Game(game), StatusCommand(ts::Game(game))), 1);
    QCOMPARE(SentCount(server, ts::Game(game), command.toStdString()), yes ? 1 : 0);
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
    QCOMPARE(SentCount(server, ts::Game::Quake3, "status"), 1);
    QCOMPARE(WithoutChallenges(server.requests()).size(), size_t(1));
}

void PlayerActionsTest::typedAnswersMakeTheCommand_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("sub"); // the submenu of the item; empty: none
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");      // PORT: the server's
    QTest::addColumn<QByteArray>("command"); // sent; empty: nothing
    QTest::newRow("a kick's reason")
        << "Kick with Reason..." << QString() << "camping"
        << "Kick Angelyss from 127.0.0.1:PORT?\n\nCommand: kick # 11 camping"
        << QByteArray("kick # 11 camping");
    QTest::newRow("a ban's typed duration")
        << "Other Duration..."
        << "Ban..."
        << "2h"
        << "Ban Angelyss (127.0.0.1) on 127.0.0.1:PORT for 2 hours?\n\nCommand: sv_cmd ban "
           "127.0.0.1 7200"
        << QByteArray("sv_cmd ban 127.0.0.1 7200");
    QTest::newRow("no duration")
        << "Other Duration..."
        << "Ban..."
        << "soon"
        << "\"soon\" is no duration: give a number of minutes (10m), hours (1h), days (1d), weeks "
           "(2w) or seconds."
        << QByteArray();
    // The reason cannot end the command and start another.
    QTest::newRow("a reason with a semicolon") << "Kick with Reason..." << QString() << "bye; quit"
                                               << "The text may not hold the character ';': "
                                                  "DarkPlaces servers would read it as part of "
                                                  "the command."
                                               << QByteArray();
}

// On DarkPlaces, which takes both: what the operator types goes into the question and the command.
void PlayerActionsTest::typedAnswersMakeTheCommand() {
    QFETCH(QString, item);
    QFETCH(QString, sub);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QByteArray, command);
    const ts::Game game = ts::Game::DarkPlaces;
    ts::TestServer server(Server(game));
    WindowFixture window;
    OpenAndRefresh(window, server, game);
    window.boxes.answer = item.startsWith("Kick") ? QStringLiteral("Kick") : QStringLiteral("Ban");
    DialogAnswer dialog([&](QDialog& open) {
        auto* input = qobject_cast<QInputDialog*>(&open);
        QVERIFY(input);
        input->setTextValue(typed);
        input->accept();
    });
    PlayerMenuChoice menu(item, sub);
    window.RightClickRow(IDC_PLAYERS, RowOf(window, "Angelyss"));
    window.WaitIdle();
    QCOMPARE(dialog.opened, 1);
    QCOMPARE(window.boxes.Texts(),
             QStringList{shown.replace("PORT", QString::number(server.port()))});
    int commands = 0;
    for (const std::string& request : WithoutChallenges(server.requests()))
        commands += IsRcon(request, game, StatusCommand(game)) ? 0 : 1;
    if (command.isEmpty()) {
        QCOMPARE(commands, 0);
    } else {
        QCOMPARE(SentCount(server, game, command.toStdString()), 1);
        QCOMPARE(window.CommandItems().value(0), command);
    }
}

void PlayerActionsTest::copyPutsNameAndAddressOnTheClipboard_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("copied");
    QTest::addColumn<int>("statusReads");
    QTest::newRow("Quake 3, address") << int(ts::Game::Quake3) << "Copy Address"
                                      << "127.0.0.1:27961" << 1;
    QTest::newRow("DarkPlaces, address") << int(ts::Game::DarkPlaces) << "Copy Address"
                                         << "127.0.0.1:27961" << 1;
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
    QCOMPARE(SentCount(server, ts::Game(game), StatusCommand(ts::Game(game))), statusReads);
    QVERIFY(window.boxes.shown.isEmpty());
}

QTEST_MAIN(PlayerActionsTest)
#include "PlayerActionsTest.moc"
