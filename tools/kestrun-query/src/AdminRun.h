// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's actions on one server (bans, ban, unban, say, maps, map), run through the
// handle: composed by the core, sent as rcon, their lists read back after a change.
#pragma once

#include <functional>
#include <string>

#include "Options.h"

class CQServer;

namespace kestrun::query {

// Runs options.command on `server`, set up for the game `type` (never Unknown) and `password`;
// `silent` says why a command got no reply and gives the exit status. Returns the exit status.
int runAdmin(CQServer& server, const Options& options, GameType type, const std::string& password,
             const std::function<int()>& silent);

} // namespace kestrun::query
