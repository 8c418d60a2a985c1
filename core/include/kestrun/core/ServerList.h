// SPDX-License-Identifier: GPL-3.0-or-later
// Lists of servers to ask: "address[:port[:type]]" one a line, as an operator writes them in a
// file or on the command line, and as the window keeps its watched servers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestrun/core/GameType.h"
#include "kestrun/core/ServerAddress.h"

namespace kestrun::core {

struct ServerAddressResult {
    bool ok = false;
    ServerAddress server;
    std::string error; // one line for the operator when not ok
};

// "HOST", "HOST:PORT" or "HOST:PORT:TYPE" (an IPv6 address in brackets when a port follows).
// TYPE is the settings file's code (QW, Q2, Q3, DP, and ?? for a game to be learnt) or
// kestrun-query's name (qw, q2, q3, dp, auto), in any case; without it the type is `defaultType`.
// Without a port: the type's default port, Quake 3's when the type is to be learnt. A fourth
// field, as a history entry holds a password there, is refused: a list is no place for one.
ServerAddressResult parseServerAddress(std::string_view text,
                                       GameType defaultType = GameType::Unknown);

// The type a list's TYPE field names, as parseServerAddress reads it; nothing for a field it
// refuses.
std::optional<GameType> typeNamed(std::string_view text);

struct ServerListResult {
    std::vector<ServerAddress> servers; // in the order of the lines
    std::vector<std::string> errors;    // "line N: ..." for each line that is not a server
};

// One server a line (a byte-order mark in front of the first is skipped); blanks around it are
// ignored, and "#" starts a comment that runs to the line's end. Empty lines are skipped.
ServerListResult parseServerList(std::string_view text, GameType defaultType = GameType::Unknown);

// The text as a message may quote it: a fourth field, a password, reads "****".
std::string withPasswordMasked(std::string_view text);

} // namespace kestrun::core
