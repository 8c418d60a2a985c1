// SPDX-License-Identifier: GPL-3.0-or-later
// kestrun-graph-bench: the cost of drawing a month of one server, as the Servers tab does it.
// A file holds one server watched every 10 s for 30 days, aged (a week of whole rounds, then
// 5-minute points); each run reads the month on the reader's thread, shapes it and updates the
// chart, then grabs the widget (offscreen). Prints each stage's median of 5 runs.
//   QT_QPA_PLATFORM=offscreen kestrun-graph-bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "graphs/HistoryGraph.h"
#include "history/HistoryReader.h"
#include "kestrun/core/GraphShape.h"
#include "kestrun/core/HistoryStore.h"

namespace core = kestrun::core;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 5;
constexpr char kServer[] = "127.0.0.1:27960:Q3";

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string Fill(const std::filesystem::path& file, std::int64_t now) {
    core::HistoryStore store;
    std::string error = store.Open(file);
    std::vector<core::HistoryRound> batch;
    for (std::int64_t at = now - 30 * core::kDay; error.empty() && at < now; at += 10) {
        core::HistoryRound round;
        round.server = kServer;
        round.at = at;
        round.up = at / 3600 % 97 != 0; // down now and then
        round.map = at / core::kDay % 2 ? "q3dm17" : "q3dm6";
        round.players = round.up ? int(at / 600 % 9) : 0;
        round.maxPlayers = 12;
        round.pingMs = round.up ? int(at / 3600 % 50) : -1;
        batch.push_back(round);
        if (batch.size() == 5000) {
            error = store.Record(batch);
            batch.clear();
        }
    }
    if (error.empty() && !batch.empty())
        error = store.Record(batch);
    return error.empty() ? store.Aggregate(now) : error;
}

template <typename Read>
auto Awaited(Read read) -> fw::Task<typename Read::Result> {
    co_return co_await std::move(read);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    const std::string error = Fill(core::historyFile(), now);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    HistoryReader reader;
    HistoryGraph graph(&reader);
    graph.resize(1000, 420);
    graph.SetSpan(HistoryGraph::Span::Month);
    graph.show();
    QSignalSpy drawn(&graph, &HistoryGraph::Drawn);
    graph.SetServer(kServer);
    if (!drawn.wait(30000))
        return 1;

    core::HistoryStore direct;
    if (!direct.OpenForReading(core::historyFile()).empty())
        return 1;
    std::vector<double> rows, read, shape, whole, paint;
    std::size_t points = 0, drawnPoints = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto r0 = Clock::now();
        const std::size_t kept = direct.Rounds(kServer, now - 30 * core::kDay, now + 1).size();
        rows.push_back(Ms(Clock::now() - r0));
        if (kept == 0)
            return 1;
        const auto t0 = Clock::now();
        const auto series =
            fw::Wait(Awaited(reader.Series(kServer, now - 30 * core::kDay, now + 1)));
        const auto t1 = Clock::now();
        const core::GraphShape shaped =
            core::graphShape(series.rows, now - 30 * core::kDay, now + 1, 900, 0);
        const auto t2 = Clock::now();
        read.push_back(Ms(t1 - t0));
        shape.push_back(Ms(t2 - t1));
        points = series.rows.size();
        drawnPoints = shaped.points.size();

        // The graph's own path: read, shape, the chart's series replaced, then painted.
        const qsizetype before = drawn.size();
        const auto t3 = Clock::now();
        graph.Refresh();
        while (drawn.size() == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const auto t4 = Clock::now();
        const QPixmap picture = graph.grab();
        const auto t5 = Clock::now();
        whole.push_back(Ms(t5 - t3));
        paint.push_back(Ms(t5 - t4));
        if (picture.isNull())
            return 1;
    }
    std::printf("month of one server: %zu points read, %zu drawn (%zu after the chart's)\n", points,
                drawnPoints, graph.Shape().points.size());
    std::printf("the store's rounds alone (SQLite) median %.1f ms\n", Median(rows));
    std::printf("read (HistoryReader::Series) median %.1f ms\nshape median %.2f ms\n"
                "grab median %.1f ms\nread+shape+draw+grab median %.1f ms\n",
                Median(read), Median(shape), Median(paint), Median(whole));
    return 0;
}
