// SPDX-License-Identifier: GPL-3.0-or-later
// What kestrun-query prints for the operator's actions: a server's bans and maps, and the reply of
// a command it composed, as text or as one JSON line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Options.h"
#include "kestrun/core/AdminReplies.h"

namespace kestrun::query {

struct BanListing {
    std::string server; // "HOST:PORT", IPv6 in brackets
    GameType type = GameType::Quake3;
    std::vector<core::Ban> bans;
    bool keptInMemory = false; // the server forgets them at its end unless they are saved
    std::string saveCommand;   // the command that saves them, where keptInMemory
};

// "Bans on 127.0.0.1:27960: 2", a line a ban ("  #0  10.9.8.7  599 s left"), then, where the list
// is kept in memory, the sentence that says so and how to save it.
std::string renderBansText(const BanListing& listing);
// {"server": "...", "bans": [{"target": "...", "seconds_left": 599.1, "number": 0}],
// "kept_in_memory": true}: "seconds_left" and "number" only where the server gives them.
std::string renderBansJson(const BanListing& listing);

// A map name a line, as the game draws it unless `raw`.
std::string renderMapsText(const std::vector<std::string>& maps, GameType type, bool raw);
// {"server": "...", "maps": ["...", ...]}
std::string renderMapsJson(const std::string& server, const std::vector<std::string>& maps);

// A composed command and what came of it.
struct ActionResult {
    std::string server;
    std::string command;
    std::string reply;
    std::optional<bool> listed; // ban, unban: whether the list read back shows the target
};

// {"server": "...", "command": "...", "reply": "...", "listed": true}: "listed" only after a ban
// or an unban of an address, where the list was read back.
std::string renderActionJson(const ActionResult& result);

} // namespace kestrun::query
