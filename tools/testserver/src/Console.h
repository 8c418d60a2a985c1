// SPDX-License-Identifier: GPL-3.0-or-later
// The rcon console: checks the password and runs the command against the configuration the way
// each game's console would, returning the console output.
#pragma once

#include "kestrun/testserver/TestServer.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrun::testserver {

// Words of a command line; double quotes group words and are dropped. Quake 3 and DarkPlaces also
// end a word at a quote; Quake 2 and QuakeWorld keep quotes inside a word.
std::vector<std::string> tokenize(Game game, std::string_view line);

// Console output of "rcon PASSWORD COMMAND"; may change config.
std::string runRcon(Config& config, std::string_view password, std::string_view command);
// Console output of a command whose sender is already trusted; may change config.
std::string runCommand(Config& config, std::string_view command);

} // namespace kestrun::testserver
