// SPDX-License-Identifier: GPL-3.0-or-later
// The queries kestrun-query makes, through libkestrun's CQServer as the window program does.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ListOutput.h"
#include "Options.h"
#include "Output.h"

class CQServer;

namespace kestrun::query {

// One status request with the handle's type, its reply copied out of the handle's tables;
// nothing when there was no reply.
std::optional<StatusSnapshot> queryStatus(CQServer& server, GameType type);

// What the handle's tables hold now, as the reply of a detection left them.
StatusSnapshot statusSnapshot(CQServer& server, GameType type);

// The whole rcon reply of `command` without the game's reply head; nothing when there was no
// reply.
std::optional<RconReply> queryRcon(CQServer& server, GameType type, const std::string& command);

// What sweepStatus copies out of each reply besides the summary: the keys and players too, or not.
enum class Detail { Summary, Tables };

// Asks every server at once through one sweep, then hands each server's result to `each` in the
// order given. The result is one object filled afresh for each server, so that a thousand
// servers' tables are never copied out at once: each is printed and forgotten.
void sweepStatus(std::span<const core::ServerAddress> servers, Detail detail,
                 const std::function<void(const ServerResult&)>& each);

// Asks every server `rounds` times (none: until the process ends), each the next time an interval
// after its own result, so that a silent server's wait holds back no other server. Each result
// goes to `each`, with the server's place in `servers`, as soon as it is known.
void watchStatus(std::span<const core::ServerAddress> servers, std::chrono::milliseconds interval,
                 std::optional<unsigned> rounds,
                 const std::function<void(std::size_t, const ServerResult&)>& each);

} // namespace kestrun::query
