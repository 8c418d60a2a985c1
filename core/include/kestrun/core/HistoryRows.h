// SPDX-License-Identifier: GPL-3.0-or-later
// The history's plain values: one round of a watched server as it was seen, a point of a series
// (rounds gathered over a span), and a player's session on a server. Times are seconds since the
// epoch; names are the bytes the server sent, colour codes and all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrun::core {

struct HistoryPlayer {
    std::string name; // as sent
    int score = 0;
    friend bool operator==(const HistoryPlayer&, const HistoryPlayer&) = default;
};

struct HistoryRound {
    std::string server; // ServerAddress::storedForm()
    std::int64_t at = 0;
    bool up = false;
    std::string whyNot; // why it did not answer, when it did not
    std::string map;
    int players = 0;
    int humans = -1; // -1: the game does not tell
    int bots = -1;
    int maxPlayers = -1;
    int pingMs = -1; // -1: not measured
    std::vector<HistoryPlayer> names;
    friend bool operator==(const HistoryRound&, const HistoryRound&) = default;
};

// Rounds gathered over [from, to). Players are of the rounds that answered, humans of those that
// answered and told them apart from bots, ping of those that measured it; the counts let points
// be gathered again into longer spans exactly.
struct SeriesPoint {
    std::int64_t from = 0;
    std::int64_t to = 0;
    int rounds = 0;
    int upRounds = 0;
    int pingRounds = 0;
    int humanRounds = 0;
    int playersMin = 0;
    int playersMax = 0;
    double playersMean = 0;
    int humansMin = 0;
    int humansMax = 0;
    double humansMean = 0;
    int pingMin = 0;
    int pingMax = 0;
    double pingMean = 0;
    std::string map; // the last answered round's

    double upShare() const { return rounds == 0 ? 0.0 : double(upRounds) / rounds; }
    friend bool operator==(const SeriesPoint&, const SeriesPoint&) = default;
};

struct PlayerSession {
    std::string name; // as sent
    std::string server;
    std::int64_t firstSeen = 0;
    std::int64_t lastSeen = 0;
    int bestScore = 0;
    friend bool operator==(const PlayerSession&, const PlayerSession&) = default;
};

} // namespace kestrun::core
