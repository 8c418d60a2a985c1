// SPDX-License-Identifier: GPL-3.0-or-later
// The models behind the window's lists, without a window: typed sorting, the filter, rows changed
// in place, the histories.
#include <QSignalSpy>
#include <QTest>

#include "kestrun/core/ColourCodes.h"
#include "models/HistoryModel.h"
#include "models/KeyFilterProxy.h"
#include "models/KeyListModel.h"
#include "models/ListRoles.h"
#include "models/PlayerListModel.h"
#include "models/RowOrderProxy.h"
#include "models/StatusView.h"
#include "models/WatchedServersModel.h"

using kestrun::core::ColourDialect;
using kestrun::core::GameType;

namespace {

const ServerIdentity kServer{"127.0.0.1", 27960, GameType::Quake3};

PlayerListModel::Row Player(const QByteArray& name, int score, int ping) {
    PlayerListModel::Row row;
    row.player.name = name;
    row.player.score = score;
    row.player.ping = ping;
    row.name = name;
    row.plainName = QByteArray::fromStdString(
        kestrun::core::withoutColourCodes(name.toStdString(), ColourDialect::Quake3));
    return row;
}

// The players' rows as the window compares them: names as they read, case ignored; numbers as
// numbers.
int Compare(const PlayerListModel& model, int column, int a, int b) {
    const PlayerListModel::Row& x = model.At(a);
    const PlayerListModel::Row& y = model.At(b);
    auto compare = [](auto p, auto q) { return (p > q) - (p < q); };
    if (column == PlayerListModel::NameColumn)
        return QString::fromLatin1(x.plainName)
            .compare(QString::fromLatin1(y.plainName), Qt::CaseInsensitive);
    if (column == PlayerListModel::PointsColumn)
        return compare(x.player.score, y.player.score);
    return compare(x.player.ping, y.player.ping);
}

QList<QByteArray> Column(const QAbstractItemModel& model, int column, int role) {
    QList<QByteArray> texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        QVariant value = model.index(row, column).data(role);
        texts << (value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                          : value.toString().toLatin1());
    }
    return texts;
}

} // namespace

class ListModelsTest : public QObject {
    Q_OBJECT
private slots:
    void playersSortByTheirTypedValues_data();
    void playersSortByTheirTypedValues();
    void aRefreshChangesRowsInPlace();
    void theOrderFollowsAChangeOfItsColumnOnly();
    void theFilterReadsKeysAndValuesWithoutCodes_data();
    void theFilterReadsKeysAndValuesWithoutCodes();
    void quakeWorldValuesReadThroughTheCharacterTable();
    void historyBringsAnEntryBackToTheTopAndKeepsItsLimit();
    void theStatusViewTogglesItsSortAndForgetsAnotherServer();
    void detailsFollowTheirPlayerAndTheirServer();
    void watchedPlayersTellHumansAndBotsApart_data();
    void watchedPlayersTellHumansAndBotsApart();
};

void ListModelsTest::playersSortByTheirTypedValues_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QList<QByteArray>>("names");
    // Points 9 above 10 as text, -2 above -10; names without their codes, case ignored; equal
    // values keep the reply's order.
    QTest::newRow("points, highest first")
        << 1 << -1 << QList<QByteArray>{"^1Zed", "bob", "alice", "Carl", "dora"};
    QTest::newRow("points, lowest first")
        << 1 << 1 << QList<QByteArray>{"dora", "alice", "Carl", "bob", "^1Zed"};
    QTest::newRow("ping, lowest first")
        << 2 << 1 << QList<QByteArray>{"Carl", "dora", "^1Zed", "bob", "alice"};
    QTest::newRow("names, A to Z")
        << 0 << 1 << QList<QByteArray>{"alice", "bob", "Carl", "dora", "^1Zed"};
    QTest::newRow("names, Z to A")
        << 0 << -1 << QList<QByteArray>{"^1Zed", "dora", "Carl", "bob", "alice"};
}

void ListModelsTest::playersSortByTheirTypedValues() {
    QFETCH(int, column);
    QFETCH(int, direction);
    QFETCH(QList<QByteArray>, names);
    PlayerListModel model;
    model.Fill(kServer, ColourDialect::Quake3,
               {Player("bob", 10, 80), Player("alice", -2, 999), Player("^1Zed", 100, 50),
                Player("Carl", -2, 5), Player("dora", -10, 9)});
    RowOrderProxy order;
    order.setSourceModel(&model);
    order.SortBy([&](int a, int b) { return Compare(model, column, a, b) * direction; }, column);
    QCOMPARE(Column(order, 0, ListRoles::ShownBytes), names);
    // What is read plain has no codes; what is drawn keeps them.
    QVERIFY(Column(order, 0, Qt::DisplayRole).contains("Zed"));
    QCOMPARE(order.index(0, 0).data(ListRoles::ColourDialect).toInt(), int(ColourDialect::Quake3));
}

// The view keeps its scroll position and selection when a refresh brings the same rows again, and
// hears only of the rows that came or went.
void ListModelsTest::aRefreshChangesRowsInPlace() {
    PlayerListModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.Fill(kServer, ColourDialect::Quake3, {Player("a", 1, 1), Player("b", 2, 2)});
    model.Fill(kServer, ColourDialect::Quake3,
               {Player("a", 3, 1), Player("b", 2, 2), Player("c", 0, 0)});
    model.Fill(kServer, ColourDialect::Quake3, {Player("a", 4, 1)});
    QCOMPARE(resets.size(), 0);
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(inserted[1][1].toInt(), 2); // only the third row came
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0][1].toInt(), 1);
    QCOMPARE(removed[0][2].toInt(), 2);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(model.At(0).player.score, 4);
    QCOMPARE(model.Source().port, kServer.port);
    model.Clear();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.Source().isEmpty());
}

// Sorted by ping, a refresh with new pings sorts again; sorted by points, new pings leave the
// order alone and only the ping cells are reported.
void ListModelsTest::theOrderFollowsAChangeOfItsColumnOnly() {
    PlayerListModel model;
    model.Fill(kServer, ColourDialect::Quake3,
               {Player("a", 3, 30), Player("b", 2, 20), Player("c", 1, 10)});
    RowOrderProxy order;
    order.setSourceModel(&model);
    order.SortBy([&](int x, int y) { return Compare(model, PlayerListModel::PingColumn, x, y); },
                 PlayerListModel::PingColumn);
    QCOMPARE(Column(order, 0, ListRoles::ShownBytes), (QList<QByteArray>{"c", "b", "a"}));
    model.Fill(kServer, ColourDialect::Quake3,
               {Player("a", 3, 5), Player("b", 2, 20), Player("c", 1, 40)});
    QCOMPARE(Column(order, 0, ListRoles::ShownBytes), (QList<QByteArray>{"a", "b", "c"}));

    order.SortBy([&](int x, int y) { return -Compare(model, PlayerListModel::PointsColumn, x, y); },
                 PlayerListModel::PointsColumn);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.Fill(kServer, ColourDialect::Quake3,
               {Player("a", 3, 50), Player("b", 2, 20), Player("c", 1, 4)});
    QCOMPARE(Column(order, 0, ListRoles::ShownBytes), (QList<QByteArray>{"a", "b", "c"}));
    QCOMPARE(Column(order, 2, Qt::DisplayRole), (QList<QByteArray>{"50", "20", "4"}));
    QCOMPARE(changed.size(), 2); // rows 0 and 2 of the ping column, apart
    for (const QList<QVariant>& signal : changed)
        QCOMPARE(signal[0].toModelIndex().column(), int(PlayerListModel::PingColumn));
}

void ListModelsTest::theFilterReadsKeysAndValuesWithoutCodes_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<QByteArray>>("keys");
    QTest::newRow("nothing typed")
        << QString() << QList<QByteArray>{"g_gametype", "sv_hostname", "sv_maxclients", "[cut]"};
    QTest::newRow("a key, any case")
        << "SV_" << QList<QByteArray>{"sv_hostname", "sv_maxclients", "[cut]"};
    QTest::newRow("a value without its codes")
        << "redarena" << QList<QByteArray>{"sv_hostname", "[cut]"};
    QTest::newRow("a code is no text") << "^1" << QList<QByteArray>{"[cut]"};
}

void ListModelsTest::theFilterReadsKeysAndValuesWithoutCodes() {
    QFETCH(QString, filter);
    QFETCH(QList<QByteArray>, keys);
    KeyListModel model;
    QSignalSpy content(&model, &KeyListModel::ContentChanged);
    model.ShowConsoleVariables(
        kServer, ColourDialect::Quake3,
        {{"g_gametype", "0"}, {"sv_hostname", "^1Red^7Arena"}, {"sv_maxclients", "12"}}, "[cut]");
    QCOMPARE(content.size(), 1);
    QCOMPARE(model.Shows(), KeyListModel::Content::ConsoleVariables);
    QCOMPARE(model.Count(), 3);
    QVERIFY(model.IsNotice(3));
    KeyFilterProxy proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterFixedString(filter);
    QCOMPARE(Column(proxy, 0, ListRoles::ShownBytes), keys);
    // The notice is the program's text: no codes are read in it.
    QCOMPARE(model.index(3, 0).data(ListRoles::ColourDialect).toInt(), int(ColourDialect::None));
}

void ListModelsTest::quakeWorldValuesReadThroughTheCharacterTable() {
    KeyListModel model;
    const ServerIdentity quakeWorld{"127.0.0.1", 27500, GameType::QuakeWorld};
    model.ShowKeys(quakeWorld, ColourDialect::None, {{"hostname", "\x92\x93 \xc7old"}});
    QCOMPARE(model.index(0, 1).data(ListRoles::ShownBytes).toByteArray(), QByteArray("01 Gold"));
    QCOMPARE(model.At(0).value, QByteArray("\x92\x93 \xc7old")); // sent back as the server has it
    QCOMPARE(model.Shows(), KeyListModel::Content::Keys);
}

void ListModelsTest::historyBringsAnEntryBackToTheTopAndKeepsItsLimit() {
    HistoryModel history(3, HistoryModel::Shows::WithoutPassword);
    const QByteArray stored[] = {"a:1:Q3:pa", "b:2:Q2:", "c:3:QW:pc", ""};
    history.Load(stored, 4);
    QCOMPARE(history.rowCount(), 3);
    QSignalSpy resets(&history, &QAbstractItemModel::modelReset);

    history.Remember("b:2:Q2", "b:2:Q2:new"); // known: moves up with its new password
    QCOMPARE(history.Entries(), (QList<QByteArray>{"b:2:Q2:new", "a:1:Q3:pa", "c:3:QW:pc"}));
    history.Remember("d:4:Q3", "d:4:Q3:pd"); // a fourth: the oldest goes
    QCOMPARE(history.Entries(), (QList<QByteArray>{"d:4:Q3:pd", "b:2:Q2:new", "a:1:Q3:pa"}));
    QCOMPARE(resets.size(), 0); // a combo box would lose its typed text on a reset

    QCOMPARE(Column(history, 0, Qt::DisplayRole),
             (QList<QByteArray>{"d:4:Q3", "b:2:Q2", "a:1:Q3"})); // never the password
    QCOMPARE(history.index(0).data(ListRoles::Entry).toByteArray(), QByteArray("d:4:Q3:pd"));

    HistoryModel commands(2, HistoryModel::Shows::Whole);
    commands.Remember("status", "status");
    commands.Remember("STATUS", "STATUS"); // case ignored: the same command again
    QCOMPARE(commands.Entries(), QList<QByteArray>{"STATUS"});
}

// The status view starts with the highest points first; a click on a column sorts by it, a second
// click turns it round; naming another server empties its lists and its label, the same one not.
void ListModelsTest::theStatusViewTogglesItsSortAndForgetsAnotherServer() {
    StatusView view;
    QCOMPARE(view.SortColumn(), int(PlayerListModel::PointsColumn));
    QCOMPARE(view.SortDirection(), -1);
    view.ShowPlayers(kServer, ColourDialect::Quake3,
                     {Player("bob", 10, 80), Player("alice", -2, 999), Player("Carl", 3, 5)});
    view.ShowKeys(kServer, ColourDialect::Quake3, {{"sv_hostname", "here"}});
    view.ShowPlayerCount(3, "16");
    QCOMPARE(view.PlayersLabel(), QStringLiteral("Players (3/16) Infos:"));
    QCOMPARE(Column(view.PlayerOrder(), 0, ListRoles::ShownBytes),
             (QList<QByteArray>{"bob", "Carl", "alice"}));

    view.SortBy(PlayerListModel::NameColumn);
    QCOMPARE(view.SortColumn(), int(PlayerListModel::NameColumn));
    QCOMPARE(view.SortDirection(), 1);
    QCOMPARE(Column(view.PlayerOrder(), 0, ListRoles::ShownBytes),
             (QList<QByteArray>{"alice", "bob", "Carl"}));
    view.SortBy(PlayerListModel::NameColumn);
    QCOMPARE(view.SortDirection(), -1);
    QCOMPARE(Column(view.PlayerOrder(), 0, ListRoles::ShownBytes),
             (QList<QByteArray>{"Carl", "bob", "alice"}));
    view.SortBy(PlayerListModel::PingColumn);
    QCOMPARE(view.SortColumn(), int(PlayerListModel::PingColumn));
    QCOMPARE(Column(view.PlayerOrder(), 0, ListRoles::ShownBytes),
             (QList<QByteArray>{"Carl", "bob", "alice"}));

    QVERIFY(!view.ForgetPlayers(kServer));
    QVERIFY(!view.ForgetKeys(kServer));
    QCOMPARE(view.Players().Count(), 3);
    const ServerIdentity other{"127.0.0.1", 27961, GameType::Quake3};
    QVERIFY(view.ForgetPlayers(other));
    QVERIFY(view.ForgetKeys(other));
    QCOMPARE(view.Players().Count(), 0);
    QCOMPARE(view.Keys().Count(), 0);
    QCOMPARE(view.PlayersLabel(), QStringLiteral("Players Infos:"));
}

// The details of one reading stay with each player's row across refreshes that move it, a row not
// in the reading says so, and a reading of another server changes nothing.
void ListModelsTest::detailsFollowTheirPlayerAndTheirServer() {
    PlayerListModel model;
    model.Fill(kServer, ColourDialect::Quake3, {Player("a", 1, 1), Player("b", 2, 2)});
    QCOMPARE(Column(model, PlayerListModel::AddressColumn, Qt::DisplayRole),
             (QList<QByteArray>{"", ""}));
    ServerIdentity other = kServer;
    other.port = 27961;
    model.SetDetails(other, {{"a", {4, "10.0.0.9:27960"}}});
    QVERIFY(!model.HasDetails());

    model.SetDetails(kServer, {{"a", {0, "10.9.8.7:27960"}}});
    model.Fill(kServer, ColourDialect::Quake3,
               {Player("b", 2, 2), Player("c", 0, 0), Player("a", 1, 1)});
    const QByteArray absent = "not in rcon status";
    QCOMPARE(Column(model, PlayerListModel::IdColumn, Qt::DisplayRole),
             (QList<QByteArray>{absent, absent, "0"}));
    QCOMPARE(Column(model, PlayerListModel::AddressColumn, Qt::DisplayRole),
             (QList<QByteArray>{absent, absent, "10.9.8.7:27960"}));
    model.Clear();
    model.Fill(kServer, ColourDialect::Quake3, {Player("a", 1, 1)});
    QVERIFY(!model.HasDetails());
    QCOMPARE(Column(model, PlayerListModel::AddressColumn, Qt::DisplayRole), QList<QByteArray>{""});
}

void ListModelsTest::watchedPlayersTellHumansAndBotsApart_data() {
    QTest::addColumn<int>("players");
    QTest::addColumn<int>("maxPlayers");
    QTest::addColumn<int>("bots"); // -1: the reply does not tell
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("sortValue");

    QTest::newRow("bots not told") << 8 << 8 << -1 << QStringLiteral("8/8") << 8;
    QTest::newRow("8 bots in 8 slots") << 8 << 8 << 8 << QStringLiteral("0/8 (8 bots)") << 0;
    QTest::newRow("humans and bots") << 8 << 8 << 6 << QStringLiteral("2/8 (6 bots)") << 2;
    QTest::newRow("one bot") << 3 << 16 << 1 << QStringLiteral("2/16 (1 bot)") << 2;
    QTest::newRow("no bots told as none") << 3 << 16 << 0 << QStringLiteral("3/16") << 3;
    QTest::newRow("no limit") << 5 << -1 << 2 << QStringLiteral("3 (2 bots)") << 3;
}

// The players cell and its order count humans, the bots after them, where the reply tells.
void ListModelsTest::watchedPlayersTellHumansAndBotsApart() {
    QFETCH(int, players);
    QFETCH(int, maxPlayers);
    QFETCH(int, bots);
    QFETCH(QString, cell);
    QFETCH(int, sortValue);

    WatchedServersModel model;
    const QByteArray entry = "127.0.0.1:26000:DP";
    model.SetServers({WatchedServer{entry, {}, {}, {}}});
    WatchedStatus status;
    status.entry = entry;
    status.state = kestrun::StatusSweep::answered;
    status.summary.type = kestrun::core::GameType::DarkPlaces;
    status.summary.players = players;
    status.summary.maxPlayers = maxPlayers;
    if (bots >= 0)
        status.summary.bots = bots;
    status.at = QDateTime::currentDateTime();
    model.Update(status, {});

    const QModelIndex index = model.index(0, WatchedServersModel::PlayersColumn);
    QCOMPARE(model.data(index, Qt::DisplayRole).toString(), cell);
    QCOMPARE(model.data(index, WatchedServersModel::SortRole).toInt(), sortValue);
}

QTEST_GUILESS_MAIN(ListModelsTest)
#include "ListModelsTest.moc"
