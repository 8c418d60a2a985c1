// SPDX-License-Identifier: GPL-3.0-or-later
// The Servers tab: every watched server at once, watched without the window waiting, opened in the
// main view, and an alert when one goes down, comes back, fills or empties.
#include <memory>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <memory>
#include <vector>

#include <QAction>
#include <QApplication>

#include "DesktopNotifier.h"
#include "ModalAnswers.h"
#include "TrayIcon.h"
#include "WindowFixture.h"
#include "kestrun/testserver/TestServer.h"
#include "models/WatchedServersModel.h"
#include "resources/resource.h"
#include "session/ServerWatcher.h"
#include "watch/WatchedServers.h"

namespace ts = kestrun::testserver;
using Column = WatchedServersModel::Column;

namespace {

constexpr int kRoundLimitMs = 10000;

QByteArray Entry(const ts::TestServer& server, const char* type) {
    return "127.0.0.1:" + QByteArray::number(server.port()) + ':' + type;
}

ts::Config Named(ts::Game game, const std::string& name) {
    ts::Config config = ts::demoConfig(game);
    for (auto& [key, value] : config.keys) {
        if (key == "hostname" || key == "sv_hostname")
            value = name;
    }
    return config;
}

// The row of a server as the list shows it, by its address column.
int ShownRow(const WindowFixture& window, const QByteArray& address) {
    const QList<QByteArray> addresses = window.Column(IDC_SERVERS_LIST, Column::AddressColumn);
    return static_cast<int>(addresses.indexOf(address));
}

QByteArray Cell(const WindowFixture& window, const QByteArray& address, Column column) {
    const int row = ShownRow(window, address);
    return row < 0 ? QByteArray("(no row)") : window.Column(IDC_SERVERS_LIST, column).value(row);
}

// Waits until every watched server's row tells the outcome of a round.
bool EveryRowAsked(const WindowFixture& window) {
    return QTest::qWaitFor(
        [&] { return !window.Column(IDC_SERVERS_LIST, Column::StateColumn).contains("asking"); },
        kRoundLimitMs);
}

} // namespace

class ServersViewTest : public QObject {
    Q_OBJECT
private slots:
    void everyGameIsWatchedAtOnceAndTellsItsState();
    void aServerThatCannotBeAskedSaysWhy_data();
    void aServerThatCannotBeAskedSaysWhy();
    void theListSortsAndFiltersByTextAndGroup();
    void watchThisServerAddsTheNamedServerOnce();
    void enterOpensTheServerInTheMainViewWithItsPassword();
    void alertsTellDownBackFullAndEmpty();
    void aServerNeverSeenUpIsNotAnsweringNotDown();
    void aRefusedServerIsSaidToRefuse();
    void editsReachTheListAndTheSettings();
    void removeAsksFirstAndLeavesNothingSelected_data();
    void removeAsksFirstAndLeavesNothingSelected();
    void ctrlOneAndCtrlTwoChooseTheTab_data();
    void ctrlOneAndCtrlTwoChooseTheTab();
    void theWatchingLineGoesWithItsServer_data();
    void theWatchingLineGoesWithItsServer();
    void renameStartsFromTheShownName_data();
    void renameStartsFromTheShownName();
    void aNotificationClickOpensItsServer_data();
    void aNotificationClickOpensItsServer();
    void theTraysQuitEndsTheProgram();
    void aChangeIsSavedSoonWithoutClosing_data();
    void aChangeIsSavedSoonWithoutClosing();
};

// One server of each game, one that nobody listens on, and one whose game is learnt: each row
// shows what its own reply says, the dead one is refused, and the summary counts them.
void ServersViewTest::everyGameIsWatchedAtOnceAndTellsItsState() {
    ts::TestServer qw(Named(ts::Game::QuakeWorld, "qw one"));
    ts::TestServer q2(Named(ts::Game::Quake2, "q2 one"));
    ts::TestServer q3(Named(ts::Game::Quake3, "^1q3 one"));
    ts::TestServer dp(Named(ts::Game::DarkPlaces, "dp one"));
    std::uint16_t closedPort = 0;
    {
        ts::TestServer gone(ts::demoConfig(ts::Game::Quake3));
        closedPort = gone.port();
    }
    WindowFixture window;
    window.settings.watch.servers = {
        {Entry(qw, "QW"), {}, {}, {}},
        {Entry(q2, "Q2"), {}, {}, {}},
        {Entry(q3, "Q3"), {}, {}, {}},
        {Entry(dp, "??"), {}, {}, {}},
        {"127.0.0.1:" + QByteArray::number(closedPort) + ":Q3", QStringLiteral("Gone"), {}, {}}};
    window.Open();
    QVERIFY(EveryRowAsked(window));

    struct Expected {
        const ts::TestServer* server;
        QByteArray name, game, map, players, state;
    };
    const std::vector<Expected> expected = {
        {&qw, "qw one", "QuakeWorld", "dm6", "4/16", "up"},
        {&q2, "q2 one", "Quake 2", "q2dm1", "3/8", "up"},
        // Drawn with its colour codes, as the main view draws names.
        {&q3, "^1q3 one", "Quake 3: Arena", "q3dm17", "4/12", "up"},
        // Its reply tells 2 bots among its 4 players.
        {&dp, "dp one", "DarkPlaces", "basement", "2/8 (2 bots)", "up"},
    };
    for (const Expected& server : expected) {
        const QByteArray address = "127.0.0.1:" + QByteArray::number(server.server->port());
        QCOMPARE(Cell(window, address, Column::NameColumn), server.name);
        QCOMPARE(Cell(window, address, Column::GameColumn), server.game);
        QCOMPARE(Cell(window, address, Column::MapColumn), server.map);
        QCOMPARE(Cell(window, address, Column::PlayersColumn), server.players);
        QCOMPARE(Cell(window, address, Column::StateColumn), server.state);
        QVERIFY(!Cell(window, address, Column::PingColumn).isEmpty());
        QVERIFY(!Cell(window, address, Column::ChangedColumn).isEmpty());
    }
    const QByteArray dead = "127.0.0.1:" + QByteArray::number(closedPort);
    QCOMPARE(Cell(window, dead, Column::NameColumn), QByteArray("Gone"));
    QCOMPARE(Cell(window, dead, Column::StateColumn), QByteArray("refused"));
    QCOMPARE(Cell(window, dead, Column::PingColumn), QByteArray());
    QCOMPARE(window.Text(IDC_SERVERS_SUMMARY), QByteArray("4 up, 1 down"));
    QCOMPARE(window.Widget(IDC_SERVERS_PANEL)->accessibleName(), QStringLiteral("Servers"));
}

void ServersViewTest::aServerThatCannotBeAskedSaysWhy_data() {
    QTest::addColumn<QByteArray>("entry"); // PORT: a listening test server's
    QTest::addColumn<QByteArray>("state");

    // In the sentence the main window's status line and kestrun-query say.
    QTest::newRow("every address of this host")
        << QByteArray("0.0.0.0:PORT:Q3") << QByteArray("not a server's address: 0.0.0.0");
    QTest::newRow("every IPv6 address of this host")
        << QByteArray("[::]:PORT:Q3") << QByteArray("not a server's address: ::");
    QTest::newRow("a name that does not resolve")
        << QByteArray("no.such.host.invalid:PORT:Q3")
        << QByteArray("cannot resolve no.such.host.invalid");
    // As a newer program, or a hand, may have written it: kept, never asked.
    QTest::newRow("a type this program does not know")
        << QByteArray("127.0.0.1:PORT:XX") << QByteArray("not a known type: XX");
}

// Beside a server that answers, so that a round is known to have gone.
void ServersViewTest::aServerThatCannotBeAskedSaysWhy() {
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, state);
    ts::TestServer target(ts::demoConfig(ts::Game::Quake3));
    ts::TestServer answering(ts::demoConfig(ts::Game::QuakeWorld));
    entry.replace("PORT", QByteArray::number(target.port()));
    WindowFixture window;
    window.settings.watch.servers = {{entry, {}, {}, {}}, {Entry(answering, "QW"), {}, {}, {}}};
    window.Open();

    QVERIFY(EveryRowAsked(window));
    const QList<QByteArray> states = window.Column(IDC_SERVERS_LIST, Column::StateColumn);
    QCOMPARE(states, (QList<QByteArray>{state, "up"}));
    QVERIFY(target.requests().empty());
}

void ServersViewTest::theListSortsAndFiltersByTextAndGroup() {
    ts::Config few = Named(ts::Game::Quake3, "few");
    few.players.resize(1);
    ts::Config many = Named(ts::Game::Quake3, "many");
    many.players = ts::generatePlayers(9);
    ts::TestServer fewServer(few);
    ts::TestServer manyServer(many);
    ts::TestServer q2(Named(ts::Game::Quake2, "middle"));
    WindowFixture window;
    window.settings.watch.servers = {{Entry(fewServer, "Q3"), {}, QStringLiteral("CTF"), {}},
                                     {Entry(manyServer, "Q3"), {}, {}, {}},
                                     {Entry(q2, "Q2"), {}, QStringLiteral("CTF"), {}}};
    window.Open();
    QVERIFY(EveryRowAsked(window));

    QCOMPARE(window.Column(IDC_SERVERS_LIST, Column::NameColumn),
             (QList<QByteArray>{"few", "many", "middle"}));
    // Players sort as numbers: 9 after 3, not before.
    auto* list = window.Find<QTreeView>(IDC_SERVERS_LIST);
    list->sortByColumn(Column::PlayersColumn, Qt::AscendingOrder);
    QCOMPARE(window.Column(IDC_SERVERS_LIST, Column::NameColumn),
             (QList<QByteArray>{"few", "middle", "many"}));

    window.Type(IDC_SERVERS_FILTER, "quake 2");
    QCOMPARE(window.Column(IDC_SERVERS_LIST, Column::NameColumn), QList<QByteArray>{"middle"});
    window.Type(IDC_SERVERS_FILTER, "");
    auto* group = window.Find<QComboBox>(IDC_SERVERS_GROUP);
    QCOMPARE(group->findText(QStringLiteral("CTF")), 2); // after "All groups" and "No group"
    group->setCurrentIndex(2);
    QCOMPARE(window.Column(IDC_SERVERS_LIST, Column::NameColumn),
             (QList<QByteArray>{"few", "middle"}));
    group->setCurrentIndex(1);
    QCOMPARE(window.Column(IDC_SERVERS_LIST, Column::NameColumn), QList<QByteArray>{"many"});
}

void ServersViewTest::watchThisServerAddsTheNamedServerOnce() {
    ts::TestServer server(Named(ts::Game::Quake3, "mine"));
    WindowFixture window;
    window.Open({Entry(server, "Q3") + ":secret"});
    window.Click(IDC_WATCH_SERVER);
    QCOMPARE(window.Rows(IDC_SERVERS_LIST), 1);
    QCOMPARE(window.Text(IDC_STATUS), "Watching " + Entry(server, "Q3") + '.');
    window.dlg->findChild<QAction*>(QLatin1String(ID_WATCH_SERVER))->trigger();
    QCOMPARE(window.Rows(IDC_SERVERS_LIST), 1);
    QCOMPARE(window.Text(IDC_STATUS), "Already watched: " + Entry(server, "Q3"));
    QVERIFY(QTest::qWaitFor(
        [&] { return window.Column(IDC_SERVERS_LIST, Column::NameColumn).value(0) == "mine"; },
        kRoundLimitMs));

    // An address without a port names no server yet.
    window.SetText(IDC_PORT, "");
    window.Click(IDC_WATCH_SERVER);
    QCOMPARE(window.Rows(IDC_SERVERS_LIST), 1);
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Name a server first: its address and port."));

    // The list goes back to the program with the window, for the settings file.
    window.dlg->close();
    QCOMPARE(window.app.GetSettings().watch.servers.size(), 1);
    QCOMPARE(window.app.GetSettings().watch.servers[0].entry, Entry(server, "Q3"));
}

// Enter on a row fills address, port, type and the password the history has for it, queries it
// and shows the main view.
void ServersViewTest::enterOpensTheServerInTheMainViewWithItsPassword() {
    ts::TestServer other(Named(ts::Game::Quake2, "other"));
    ts::TestServer wanted(Named(ts::Game::QuakeWorld, "wanted"));
    WindowFixture window;
    window.settings.watch.servers = {{Entry(wanted, "QW"), {}, {}, {}}};
    window.Open({Entry(other, "Q2") + ":otherpass", Entry(wanted, "QW") + ":qwpass"});
    QVERIFY(EveryRowAsked(window));
    window.Find<QTabWidget>(IDC_MAIN_TABS)->setCurrentIndex(1);

    auto* list = window.Find<QTreeView>(IDC_SERVERS_LIST);
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    window.WaitIdle();

    QCOMPARE(window.Find<QTabWidget>(IDC_MAIN_TABS)->currentIndex(), 0);
    QCOMPARE(window.Text(IDC_SERVER_ADDRESS), QByteArray("127.0.0.1"));
    QCOMPARE(window.Text(IDC_PORT), QByteArray::number(wanted.port()));
    QVERIFY(window.Checked(IDC_TYPE_QW));
    QCOMPARE(window.Text(IDC_RCON_PASSWORD), QByteArray("qwpass"));
    QCOMPARE(window.Rows(IDC_PLAYERS), int(wanted.config().players.size()));
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Ready."));
}

// The desktop hears the same word as the Servers tab shows: refused, not silent. A server must
// have been up to go down, so it answers first and then its port closes.
void ServersViewTest::aRefusedServerIsSaidToRefuse() {
    auto server = std::make_unique<ts::TestServer>(ts::demoConfig(ts::Game::Quake3));
    const QByteArray address = "127.0.0.1:" + QByteArray::number(server->port());
    WindowFixture window;
    window.settings.watch.servers = {{address + ":Q3", QStringLiteral("Gone"), {}, {}}};
    window.settings.watch.interval = 1;
    window.Open();
    QVERIFY(QTest::qWaitFor(
        [&] { return window.Column(IDC_SERVERS_LIST, Column::StateColumn).contains("up"); },
        kRoundLimitMs));
    QSignalSpy alerts(window.Watched(), &WatchedServers::Alerted);
    server.reset();
    QVERIFY(QTest::qWaitFor([&] { return !alerts.isEmpty(); }, 3 * kRoundLimitMs));
    QCOMPARE(alerts.front().at(0).value<kestrun::core::Alert>(), kestrun::core::Alert::WentDown);
    const QString body = alerts.front().at(2).toString();
    QVERIFY2(body.startsWith(QString::fromLatin1(address) +
                             QStringLiteral(" has refused requests since ")) &&
                 body.endsWith(QStringLiteral(": nothing listens on that port")),
             qPrintable(body));
}

void ServersViewTest::alertsTellDownBackFullAndEmpty() {
    ts::Config config = Named(ts::Game::Quake3, "flaky");
    ts::TestServer server(config);
    WindowFixture window;
    window.settings.watch.servers = {{Entry(server, "Q3"), {}, {}, {}}};
    window.settings.watch.interval = 2;
    window.Open();
    window.Watcher().SetRoundTimeout(300);
    QSignalSpy alerts(window.Watched(), &WatchedServers::Alerted);
    QVERIFY(EveryRowAsked(window));
    QCOMPARE(alerts.size(), 0); // the first round tells, it does not alert

    auto waitFor = [&](kestrun::core::Alert alert) {
        return QTest::qWaitFor(
            [&] {
                return !alerts.isEmpty() &&
                       alerts.back().at(0).value<kestrun::core::Alert>() == alert;
            },
            kRoundLimitMs);
    };
    server.setFaults(ts::silence());
    QVERIFY(waitFor(kestrun::core::Alert::WentDown));
    QCOMPARE(alerts.size(), 1);
    QCOMPARE(alerts.back().at(1).toString(), QStringLiteral("Server down: flaky"));
    QVERIFY(alerts.back().at(2).toString().startsWith(
        QStringLiteral("127.0.0.1:%1 has not answered since ").arg(server.port())));
    QVERIFY(window.Column(IDC_SERVERS_LIST, Column::StateColumn)
                .value(0)
                .startsWith("no reply since "));

    server.setFaults(ts::Faults{});
    window.Watcher().AskSoon(Entry(server, "Q3")); // no need to wait out the back-off
    QVERIFY(waitFor(kestrun::core::Alert::CameBack));
    QCOMPARE(alerts.back().at(1).toString(), QStringLiteral("Server back: flaky"));

    config.players = ts::generatePlayers(12); // the demo's limit
    server.setConfig(config);
    QVERIFY(waitFor(kestrun::core::Alert::BecameFull));
    config.players.clear();
    server.setConfig(config);
    QVERIFY(waitFor(kestrun::core::Alert::BecameEmpty));
    QCOMPARE(alerts.back().at(1).toString(), QStringLiteral("Server empty: flaky"));
}

// Silent from its first round: the list says it does not answer, and the desktop hears nothing,
// neither "down" while it stays silent nor "back" when it first answers.
void ServersViewTest::aServerNeverSeenUpIsNotAnsweringNotDown() {
    ts::TestServer server(Named(ts::Game::Quake3, "late"));
    server.setFaults(ts::silence());
    WindowFixture window;
    window.settings.watch.servers = {{Entry(server, "Q3"), {}, {}, {}}};
    window.settings.watch.interval = 2;
    window.Open();
    window.Watcher().SetRoundTimeout(300);
    QSignalSpy alerts(window.Watched(), &WatchedServers::Alerted);
    QSignalSpy polled(&window.Watcher(), &ServerWatcher::Polled);
    const QByteArray entry = Entry(server, "Q3");
    for (int round = 0; round < 3; ++round) {
        window.Watcher().AskSoon(entry);
        const qsizetype before = polled.size();
        QVERIFY(QTest::qWaitFor([&] { return polled.size() > before; }, kRoundLimitMs));
    }
    QCOMPARE(window.Column(IDC_SERVERS_LIST, Column::StateColumn).value(0),
             QByteArray("not answering"));
    QCOMPARE(alerts.size(), 0);

    server.setFaults(ts::Faults{});
    window.Watcher().AskSoon(entry);
    QVERIFY(QTest::qWaitFor(
        [&] { return window.Column(IDC_SERVERS_LIST, Column::StateColumn).value(0) == "up"; },
        kRoundLimitMs));
    QCOMPARE(alerts.size(), 0);
}

void ServersViewTest::editsReachTheListAndTheSettings() {
    ts::TestServer a(Named(ts::Game::Quake3, "a"));
    ts::TestServer b(Named(ts::Game::Quake3, "b"));
    WindowFixture window;
    window.settings.watch.servers = {{Entry(a, "Q3"), {}, {}, {}}, {Entry(b, "Q3"), {}, {}, {}}};
    window.Open({"10.0.0.1:27500:QW:pw"});
    QVERIFY(EveryRowAsked(window));
    auto* list = window.Find<QTreeView>(IDC_SERVERS_LIST);
    auto choose = [&](const QByteArray& name) {
        const int row =
            static_cast<int>(window.Column(IDC_SERVERS_LIST, Column::NameColumn).indexOf(name));
        list->setCurrentIndex(list->model()->index(row, 0));
    };

    choose("a");
    DialogAnswer rename([](QDialog& dialog) {
        static_cast<QInputDialog&>(dialog).setTextValue(QStringLiteral("  Alpha  "));
        dialog.accept();
    });
    window.Click(IDC_SERVERS_RENAME);
    choose("b");
    window.boxes.answer = QStringLiteral("Remove");
    window.Click(IDC_SERVERS_REMOVE);
    QCOMPARE(window.Column(IDC_SERVERS_LIST, Column::NameColumn), QList<QByteArray>{"Alpha"});

    window.Click(IDC_SERVERS_IMPORT_HISTORY);
    QCOMPARE(window.Rows(IDC_SERVERS_LIST), 2);
    QFile file(window.dir.filePath(QStringLiteral("servers.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("# mine\n127.0.0.1:27961:Q3\nnot a server:x\n10.0.0.1:27500:QW\n");
    file.close();
    window.Watched()->ImportFile(file.fileName());
    QCOMPARE(window.Rows(IDC_SERVERS_LIST), 3);
    QVERIFY(window.Text(IDC_STATUS).startsWith("1 added, 1 already watched; line 3: "));

    // The alerts switched off under the list go to the settings with the list.
    QVERIFY(window.Checked(IDC_ALERT_FULL));
    window.Find<QAbstractButton>(IDC_ALERT_FULL)->click();

    window.dlg->close();
    QVERIFY(!window.app.GetSettings().watch.alerts.becameFull);
    QVERIFY(window.app.GetSettings().watch.alerts.wentDown);
    QList<QByteArray> entries;
    for (const WatchedServer& server : window.app.GetSettings().watch.servers)
        entries << server.entry;
    QCOMPARE(entries,
             (QList<QByteArray>{Entry(a, "Q3"), "10.0.0.1:27500:QW", "127.0.0.1:27961:Q3"}));
    QCOMPARE(window.app.GetSettings().watch.servers[0].name, QStringLiteral("Alpha"));
}

void ServersViewTest::removeAsksFirstAndLeavesNothingSelected_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QList<QByteArray>>("left");
    QTest::newRow("removed") << QStringLiteral("Remove") << QList<QByteArray>{"a", "c"};
    QTest::newRow("cancelled") << QStringLiteral("Cancel") << QList<QByteArray>{"a", "b", "c"};
    QTest::newRow("escaped") << QString() << QList<QByteArray>{"a", "b", "c"};
}

// The row that went takes its selection with it; no neighbour is left selected for a second click.
void ServersViewTest::removeAsksFirstAndLeavesNothingSelected() {
    QFETCH(QString, answer);
    QFETCH(QList<QByteArray>, left);
    ts::TestServer a(Named(ts::Game::Quake3, "a"));
    ts::TestServer b(Named(ts::Game::Quake3, "b"));
    ts::TestServer c(Named(ts::Game::Quake3, "c"));
    WindowFixture window;
    window.settings.watch.servers = {
        {Entry(a, "Q3"), {}, {}, {}}, {Entry(b, "Q3"), {}, {}, {}}, {Entry(c, "Q3"), {}, {}, {}}};
    window.Open();
    QVERIFY(EveryRowAsked(window));
    auto* list = window.Find<QTreeView>(IDC_SERVERS_LIST);
    const int row =
        static_cast<int>(window.Column(IDC_SERVERS_LIST, Column::NameColumn).indexOf("b"));
    list->setCurrentIndex(list->model()->index(row, 0));

    window.boxes.answer = answer;
    window.Click(IDC_SERVERS_REMOVE);
    QCOMPARE(window.boxes.Texts(),
             QStringList{"Stop watching 127.0.0.1:" + QString::number(b.port()) + " (b)?"});
    QCOMPARE(window.boxes.shown.value(0).buttons, (QStringList{"Remove", "Cancel"}));
    QCOMPARE(window.Column(IDC_SERVERS_LIST, Column::NameColumn), left);
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    if (left.contains("b")) {
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected[0].data().toByteArray(), QByteArray("b"));
    } else {
        QVERIFY(selected.isEmpty());
        QVERIFY(!list->currentIndex().isValid());
        QVERIFY(!window.Enabled(IDC_SERVERS_REMOVE));
    }
}

void ServersViewTest::ctrlOneAndCtrlTwoChooseTheTab_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("Ctrl+2 from Server") << 0 << int(Qt::Key_2) << 1;
    QTest::newRow("Ctrl+1 from Servers") << 1 << int(Qt::Key_1) << 0;
    QTest::newRow("Ctrl+1 on Server") << 0 << int(Qt::Key_1) << 0;
    QTest::newRow("Ctrl+2 on Servers") << 1 << int(Qt::Key_2) << 1;
}

void ServersViewTest::ctrlOneAndCtrlTwoChooseTheTab() {
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    WindowFixture window;
    window.Open();
    auto* tabs = window.Find<QTabWidget>(IDC_MAIN_TABS);
    tabs->setCurrentIndex(from);
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.dlg;

    QTest::keyClick(focus, Qt::Key(key), Qt::ControlModifier);

    QCOMPARE(tabs->currentIndex(), to);
}

void ServersViewTest::theWatchingLineGoesWithItsServer_data() {
    QTest::addColumn<bool>("alreadyWatched");
    QTest::addColumn<QByteArray>("said");
    QTest::newRow("watching") << false << QByteArray("Watching 127.0.0.1:26001:DP.");
    QTest::newRow("already watched") << true << QByteArray("Already watched: 127.0.0.1:26001:DP");
}

// What the status line says of the server named goes when another is named, from the history or
// typed; a server named again without a word leaves "Ready.".
void ServersViewTest::theWatchingLineGoesWithItsServer() {
    QFETCH(bool, alreadyWatched);
    QFETCH(QByteArray, said);
    WindowFixture window;
    if (alreadyWatched)
        window.settings.watch.servers = {{"127.0.0.1:26001:DP", {}, {}, {}}};
    window.Open({"127.0.0.1:26001:DP", "127.0.0.1:27960:Q3"});
    window.Click(IDC_WATCH_SERVER);
    QCOMPARE(window.Text(IDC_STATUS), said);

    window.ChooseServer(1);
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Ready."));

    window.ChooseServer(0);
    window.Click(IDC_WATCH_SERVER);
    window.Type(IDC_PORT, "26002");
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Ready."));
}

void ServersViewTest::renameStartsFromTheShownName_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("offered");
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<QString>("stored");
    // The server's own name taken unchanged stays the server's, to follow its changes.
    QTest::newRow("own name kept")
        << QString() << QString() << QByteArray("own one") << QByteArray("own one") << QString();
    QTest::newRow("own name edited")
        << QString() << QStringLiteral("own one (EU)") << QByteArray("own one")
        << QByteArray("own one (EU)") << QStringLiteral("own one (EU)");
    QTest::newRow("given name") << QStringLiteral("Mine") << QString() << QByteArray("Mine")
                                << QByteArray("Mine") << QStringLiteral("Mine");
    QTest::newRow("given name emptied") << QStringLiteral("Mine") << QStringLiteral("")
                                        << QByteArray("Mine") << QByteArray("own one") << QString();
}

void ServersViewTest::renameStartsFromTheShownName() {
    QFETCH(QString, given);
    QFETCH(QString, typed); // null: accepted as offered
    QFETCH(QByteArray, offered);
    QFETCH(QByteArray, shown);
    QFETCH(QString, stored);
    ts::TestServer server(Named(ts::Game::Quake3, "own one"));
    WindowFixture window;
    window.settings.watch.servers = {{Entry(server, "Q3"), given, {}, {}}};
    window.Open();
    QVERIFY(EveryRowAsked(window));
    auto* list = window.Find<QTreeView>(IDC_SERVERS_LIST);
    list->setCurrentIndex(list->model()->index(0, 0));
    QString seen;
    DialogAnswer rename([&](QDialog& dialog) {
        auto& input = static_cast<QInputDialog&>(dialog);
        seen = input.textValue();
        if (!typed.isNull())
            input.setTextValue(typed);
        dialog.accept();
    });

    window.Click(IDC_SERVERS_RENAME);

    QCOMPARE(seen.toLatin1(), offered);
    QCOMPARE(window.Column(IDC_SERVERS_LIST, Column::NameColumn).value(0), shown);
    QCOMPARE(window.Watched()->List().Servers().value(0).name, stored);
}

void ServersViewTest::aNotificationClickOpensItsServer_data() {
    QTest::addColumn<bool>("watched");
    QTest::addColumn<int>("tab");
    QTest::newRow("watched") << true << 0;
    QTest::newRow("no longer watched") << false << 1;
}

void ServersViewTest::aNotificationClickOpensItsServer() {
    QFETCH(bool, watched);
    QFETCH(int, tab);
    ts::TestServer server(Named(ts::Game::Quake3, "clicked"));
    WindowFixture window;
    window.settings.watch.servers = {{Entry(server, "Q3"), {}, {}, {}}};
    window.Open({"10.0.0.1:27500:QW:pw"});
    if (!watched) {
        window.boxes.answer = QStringLiteral("Remove");
        window.Watched()->Remove(Entry(server, "Q3"));
    }
    window.dlg->showMinimized();

    emit window.Watched()->findChild<DesktopNotifier*>()->OpenRequested(
        "127.0.0.1:" + QString::number(server.port()));
    window.WaitIdle();

    QVERIFY(window.dlg->isVisible());
    QVERIFY(!window.dlg->isMinimized());
    QCOMPARE(window.Find<QTabWidget>(IDC_MAIN_TABS)->currentIndex(), tab);
    QCOMPARE(window.Text(IDC_PORT), watched ? QByteArray::number(server.port()) : "27500");
    QCOMPARE(window.Rows(IDC_PLAYERS), watched ? int(server.config().players.size()) : 0);
}

void ServersViewTest::theTraysQuitEndsTheProgram() {
    WindowFixture window;
    window.Open();
    QSignalSpy finished(window.dlg, &QDialog::finished);

    emit window.Watched()->findChild<TrayIcon*>()->Quit();

    QVERIFY(!window.dlg->isVisible());
    QCOMPARE(finished.size(), 1);
}

void ServersViewTest::aChangeIsSavedSoonWithoutClosing_data() {
    QTest::addColumn<QByteArray>("change");
    QTest::addColumn<QByteArray>("holds"); // what the settings file then holds; %e: the server
    QTest::addColumn<QByteArray>("lacks");
    QTest::newRow("group") << QByteArray("group") << QByteArray("0=%e;;Clan%20A") << QByteArray();
    QTest::newRow("rename") << QByteArray("rename") << QByteArray("0=%e;Alpha") << QByteArray();
    QTest::newRow("watch") << QByteArray("watch") << QByteArray("1=10.0.0.1:27500:QW\n")
                           << QByteArray();
    QTest::newRow("remove") << QByteArray("remove") << QByteArray("[servers]") << QByteArray("%e");
    QTest::newRow("servers history")
        << QByteArray("refresh") << QByteArray("0=%e\n") << QByteArray();
    QTest::newRow("commands history")
        << QByteArray("command") << QByteArray("0=sv_hostname\n") << QByteArray();
}

// A logout or a crash after a change loses none of it: the settings are written a moment after
// each change, the window still open, in one write of the whole file.
void ServersViewTest::aChangeIsSavedSoonWithoutClosing() {
    QFETCH(QByteArray, change);
    QFETCH(QByteArray, holds);
    QFETCH(QByteArray, lacks);
    ts::TestServer server(Named(ts::Game::Quake3, "a"));
    holds.replace("%e", Entry(server, "Q3"));
    lacks.replace("%e", Entry(server, "Q3"));
    WindowFixture window;
    window.settings.watch.servers = {{Entry(server, "Q3"), {}, {}, {}}};
    window.Open({"10.0.0.1:27500:QW:pw"});
    const QString path = window.app.SettingsPath();
    auto* list = window.Find<QTreeView>(IDC_SERVERS_LIST);
    list->setCurrentIndex(list->model()->index(0, 0));
    DialogAnswer answer([&](QDialog& dialog) {
        static_cast<QInputDialog&>(dialog).setTextValue(
            change == "group" ? QStringLiteral("Clan A") : QStringLiteral("Alpha"));
        dialog.accept();
    });

    if (change == "group") {
        window.Click(IDC_SERVERS_MOVE);
    } else if (change == "rename") {
        window.Click(IDC_SERVERS_RENAME);
    } else if (change == "watch") {
        window.Click(IDC_WATCH_SERVER);
    } else if (change == "remove") {
        window.boxes.answer = QStringLiteral("Remove");
        window.Watched()->Remove(Entry(server, "Q3"));
    } else if (change == "refresh") {
        window.SetText(IDC_SERVER_ADDRESS, Entry(server, "Q3"));
        window.Click(IDC_GET_STATS);
        window.WaitIdle();
    } else {
        window.Console()->Remember("sv_hostname");
    }

    QByteArray read;
    auto saved = [&] {
        QFile file(path);
        read = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return read.contains(holds) && (lacks.isEmpty() || !read.contains(lacks));
    };
    QVERIFY2(QTest::qWaitFor(saved, kSaveDelayMs + 4000), read.constData());
    QVERIFY(window.dlg->isVisible());
}

QTEST_MAIN(ServersViewTest)
#include "ServersViewTest.moc"
