// SPDX-License-Identifier: GPL-3.0-or-later
// The history graph: the Servers tab draws a week of a test server's rounds for its current row
// (its points, the hour it was down, its map change, its uptime and the sentence a screen reader
// is given), reads again when the span changes, and says so when a server has no history.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numeric>

#include <QAbstractAxis>
#include <QAbstractItemView>
#include <QAction>
#include <QChart>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineSeries>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "HistoryWeek.h"
#include "WindowFixture.h"
#include "graphs/GraphNames.h"
#include "graphs/HistoryGraph.h"
#include "history/HistoryReader.h"
#include "history/HistoryRecorder.h"
#include "kestrun/StatusSweep.h"
#include "kestrun/core/HistoryQueries.h"
#include "kestrun/core/HistoryStore.h"
#include "kestrun/core/ServerSummary.h"
#include "kestrun/testserver/TestServer.h"
#include "models/WatchedStatus.h"
#include "resources/resource.h"
#include "session/ServerWatcher.h"

namespace core = kestrun::core;

namespace {

constexpr int kDrawLimitMs = 10000;

QString Clock(std::int64_t at) {
    return QDateTime::fromSecsSinceEpoch(at).toString(QStringLiteral("HH:mm"));
}

// The screen reader's sentence the week makes: its first evening, its most players, the silent
// hour; each round stands for the ten minutes to the next.
QString WeekSentence(const HistoryWeek& week) {
    std::size_t first = 0;
    while (week.rounds[first].players != HistoryWeek::kEveningPlayers)
        ++first;
    std::size_t last = first;
    while (last + 1 < week.rounds.size() &&
           week.rounds[last + 1].players == HistoryWeek::kEveningPlayers)
        ++last;
    return QStringLiteral("Busiest %1 to %2, %3 players at most, down %4 minutes.")
        .arg(Clock(week.rounds[first].at), Clock(week.rounds[last].at + HistoryWeek::kEvery))
        .arg(HistoryWeek::kEveningPlayers)
        .arg(HistoryWeek::kSilentRounds * HistoryWeek::kEvery / 60);
}

int RoundsDrawn(const core::GraphShape& shape) {
    return std::accumulate(shape.points.begin(), shape.points.end(), 0,
                           [](int n, const core::SeriesPoint& p) { return n + p.rounds; });
}

QLineSeries* SeriesNamed(QChart* chart, const QString& name) {
    for (QAbstractSeries* series : chart->series())
        if (series->name() == name)
            return qobject_cast<QLineSeries*>(series);
    return nullptr;
}

// Chooses `span` from the keyboard, as the operator would, and waits for the graph drawn.
bool ChooseSpan(HistoryGraph* graph, int span) {
    auto* chooser = graph->findChild<QComboBox*>(QLatin1String(graphs::kGraphSpan));
    QSignalSpy drawn(graph, &HistoryGraph::Drawn);
    chooser->setFocus();
    for (int steps = chooser->currentIndex(); steps < span; ++steps)
        QTest::keyClick(chooser, Qt::Key_Down);
    for (int steps = chooser->currentIndex(); steps > span; --steps)
        QTest::keyClick(chooser, Qt::Key_Up);
    return chooser->currentIndex() == span && drawn.wait(kDrawLimitMs);
}

QString LabelText(const HistoryGraph* graph, const char* name) {
    return graph->findChild<QLabel*>(QLatin1String(name))->text();
}

} // namespace

class HistoryGraphTest : public QObject {
    Q_OBJECT
private slots:
    void theServersTabDrawsTheWeekOfItsCurrentRow();
    void historyGraphShowsTheMainViewsServerBesideTheWindow();
    void roundsReadTheGraphAgainAtMostEveryTenSeconds();
    void coloursFollowThePalette();
    void aServerWithoutHistorySaysSo_data();
    void aServerWithoutHistorySaysSo();
    void humansAndBotsAreDrawnApart_data();
    void humansAndBotsAreDrawnApart();
};

void HistoryGraphTest::theServersTabDrawsTheWeekOfItsCurrentRow() {
    WindowFixture window;
    const std::filesystem::path file =
        window.dir.filePath(QStringLiteral("data/kestrun/history.sqlite")).toStdString();
    std::string error;
    const HistoryWeek week = MakeHistoryWeek(QDateTime::currentSecsSinceEpoch(), file, &error);
    QCOMPARE(error, std::string());
    window.settings.watch.servers = {{week.entry, {}, {}, {}}};
    window.settings.watch.interval = 3600; // one round of the window's own
    window.Open();
    auto* graph = window.Find<HistoryGraph>(graphs::kHistoryGraph);
    QVERIFY(graph);
    // Before a row is chosen: the span ending now, and what to do.
    QCOMPARE(LabelText(graph, graphs::kGraphSummary),
             QStringLiteral("Choose a server to see its history."));
    QVERIFY(graph->Shape().to > week.first);

    auto* list = window.Find<QAbstractItemView>(IDC_SERVERS_LIST);
    QSignalSpy drawn(graph, &HistoryGraph::Drawn);
    list->setCurrentIndex(list->model()->index(0, 0));
    QVERIFY(drawn.wait(kDrawLimitMs));
    QCOMPARE(graph->Server(), week.entry);
    QCOMPARE(graph->Shape().to - graph->Shape().from, core::kDay);
    QVERIFY(ChooseSpan(graph, int(HistoryGraph::Span::Week)));

    const core::GraphShape& shape = graph->Shape();
    QCOMPARE(shape.to - shape.from, 7 * core::kDay);
    // Every round of the week, and perhaps the window's own, gathered to the plot's columns.
    const int rounds = RoundsDrawn(shape);
    QVERIFY2(rounds == HistoryWeek::kRounds || rounds == HistoryWeek::kRounds + 1,
             QByteArray::number(rounds));
    QVERIFY(shape.points.size() < std::size_t(HistoryWeek::kRounds));
    QVERIFY(shape.points.size() <= std::size_t(graph->Chart()->plotArea().width()) + 1);
    QCOMPARE(shape.down.size(), std::size_t(1));
    QCOMPARE(shape.down.front().from, week.silentFrom);
    QCOMPARE(shape.down.front().to, week.silentTo + HistoryWeek::kEvery);
    QCOMPARE(shape.mapChanges.size(), std::size_t(1));
    QCOMPARE(shape.mapChanges.front().at, week.mapChangeAt);
    QCOMPARE(shape.mapChanges.front().map, week.secondMap);
    QCOMPARE(shape.playersTop, 10);

    // The chart draws the gathered points that answered, and one mark for the map change.
    QLineSeries* players = SeriesNamed(graph->Chart(), QStringLiteral("players"));
    QVERIFY(players);
    QVERIFY(!SeriesNamed(graph->Chart(), QStringLiteral("humans"))); // Quake 3 tells no bots
    const auto answered = std::count_if(shape.points.begin(), shape.points.end(),
                                        [](const core::SeriesPoint& p) { return p.upRounds > 0; });
    QCOMPARE(players->count(), int(answered));
    QVERIFY(SeriesNamed(graph->Chart(), QString::fromStdString(week.secondMap)));

    const QString sentence = WeekSentence(week);
    QCOMPARE(LabelText(graph, graphs::kGraphSummary), sentence);
    const QString uptime = QStringLiteral("Up %1 % of the last week")
                               .arg(100.0 * week.UpRounds() / HistoryWeek::kRounds, 0, 'f', 1);
    QCOMPARE(LabelText(graph, graphs::kGraphUptime), uptime);
    auto* chart = graph->findChild<QWidget*>(QLatin1String(graphs::kGraphChart));
    QVERIFY2(chart->accessibleDescription().startsWith(sentence + ' ' + uptime + '.'),
             qPrintable(chart->accessibleDescription()));
    QVERIFY(LabelText(graph, graphs::kGraphMaps).contains(QString::fromStdString(week.secondMap)));

    // The last hour: the fixture's last rounds, every one up, on the second map.
    QVERIFY(ChooseSpan(graph, int(HistoryGraph::Span::Hour)));
    QCOMPARE(graph->Shape().to - graph->Shape().from, core::kHour);
    QVERIFY(graph->Shape().down.empty());
    QVERIFY(graph->Shape().mapChanges.empty());
    QVERIFY(RoundsDrawn(graph->Shape()) >= 6);
    // The window's own round comes seconds after the fixture's last, which then stands only until
    // it: some minutes of the hour are not recorded.
    QVERIFY(
        LabelText(graph, graphs::kGraphUptime).startsWith(QStringLiteral("Up 100.0 % of the ")));

    // The month holds the week only: its uptime is of the week.
    QVERIFY(ChooseSpan(graph, int(HistoryGraph::Span::Month)));
    QCOMPARE(LabelText(graph, graphs::kGraphUptime),
             QStringLiteral("Up %1 % of the 7 days recorded in the last month")
                 .arg(100.0 * week.UpRounds() / HistoryWeek::kRounds, 0, 'f', 1));
}

// History > Graph (Ctrl+G): the server the main view names, in a window that is not modal.
void HistoryGraphTest::historyGraphShowsTheMainViewsServerBesideTheWindow() {
    WindowFixture window;
    std::string error;
    const HistoryWeek week = MakeHistoryWeek(
        QDateTime::currentSecsSinceEpoch(),
        window.dir.filePath(QStringLiteral("data/kestrun/history.sqlite")).toStdString(), &error);
    QCOMPARE(error, std::string());
    window.Open({week.entry});
    auto* action = window.dlg->findChild<QAction*>(QLatin1String(ID_HISTORY_GRAPH));
    QVERIFY(action);
    QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    action->trigger();
    auto* shown = window.dlg->findChild<QDialog*>(QLatin1String(graphs::kGraphWindow));
    QVERIFY(shown);
    QVERIFY(shown->isVisible());
    QVERIFY(!shown->isModal());
    auto* graph = shown->findChild<HistoryGraph*>();
    QCOMPARE(graph->Server(), week.entry);
    QSignalSpy drawn(graph, &HistoryGraph::Drawn);
    QVERIFY(ChooseSpan(graph, int(HistoryGraph::Span::Week)));
    QCOMPARE(LabelText(graph, graphs::kGraphSummary), WeekSentence(week));
}

// Two servers watched every 2 s: rounds of the other never read the graph again, and its own
// at most every 10 s, not at each round.
void HistoryGraphTest::roundsReadTheGraphAgainAtMostEveryTenSeconds() {
    WindowFixture window;
    std::string error;
    const HistoryWeek week = MakeHistoryWeek(
        QDateTime::currentSecsSinceEpoch(),
        window.dir.filePath(QStringLiteral("data/kestrun/history.sqlite")).toStdString(), &error);
    QCOMPARE(error, std::string());
    kestrun::testserver::TestServer other(
        kestrun::testserver::demoConfig(kestrun::testserver::Game::Quake3));
    const QByteArray otherEntry = "127.0.0.1:" + QByteArray::number(other.port()) + ":Q3";
    window.settings.watch.servers = {{week.entry, {}, {}, {}}, {otherEntry, {}, {}, {}}};
    window.settings.watch.interval = 2;
    window.Open();
    auto* graph = window.Find<HistoryGraph>(graphs::kHistoryGraph);
    auto* list = window.Find<QAbstractItemView>(IDC_SERVERS_LIST);
    QSignalSpy drawn(graph, &HistoryGraph::Drawn);
    for (int row = 0; row < list->model()->rowCount() && graph->Server() != week.entry; ++row)
        list->setCurrentIndex(list->model()->index(row, 0));
    QCOMPARE(graph->Server(), week.entry);
    QVERIFY(drawn.wait(kDrawLimitMs));
    drawn.clear();
    QSignalSpy polled(&window.Watcher(), &ServerWatcher::Polled);
    const auto roundsOf = [&](const QByteArray& entry) {
        return std::count_if(polled.begin(), polled.end(), [&](const QList<QVariant>& call) {
            return call.at(0).value<WatchedStatus>().entry == entry;
        });
    };
    QVERIFY(QTest::qWaitFor([&] { return roundsOf(week.entry) >= 3; }, 20000));
    QVERIFY(roundsOf(otherEntry) >= 2);
    QVERIFY2(drawn.size() <= 1, QByteArray::number(drawn.size()));
    // ...and it is read again within the 10 s.
    QVERIFY(drawn.size() == 1 || drawn.wait(11000));
}

// A dark palette set while the graph shows: the chart's background and labels follow it.
void HistoryGraphTest::coloursFollowThePalette() {
    HistoryReader reader;
    HistoryGraph graph(&reader);
    QPalette dark = graph.palette();
    dark.setColor(QPalette::Base, QColor(20, 20, 24));
    dark.setColor(QPalette::Text, QColor(235, 235, 235));
    graph.setPalette(dark);
    QCOMPARE(graph.Chart()->backgroundBrush().color(), QColor(20, 20, 24));
    for (QAbstractAxis* axis : graph.Chart()->axes())
        QCOMPARE(axis->labelsColor(), QColor(235, 235, 235));
}

void HistoryGraphTest::aServerWithoutHistorySaysSo_data() {
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<QString>("said");
    QTest::newRow("no file yet") << QByteArray()
                                 << QStringLiteral("No history of this server yet.");
    QTest::newRow("another server's rounds")
        << QByteArray("week") << QStringLiteral("No history of this server yet.");
    QTest::newRow("not a history file")
        << QByteArray("this is not an SQLite file, it only lies where one would be\n")
        << QStringLiteral("is damaged or is not a history file");
}

// The graph alone, on the window's reader as the Servers tab uses it.
void HistoryGraphTest::aServerWithoutHistorySaysSo() {
    QFETCH(QByteArray, file);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
    const std::filesystem::path path = dir.path().toStdString() + "/kestrun/history.sqlite";
    HistoryWeek week;
    if (file == "week") {
        std::string error;
        week = MakeHistoryWeek(QDateTime::currentSecsSinceEpoch(), path, &error);
        QCOMPARE(error, std::string());
    } else if (!file.isEmpty()) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << file.toStdString();
    }
    HistoryReader reader;
    HistoryGraph graph(&reader);
    graph.resize(700, 400);
    graph.show();
    QSignalSpy drawn(&graph, &HistoryGraph::Drawn);
    graph.SetServer("127.0.0.1:1:Q3");
    QVERIFY(drawn.wait(kDrawLimitMs));
    const QString shown = LabelText(&graph, graphs::kGraphSummary);
    QVERIFY2(shown.contains(said), qPrintable(shown));
    QCOMPARE(LabelText(&graph, graphs::kGraphUptime), QString());
    QVERIFY(graph.Shape().points.empty());
}

void HistoryGraphTest::humansAndBotsAreDrawnApart_data() {
    QTest::addColumn<QByteArray>("bots"); // the DarkPlaces server's bots key, of its 4 players
    QTest::addColumn<int>("humans");
    QTest::addColumn<QString>("said"); // %1 and %2: the first round's time and now
    QTest::newRow("one bot among four")
        << QByteArray("1") << 3
        << QStringLiteral("Busiest %1 to %2, 3 humans at most (4 players with bots), never down.");
    QTest::newRow("bots only") << QByteArray("4") << 0
                               << QStringLiteral(
                                      "No humans throughout (4 bots at most), never down.");
}

// A DarkPlaces server that tells its bots, watched three times in the last quarter hour: the
// humans are the graph's main line and its sentence's, all players a line beside.
void HistoryGraphTest::humansAndBotsAreDrawnApart() {
    QFETCH(QByteArray, bots);
    QFETCH(int, humans);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
    namespace ts = kestrun::testserver;
    ts::Config config = ts::demoConfig(ts::Game::DarkPlaces);
    for (auto& [key, value] : config.keys)
        if (key == "bots")
            value = bots.toStdString();
    ts::TestServer server(config);
    const QByteArray entry = "127.0.0.1:" + QByteArray::number(server.port()) + ":DP";
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    core::HistoryStore store;
    QCOMPARE(store.Open(core::historyFile()), std::string());
    for (const std::int64_t at : {now - 900, now - 600, now - 300}) {
        kestrun::StatusSweep sweep;
        const int index = sweep.add(server.address().c_str(), server.port(), 4); // DarkPlaces
        sweep.run();
        WatchedStatus status;
        status.entry = entry;
        status.at = QDateTime::fromSecsSinceEpoch(at);
        status.state = sweep.state(index);
        status.pingMs = sweep.ping_ms(index);
        status.summary = core::summarize(sweep, index);
        QVERIFY(status.Answered());
        QCOMPARE(store.Record(HistoryRecorder::RoundOf(status)), std::string());
    }
    store.Close();

    HistoryReader reader;
    HistoryGraph graph(&reader);
    graph.resize(700, 400);
    graph.show();
    graph.SetSpan(HistoryGraph::Span::Hour);
    QSignalSpy drawn(&graph, &HistoryGraph::Drawn);
    graph.SetServer(entry);
    QVERIFY(drawn.wait(kDrawLimitMs));
    QVERIFY(graph.Shape().humans);
    QCOMPARE(LabelText(&graph, graphs::kGraphSummary), said.arg(Clock(now - 900), Clock(now)));
    QLineSeries* main = SeriesNamed(graph.Chart(), QStringLiteral("humans"));
    QLineSeries* all = SeriesNamed(graph.Chart(), QStringLiteral("players"));
    QVERIFY(main && all);
    QVERIFY(all->isVisible());
    QCOMPARE(main->count(), 3);
    QCOMPARE(all->count(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(main->at(i).y(), qreal(humans));
        QCOMPARE(all->at(i).y(), 4.0);
    }
    QCOMPARE(graph.Shape().playersTop, 5);
}

QTEST_MAIN(HistoryGraphTest)
#include "HistoryGraphTest.moc"
