// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's actions on a server, as each engine spells them: what it can do (a field of the
// game table each), and the exact console command of each action. Every builder is a pure
// function; an action the engine cannot do, or an argument that would change what the command
// does (a ';', a quote, a line break, a name that is no address or map), comes back refused, with
// the reason in one sentence for the operator, and no command.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "kestrun/core/GameType.h"

namespace kestrun::core {

// What an engine's rcon does for the operator, beyond a kick.
struct AdminAbilities {
    bool kickWithReason = false;   // the kick command takes a reason after the player
    bool temporaryBans = false;    // a ban may last a number of seconds
    bool permanentBans = false;    // a ban may last until removed
    bool banRanges = false;        // a ban may name a range (octets left out, or address/bits)
    bool bansKeptInMemory = false; // the list lasts only until saved (writeip)
    bool unbanByNumber = false;    // removing a ban names its number in the listing
    bool listsMaps = false;        // rcon lists the server's maps
    bool listsCommands = false;    // rcon prints the server's command names
};
AdminAbilities adminAbilities(GameType type);

// A composed command, or why there is none.
struct AdminCommand {
    std::string command; // empty when refused
    std::string refusal; // one sentence naming the engine and why; empty when there is a command
    explicit operator bool() const { return refusal.empty(); }
};

// "status" (DarkPlaces: "status 1"): the rcon status that names each player's slot or user id and
// address.
AdminCommand playerStatusCommand(GameType type);

// Kicks the player with `id` (the slot or user id rcon status gave) and `name`, saying `reason`
// where the engine takes one (empty: none).
AdminCommand kickCommand(int id, std::string_view name, std::string_view reason, GameType type);

// How long a ban lasts: a number of seconds, or none for until it is removed.
using BanDuration = std::optional<std::chrono::seconds>;
// "10m", "1h", "1d", "2w", "90" (seconds), "90s", "permanent": nothing for any other text.
std::optional<BanDuration> parseBanDuration(std::string_view text);
// "10 minutes", "1 hour", "1 day", "permanent"; plain seconds otherwise.
std::string describeBanDuration(BanDuration duration);

// Why the engine cannot ban anyone for `duration` (no ban list, or no ban that long); empty where
// it can.
std::string banDurationRefusal(BanDuration duration, GameType type);
// Bans an address ("10.9.8.7") or, where the engine takes ranges, a range in its own form.
AdminCommand banCommand(std::string_view target, BanDuration duration, GameType type);
// A range as the engine writes it ("10.9.8.0/24", "10.9.8"), for the operator's example; empty
// where the engine bans no ranges.
std::string_view banRangeExample(GameType type);
// Removes a ban: by the number its listing gave where the engine needs one, else by its target.
AdminCommand unbanCommand(std::string_view targetOrNumber, GameType type);
AdminCommand listBansCommand(GameType type);
// Writes a list kept only in memory to the server's file ("writeip"); refused where the engine
// keeps its bans without it.
AdminCommand saveBansCommand(GameType type);

// "say TEXT" to every player.
AdminCommand sayCommand(std::string_view text, GameType type);

AdminCommand listMapsCommand(GameType type);
// Changes the map: `keepPlayers` asks for the engine's command that keeps the players connected
// (DarkPlaces' changelevel); refused where there is none. MapChangeKeepsPlayers says which.
AdminCommand changeMapCommand(std::string_view map, bool keepPlayers, GameType type);
bool canChangeMapKeepingPlayers(GameType type);

// The command that prints the server's command names ("cmdlist"); refused where there is none.
AdminCommand listCommandsCommand(GameType type);

} // namespace kestrun::core
