// SPDX-License-Identifier: GPL-3.0-or-later
// What history and seen print: a server's rounds and the points gathered before them, and the
// sessions of the players whose names match, as text lines or one JSON object.
#pragma once

#include <string>
#include <vector>

#include "kestrun/core/HistoryRows.h"

namespace kestrun::query {

struct ServerHistory {
    std::string server;                     // as asked, HOST:PORT
    std::vector<core::SeriesPoint> points;  // gathered, older than the rounds kept whole
    std::vector<core::HistoryRound> rounds; // whole, in time order
};

// One line a point, then one a round:
// "2027-01-04T20:00:05Z up q3dm17 3/12 (2 humans, 1 bot) 7 ms";
// "2027-01-04T20:00:00Z 5 min up 50% q3dm17 2-5 players (mean 3.5) 7-9 ms (mean 8)".
std::string renderHistoryText(const ServerHistory& history, bool raw);
std::string renderHistoryJson(const ServerHistory& history);

// One line a session: name (colour codes drawn away unless `raw`), server, first and last seen,
// best score.
std::string renderSeenText(const std::vector<core::PlayerSession>& sessions, bool raw);
std::string renderSeenJson(const std::string& query,
                           const std::vector<core::PlayerSession>& sessions);

} // namespace kestrun::query
