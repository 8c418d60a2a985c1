// SPDX-License-Identifier: GPL-3.0-or-later
// What a view of many servers shows of one status reply: the server's own name, its map, how
// many play and how many may, whichever game's keys carry them, and how many of the players are
// bots where the game says so.
#pragma once

#include <optional>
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
    std::optional<int> bots = std::nullopt; // among `players`, where the reply tells (botsTold)
};

// The bots among `players` from DarkPlaces' "bots" key, or else from ioquake3's "g_humanplayers"
// (the players that are not bots); nothing when the reply has neither or its number makes no
// sense for `players`. Nothing else is taken as a sign: a ping of 0 or a "[BOT]" in a name would
// count some humans as bots on some mods.
std::optional<int> botsTold(std::optional<std::string_view> bots,
                            std::optional<std::string_view> humans, int players);

// The players that are people: all of them unless the reply tells its bots.
int humansOf(const ServerSummary& summary);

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
    // "bots" and "g_humanplayers" as sent, counted at finish() once the players are known.
    std::optional<std::string> bots_;
    std::optional<std::string> humans_;
};

// The game a sweep's answered server plays: the type it was asked as, or the one its reply shows
// (DarkPlaces told from Quake 3 by its keys, as detection tells it); Unknown unless answered.
GameType sweptGameType(const StatusSweep& sweep, int index);

// The summary of an answered server's reply; a default summary unless answered.
ServerSummary summarize(const StatusSweep& sweep, int index);

} // namespace kestrun::core
