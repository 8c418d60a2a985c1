// SPDX-License-Identifier: GPL-3.0-or-later
// The reply to "cvarlist" read as the console variables it lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kestrun/core/GameType.h"

namespace kestrun::core {

struct ConsoleVariable {
    std::string name;
    std::string value;
};

// The variables of a "cvarlist" listing (the reply's text without its head), in the order of
// its lines.
//
// id Software's layout (QuakeWorld, Quake 2, Quake 3): flag columns, the name, the quoted value.
// Each line holding a double quote gives one: the value is the text between its first and second
// double quote (empty without a second), the name the last word before the first one.
//
// DarkPlaces: `NAME is "VALUE" ["DEFAULT"] DESCRIPTION`. The value may hold double quotes itself,
// so it ends where `" ["` begins; a line cut before that shows an empty value.
//
// Lines that are no variable give none: those without a double quote (the closing counts, "2221
// cvar(s)"), and those with nothing in front of it.
std::vector<ConsoleVariable> parseConsoleVariables(std::string_view listing, GameType type);

} // namespace kestrun::core
