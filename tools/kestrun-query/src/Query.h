// The queries kestrun-query makes, through libkestrun's CQServer as the window program does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

} // namespace kestrun::query
