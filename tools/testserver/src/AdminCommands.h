// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's actions as each game's console answers them: bans, say, the map list, the map
// change and the command list; the state they change lives in the Config.
#pragma once

#include "kestrun/testserver/TestServer.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrun::testserver {

// Console output of argv when it is one of these commands; nothing when it is not.
std::optional<std::string> adminCommand(Config& config, const std::vector<std::string>& argv);
// The ban commands alone (Bans.cpp).
std::optional<std::string> banCommand(Config& config, const std::vector<std::string>& argv);

} // namespace kestrun::testserver
