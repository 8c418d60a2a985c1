// SPDX-License-Identifier: GPL-3.0-or-later
// What kestrun-query prints for a list of servers: each server's listing or failure, JSON Lines,
// and watch's lines for what changed (the table and the Prometheus text format have their own
// files).
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Output.h"
#include "kestrun/core/ServerList.h"
#include "kestrun/core/ServerSummary.h"

namespace kestrun::query {

// What became of one server of a list.
struct ServerResult {
    core::ServerAddress server; // as given
    bool ok = false;
    unsigned pingMs = 0;
    std::string error;           // when not ok: "no reply", "cannot resolve", ...
    StatusSnapshot status;       // when ok: the game it plays (never Unknown), keys and players
    core::ServerSummary summary; // when ok
};

// "qw", "q2", "q3", "dp": the game that answered, or as given ("auto" when it was to be learnt).
std::string_view resultType(const ServerResult& result);

// The listing of a server that answered, or one line for one that did not; printed one after
// the other, with a blank line between two servers. Server text as the game draws it unless `raw`.
std::string renderResultText(const ServerResult& result, bool raw = false);

// One JSON object on one line: "address" and "port" as given, "type", "ok", "ping_ms" (null
// unless ok), then "error" when not ok, or the status's "keys" and "players" when ok.
std::string renderResultJson(const ServerResult& result);

// What watch compares from one round to the next.
struct WatchedState {
    bool ok = false;
    std::string map;
    std::vector<std::string> players; // names, sorted: who plays, not their order or scores

    friend bool operator==(const WatchedState&, const WatchedState&) = default;
};

WatchedState watchedState(const ServerResult& result);

// "state", "map", "players": what differs from the round before; for the first round, "state"
// and, when it answered, "map" and "players" too.
std::vector<std::string_view> changes(const std::optional<WatchedState>& before,
                                      const WatchedState& now);

// "2026-12-16T20:00:05Z"
std::string utcStamp(std::chrono::system_clock::time_point time);

// One JSON line: "time" (UTC, "2026-12-16T20:00:05Z"), "address", "port", "type", "ok",
// "ping_ms", then "error" when not ok, or "name", "map", "max_players" (null when the reply
// has none) and "players" when ok; last "changed".
std::string renderWatchJson(const ServerResult& result, std::span<const std::string_view> changed,
                            std::chrono::system_clock::time_point time);

// The same as one line of text, server text as the game draws it unless `raw`, such as
// `2026-12-16T20:00:05Z h:27960 q3 up: "Arena" on q3dm17, 2/12 players, 7 ms; changed: map` or
// `2026-12-16T20:00:05Z 10.0.0.9:27960 auto down: no reply; changed: state`.
std::string renderWatchText(const ServerResult& result, std::span<const std::string_view> changed,
                            std::chrono::system_clock::time_point time, bool raw = false);

} // namespace kestrun::query
