// SPDX-License-Identifier: GPL-3.0-or-later
// What kestrun-query prints: the status tables and rcon replies, as text or as JSON.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Options.h"

namespace kestrun::query {

struct KeyEntry {
    std::string key;
    std::string value;
};

struct PlayerEntry {
    std::string name;
    int score = 0;
    int ping = 0;
    int userid = 0; // QuakeWorld only
    int team = -1;  // DarkPlaces' team games; -1 when the line has none
};

// The tables of one status query, copied out of the handle.
struct StatusSnapshot {
    GameType type = GameType::Quake3; // never Unknown
    std::string address;              // numeric, IPv4 or IPv6
    std::uint16_t port = 0;
    std::vector<KeyEntry> keys;       // in table order
    std::vector<PlayerEntry> players; // in reply order
};

// The readable listing: a title, the keys aligned, then the players (with userid for
// QuakeWorld, and team when a player has one). Ends with a newline. Values and names as the game
// draws them (shownText), unless `raw`.
std::string renderStatusText(const StatusSnapshot& status, bool raw = false);

// One JSON object on one line, followed by a newline; a player's "team" only when it has one.
std::string renderStatusJson(const StatusSnapshot& status);

// The members "keys": [...] and "players": [...] of that object, appended to `out`.
void appendStatusTables(std::string& out, const StatusSnapshot& status);

// The member "players": [...] alone.
void appendPlayers(std::string& out, const StatusSnapshot& status);

// What a server printed in reply to a console command, whether the handle had to cut it, and
// whether it is the server's refusal of the password (core::isRconRefusal) rather than output.
struct RconReply {
    std::string text;
    bool cut = false;
    bool refused = false;
};

// The reply text made terminal-safe (newlines and tabs kept), with a final newline added when
// it lacks one, and a last line saying so when it was cut; an empty text prints nothing. As the
// game draws it (shownText), unless `raw`.
std::string renderRconText(const RconReply& reply, GameType type, bool raw = false);

// {"reply": "...", "cut": false, "refused": false} and a newline.
std::string renderRconJson(const RconReply& reply);

} // namespace kestrun::query
