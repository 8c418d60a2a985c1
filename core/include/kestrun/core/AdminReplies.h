// SPDX-License-Identifier: GPL-3.0-or-later
// The replies of the operator's actions read as rows, per engine (the game table says whose form
// a reply has): rcon status, the ban list, the map list, the command list. Pure functions of the
// reply text without its head; any bytes give rows or none, never a fault.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kestrun/core/GameType.h"

namespace kestrun::core {

// One player as rcon status names him.
struct StatusPlayer {
    int id = -1;         // what a kick takes: the slot, QuakeWorld's user id, DarkPlaces' #N
    std::string name;    // as printed (colour codes kept; QuakeWorld's bytes as they came)
    std::string address; // "10.9.8.7:27960", "[::1]:27960", "loopback", "bot", ...
    int score = 0;
    int ping = -1; // -1: connecting or dropped (ioquake3's CNCT, ZMBI)
    bool bot = false;
};
std::vector<StatusPlayer> parsePlayerStatus(std::string_view reply, GameType type);

// The address part of a status address, for a ban: "10.9.8.7" of "10.9.8.7:27960", "::1" of
// "[::1]:27960"; empty for a bot, "loopback" or anything that is no IP address.
std::string banAddressOf(std::string_view statusAddress);

// The status row of the player the status query listed as `name` (with `userid` where the game
// names players by user id): the one row of that id, or else of that name; nothing when none or
// more than one match.
std::optional<std::size_t> matchStatusPlayer(std::span<const StatusPlayer> rows,
                                             std::string_view name, int userid, GameType type);

struct Ban {
    std::string target;                // "10.9.8.7", "10.9.8.7/32", "10.9.*.*", "1.2.3"
    std::optional<double> secondsLeft; // where the engine tells it
    std::optional<int> number;         // where removal needs it
};
std::vector<Ban> parseBans(std::string_view reply, GameType type);

// Map names (without ".bsp"), in the server's order.
std::vector<std::string> parseMaps(std::string_view reply, GameType type);

// Command names of the server's command list ("cmdlist"), in its order.
std::vector<std::string> parseCommandNames(std::string_view reply, GameType type);

} // namespace kestrun::core
