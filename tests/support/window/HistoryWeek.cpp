// SPDX-License-Identifier: GPL-3.0-or-later
#include "HistoryWeek.h"

#include <QDateTime>

#include "history/HistoryRecorder.h"
#include "kestrun/StatusSweep.h"
#include "kestrun/core/HistoryStore.h"
#include "kestrun/testserver/TestServer.h"
#include "models/WatchedStatus.h"
#include "session/ServerWatcher.h"

namespace core = kestrun::core;
namespace ts = kestrun::testserver;

namespace {

constexpr int kQuake3 = 3;
// Short, so that the silent hour's rounds do not make the week slow to build.
constexpr unsigned int kWaitMs = 300;

// One round of the server as the watch makes it, at `at`.
WatchedStatus Asked(const ts::TestServer& server, const QByteArray& entry, std::int64_t at) {
    kestrun::StatusSweep sweep;
    sweep.set_timeout_ms(kWaitMs);
    const int index = sweep.add(server.address().c_str(), server.port(), kQuake3);
    sweep.run();
    WatchedStatus status = ServerWatcher::OutcomeOf(sweep, index, entry);
    status.at = QDateTime::fromSecsSinceEpoch(at);
    return status;
}

ts::Config Serving(const std::string& map, int players) {
    ts::Config config = ts::demoConfig(ts::Game::Quake3);
    for (auto& [key, value] : config.keys)
        if (key == "mapname")
            value = map;
    config.players = ts::generatePlayers(std::size_t(players));
    return config;
}

int PlayersAt(std::int64_t at) {
    const int hour = int((at % core::kDay) / core::kHour);
    return hour >= HistoryWeek::kEveningFromHour && hour < HistoryWeek::kEveningToHour
               ? HistoryWeek::kEveningPlayers
               : HistoryWeek::kDayPlayers;
}

} // namespace

HistoryWeek::HistoryWeek() = default;
HistoryWeek::~HistoryWeek() = default;
HistoryWeek::HistoryWeek(HistoryWeek&&) noexcept = default;
HistoryWeek& HistoryWeek::operator=(HistoryWeek&&) noexcept = default;

HistoryWeek MakeHistoryWeek(std::int64_t end, const std::filesystem::path& file,
                            std::string* error) {
    HistoryWeek week;
    week.first = end - std::int64_t(HistoryWeek::kRounds - 1) * HistoryWeek::kEvery;
    week.last = end;
    // The first round from 14:00 UTC of the day after the first: away from the evenings.
    const std::int64_t afternoon = (week.first / core::kDay + 1) * core::kDay + 14 * core::kHour;
    week.silentFrom = week.first + (afternoon - week.first + HistoryWeek::kEvery - 1) /
                                       HistoryWeek::kEvery * HistoryWeek::kEvery;
    week.silentTo = week.silentFrom + (HistoryWeek::kSilentRounds - 1) * HistoryWeek::kEvery;
    week.mapChangeAt = week.first + (HistoryWeek::kRounds / 2) * HistoryWeek::kEvery;
    week.server = std::make_unique<ts::TestServer>(Serving(week.firstMap, 0));
    week.entry = "127.0.0.1:" + QByteArray::number(week.server->port()) + ":Q3";

    int serving = -1;
    std::string map;
    for (int i = 0; i < HistoryWeek::kRounds; ++i) {
        const std::int64_t at = week.first + std::int64_t(i) * HistoryWeek::kEvery;
        const std::string& wanted = at < week.mapChangeAt ? week.firstMap : week.secondMap;
        if (PlayersAt(at) != serving || wanted != map) {
            serving = PlayersAt(at);
            map = wanted;
            week.server->setConfig(Serving(map, serving));
        }
        const bool silent = at >= week.silentFrom && at <= week.silentTo;
        week.server->setFaults(silent ? ts::silence() : ts::Faults{});
        week.rounds.push_back(HistoryRecorder::RoundOf(Asked(*week.server, week.entry, at)));
    }
    week.server->setFaults({});
    week.server->setConfig(Serving(week.secondMap, HistoryWeek::kDayPlayers));

    core::HistoryStore store;
    std::string why = store.Open(file);
    for (std::size_t i = 0; why.empty() && i < week.rounds.size(); ++i)
        why = store.Record(week.rounds[i]);
    if (error)
        *error = why;
    return week;
}
