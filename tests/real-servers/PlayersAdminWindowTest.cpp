// SPDX-License-Identifier: GPL-3.0-or-later
// Who is who and acting on a player in the window, against real OpenArena (ioquake3) and Nexuiz
// (DarkPlaces) servers with bots: the players' ids and addresses as each engine prints them, a
// bot's ban refused for want of an address, and an address banned and unbanned with the core's
// commands as the engine takes them.
#include <iostream>
#include <memory>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>

#include "ModalAnswers.h"
#include "RealServer.h"
#include "WindowFixture.h"
#include "kestrun/core/Administration.h"
#include "models/PlayerListModel.h"
#include "resources/resource.h"
#include "views/ReportView.h"

using namespace kestrun::realservers;
namespace core = kestrun::core;

namespace {

const char* TypeCode(Game game) {
    return game == Game::OpenArena ? "Q3" : "DP";
}

core::GameType TypeOf(Game game) {
    return game == Game::OpenArena ? core::GameType::Quake3 : core::GameType::DarkPlaces;
}

void Open(WindowFixture& window, const RealServer& server) {
    window.Open({"127.0.0.1:" + QByteArray::number(server.port()) + ":" + TypeCode(server.game()) +
                 ":" + kRconPassword},
                {}, 15, 2);
}

// A click that costs `requests` of the server's rate limit.
void Click(WindowFixture& window, RealServer& server, const char* button, int requests) {
    server.Pace(requests);
    window.Click(button);
    server.ClickEnded();
}

void Send(WindowFixture& window, RealServer& server, const QByteArray& command) {
    window.SetText(IDC_RCON_COMMAND, command);
    Click(window, server, IDC_SEND, 2); // the command, then the refresh
}

void RightClick(WindowFixture& window, RealServer& server, ReportView* list, int row) {
    server.Pace(2);
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    QWidget* viewport = list->viewport();
    const QPoint point = list->visualRect(index).center();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
    QCoreApplication::sendEvent(viewport, &menu);
    window.WaitIdle();
    server.ClickEnded();
}

} // namespace

class PlayersAdminWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void detailsShowTheBotsAsTheEnginePrintsThem_data();
    void detailsShowTheBotsAsTheEnginePrintsThem();
    void aBotsBanIsRefusedForWantOfAnAddress();
    void anAddressBannedAndUnbannedAsTheEngineTakesIt();

private:
    RealServer& Server(Game game) { return game == Game::OpenArena ? *openArena_ : *darkPlaces_; }
    std::unique_ptr<RealServer> openArena_;
    std::unique_ptr<RealServer> darkPlaces_;
};

void PlayersAdminWindowTest::initTestCase() {
    openArena_ = std::make_unique<RealServer>(Game::OpenArena);
    darkPlaces_ = std::make_unique<RealServer>(Game::DarkPlaces);
    darkPlaces_->WaitUntilReady();
    openArena_->WaitUntilReady();
    QVERIFY2(openArena_->Ready(), openArena_->Problem().c_str());
    QVERIFY2(darkPlaces_->Ready(), darkPlaces_->Problem().c_str());
}

void PlayersAdminWindowTest::cleanupTestCase() {
    openArena_.reset();
    darkPlaces_.reset();
}

void PlayersAdminWindowTest::detailsShowTheBotsAsTheEnginePrintsThem_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QByteArray>("address"); // of every bot
    QTest::addColumn<int>("bots");
    QTest::newRow("OpenArena") << int(Game::OpenArena) << QByteArray("bot")
                               << int(openarena::kBots.size());
    QTest::newRow("Nexuiz") << int(Game::DarkPlaces) << QByteArray("botclient")
                            << darkplaces::kBots;
}

void PlayersAdminWindowTest::detailsShowTheBotsAsTheEnginePrintsThem() {
    QFETCH(int, game);
    QFETCH(QByteArray, address);
    QFETCH(int, bots);
    RealServer& server = Server(Game(game));
    WindowFixture window;
    Open(window, server);
    Click(window, server, IDC_GET_STATS, 1);
    QCOMPARE(window.Rows(IDC_PLAYERS), bots);

    server.Pace(1);
    window.Check(IDC_PLAYER_DETAILS, true);
    window.WaitIdle();
    server.ClickEnded();
    const QList<QByteArray> ids = window.Column(IDC_PLAYERS, PlayerListModel::IdColumn);
    std::cout << Name(Game(game)) << "'s ids:";
    for (const QByteArray& id : ids)
        std::cout << ' ' << id.constData();
    std::cout << '\n';
    server.Pace(1);
    for (const std::string& datagram :
         server.Exchange("rcon " + std::string(kRconPassword) + " " +
                         core::playerStatusCommand(TypeOf(Game(game))).command))
        std::cout << datagram.substr(4);
    QCOMPARE(window.Column(IDC_PLAYERS, PlayerListModel::AddressColumn),
             QList<QByteArray>(bots, address));
    // Each bot his own slot.
    for (const QByteArray& id : ids) {
        bool number = false;
        id.toInt(&number);
        QVERIFY2(number, id.constData());
        QCOMPARE(ids.count(id), 1);
    }
    QCOMPARE(window.boxes.Texts(), QStringList());
}

// The bots are all the players there are: a ban from the menu reads rcon status, finds no address
// and sends nothing more.
void PlayersAdminWindowTest::aBotsBanIsRefusedForWantOfAnAddress() {
    RealServer& server = Server(Game::OpenArena);
    WindowFixture window;
    Open(window, server);
    Click(window, server, IDC_GET_STATS, 1);
    ReportView* players = window.List(IDC_PLAYERS);
    const QByteArray bot = window.Column(IDC_PLAYERS, PlayerListModel::NameColumn).value(0);
    window.boxes.answer = QStringLiteral("Ban");
    MenuAnswer menu([](QMenu& open) {
        for (QAction* action : open.actions())
            if (action->menu() && action->text() == QStringLiteral("Ban...")) {
                open.setActiveAction(action);
                QTest::keyClick(&open, Qt::Key_Right);
                QTRY_VERIFY(action->menu()->isVisible());
                QMenu* durations = action->menu();
                QAction* permanent = durations->actions().value(0);
                QTest::mouseClick(durations, Qt::LeftButton, {},
                                  durations->actionGeometry(permanent).center());
            }
    });
    RightClick(window, server, players, 0);
    QCOMPARE(menu.opened, 1);
    QCOMPARE(window.boxes.Texts(),
             QStringList{"The player \"" + QString::fromLatin1(bot) +
                         "\" has no address to ban (rcon status says \"bot\")."});
    QVERIFY(window.CommandItems().isEmpty());
}

// No real client can join, so the address is a typed one: the core's ban goes in through the
// console, the engine's list shows it, and the core's removal takes it out again.
void PlayersAdminWindowTest::anAddressBannedAndUnbannedAsTheEngineTakesIt() {
    RealServer& server = Server(Game::OpenArena);
    const core::GameType type = TypeOf(Game::OpenArena);
    const core::AdminCommand ban = core::banCommand("10.9.8.7", std::nullopt, type);
    const core::AdminCommand list = core::listBansCommand(type);
    const core::AdminCommand unban = core::unbanCommand("10.9.8.7", type);
    QVERIFY(ban && list && unban);
    WindowFixture window;
    Open(window, server);
    Send(window, server, QByteArray::fromStdString(ban.command));
    Send(window, server, QByteArray::fromStdString(list.command));
    const QByteArray listed = window.Text(IDC_CONSOLE);
    Send(window, server, QByteArray::fromStdString(unban.command));
    Send(window, server, QByteArray::fromStdString(list.command));
    const QByteArray after = window.Text(IDC_CONSOLE).mid(listed.size());
    std::cout << "OpenArena's console:\n" << window.Text(IDC_CONSOLE).constData();
    QVERIFY2(listed.contains("10.9.8.7"), listed.constData());
    QVERIFY2(
        !after.mid(after.lastIndexOf(QByteArray::fromStdString(list.command))).contains("10.9.8.7"),
        after.constData());
    QCOMPARE(window.boxes.Texts(), QStringList());
}

QTEST_MAIN(PlayersAdminWindowTest)
#include "PlayersAdminWindowTest.moc"
