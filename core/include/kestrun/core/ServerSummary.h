// SPDX-License-Identifier: GPL-3.0-or-later
// What a view of many servers shows of one status reply: the server's own name, its map, how
// many play and how many may, whichever game's keys carry them.
#pragma once

#include <string>
#include <string_view>

#include "kestrun/core/GameType.h"

namespace kestrun {
class StatusSweep;
}

namespace kestrun::core {

struct ServerSummary {
    GameType type = GameType::Unknown;
    std::string name;    // as sent, colour codes and all ("hostname" or "sv_hostname")
    std::string map;     // "map" (QuakeWorld) or "mapname"
    int players = 0;     // player lines in the reply (bots included, as the server lists them)
    int maxPlayers = -1; // "maxclients" or "sv_maxclients"; -1 when the reply has none
};

// A summary read in the one walk over a reply's pairs (in reply order) and players that a caller
// makes anyway, copying the tables or not: the reply is read once, the game with it.
class SummaryReader {
public:
    // The game as the sweep or handle has it (before the keys tell DarkPlaces apart).
    explicit SummaryReader(GameType asked);
    void pair(std::string_view key, std::string_view value);
    void player() { ++summary_.players; }
    ServerSummary finish();

private:
    ServerSummary summary_;
    bool darkPlacesKey_ = false;
};

// The game a sweep's answered server plays: the type it was asked as, or the one its reply shows
// (DarkPlaces told from Quake 3 by its keys, as detection tells it); Unknown unless answered.
GameType sweptGameType(const StatusSweep& sweep, int index);

// The summary of an answered server's reply; a default summary unless answered.
ServerSummary summarize(const StatusSweep& sweep, int index);

} // namespace kestrun::core
