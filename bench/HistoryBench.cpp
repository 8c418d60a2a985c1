// SPDX-License-Identifier: GPL-3.0-or-later
// kestrun-history-bench: what the history's file costs. Recording a watch round of 1,000
// servers (8 players each) and the bytes each server's round adds before aging; a name search
// over a month of 200 servers' sessions; one server's month read back as a series.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kestrun/core/HistoryStore.h"

namespace {

namespace core = kestrun::core;
constexpr std::int64_t kNow = 1'800'000'000;

std::filesystem::path freshFile(const char* name) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("kestrun-history-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / name;
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(file.string() + suffix);
    return file;
}

// The file's pages, its write-ahead log included, in bytes.
double bytesOf(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    double bytes = 0;
    sqlite3_exec(
        db, "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size",
        [](void* out, int, char** values, char**) {
            *static_cast<double*>(out) = std::stod(values[0]);
            return 0;
        },
        &bytes, nullptr);
    sqlite3_close(db);
    return bytes;
}

std::string serverName(int i) {
    return "10." + std::to_string(i / 256) + "." + std::to_string(i % 256) + ".1:27960:Q3";
}

core::HistoryRound roundOf(int server, std::int64_t at, int players, int nameSeed) {
    core::HistoryRound round;
    round.server = serverName(server);
    round.at = at;
    round.up = true;
    round.map = "q3dm17";
    round.players = players;
    round.humans = players - 2;
    round.bots = 2;
    round.maxPlayers = 16;
    round.pingMs = 20 + server % 80;
    for (int p = 0; p < players; ++p)
        round.names.push_back(
            {"^" + std::to_string(p % 8) + "Player" + std::to_string(nameSeed * 8 + p), p * 3});
    return round;
}

void RecordRoundOf1000Servers(benchmark::State& state) {
    const std::filesystem::path file = freshFile("record.sqlite");
    core::HistoryStore store;
    if (!store.Open(file).empty())
        state.SkipWithError("cannot open");
    std::int64_t at = kNow;
    auto roundAt = [](std::int64_t when) {
        std::vector<core::HistoryRound> rounds;
        for (int s = 0; s < 1000; ++s)
            rounds.push_back(roundOf(s, when, 8, s));
        return rounds;
    };
    store.Record(roundAt(at)); // the sessions exist: a steady watch updates them
    const double before = bytesOf(file);
    std::int64_t recorded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        at += 10;
        const std::vector<core::HistoryRound> rounds = roundAt(at);
        state.ResumeTiming();
        if (!store.Record(rounds).empty())
            state.SkipWithError("record failed");
        ++recorded;
    }
    const double perServerRound = (bytesOf(file) - before) / double(recorded * 1000);
    state.counters["bytes_per_server_round"] = perServerRound;
    state.counters["MB_per_server_day_at_10s"] = perServerRound * 8640 / 1e6;
}
BENCHMARK(RecordRoundOf1000Servers)->Unit(benchmark::kMillisecond)->Iterations(200);

// A month of 200 servers: a round every 2 hours, 8 new players each, so that every round makes
// 8 sessions: 576,000 sessions, a month of 8 players each staying 2 hours.
void NameSearchOverAMonthOf200Servers(benchmark::State& state) {
    const std::filesystem::path file = freshFile("search.sqlite");
    core::HistoryStore store;
    if (!store.Open(file).empty())
        state.SkipWithError("cannot open");
    int seed = 0;
    for (std::int64_t at = kNow - 30 * core::kDay; at < kNow; at += 2 * core::kHour) {
        std::vector<core::HistoryRound> rounds;
        for (int s = 0; s < 200; ++s)
            rounds.push_back(roundOf(s, at, 8, seed++));
        store.Record(rounds);
    }
    std::size_t found = 0;
    for (auto _ : state) {
        found = store.Sessions("layer12345").size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["sessions_found"] = double(found);
    state.counters["file_MB"] = bytesOf(file) / 1e6;
}
BENCHMARK(NameSearchOverAMonthOf200Servers)->Unit(benchmark::kMillisecond);

// One server watched every 10 s for 30 days, aged: a week of whole rounds, then 5-minute points.
void MonthSeriesOfOneServer(benchmark::State& state) {
    const std::filesystem::path file = freshFile("series.sqlite");
    core::HistoryStore store;
    if (!store.Open(file).empty())
        state.SkipWithError("cannot open");
    std::vector<core::HistoryRound> batch;
    for (std::int64_t at = kNow - 30 * core::kDay; at < kNow; at += 10) {
        batch.push_back(roundOf(0, at, int(at / 600 % 9), int(at / 3600 % 50)));
        if (batch.size() == 5000) {
            store.Record(batch);
            batch.clear();
        }
    }
    store.Record(batch);
    store.Aggregate(kNow);
    std::size_t points = 0;
    for (auto _ : state) {
        points = store.Series(serverName(0), kNow - 30 * core::kDay, kNow).size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = double(points);
    state.counters["file_MB"] = bytesOf(file) / 1e6;
}
BENCHMARK(MonthSeriesOfOneServer)->Unit(benchmark::kMillisecond);

} // namespace
