// SPDX-License-Identifier: GPL-3.0-or-later
// A week of one server's history as the watch would have recorded it: a real test server asked
// every 10 minutes on an injected clock, its players rising each evening, silent for an hour once
// and changing its map once, each round stored in the history's file. Tests check the views
// against the facts kept here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>

#include "kestrun/core/HistoryRows.h"

namespace kestrun::testserver {
class TestServer;
}

struct HistoryWeek {
    static constexpr std::int64_t kEvery = 600;
    static constexpr int kRounds = 7 * 24 * 6;
    static constexpr int kEveningPlayers = 8; // 20:00 to 23:00 UTC each day
    static constexpr int kDayPlayers = 2;
    static constexpr int kEveningFromHour = 20;
    static constexpr int kEveningToHour = 23;
    static constexpr int kSilentRounds = 6;

    // Keeps answering after the week with kDayPlayers on `secondMap`, so that a watched round
    // of it adds nothing to the week's most players, time down or map changes.
    std::unique_ptr<kestrun::testserver::TestServer> server;
    QByteArray entry;             // "127.0.0.1:PORT:Q3"
    std::int64_t first = 0;       // the first round's time
    std::int64_t last = 0;        // the last round's time
    std::int64_t silentFrom = 0;  // the first silent round's time
    std::int64_t silentTo = 0;    // the last silent round's time
    std::int64_t mapChangeAt = 0; // the first round on secondMap
    std::string firstMap = "q3dm6";
    std::string secondMap = "q3dm17";
    std::vector<kestrun::core::HistoryRound> rounds;

    HistoryWeek();
    ~HistoryWeek();
    HistoryWeek(HistoryWeek&&) noexcept;
    HistoryWeek& operator=(HistoryWeek&&) noexcept;

    int UpRounds() const { return kRounds - kSilentRounds; }
};

// Asks the test server kRounds times, the last at `end`, and stores each round with
// core::HistoryStore::Record in `file`. Empty error, or why the file took nothing.
HistoryWeek MakeHistoryWeek(std::int64_t end, const std::filesystem::path& file,
                            std::string* error);
