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

// What a line may say of its server beyond the address: the operator's name for it and its group.
struct ServerLabels {
    std::string name;
    std::string group;

    friend bool operator==(const ServerLabels&, const ServerLabels&) = default;
};

struct ServerListResult {
    std::vector<ServerAddress> servers; // in the order of the lines
    std::vector<ServerLabels> labels;   // one for each of servers, empty where a line has none
    std::vector<std::string> errors;    // "line N: ..." for each line that is not a server
};

// One server a line (a byte-order mark in front of the first is skipped); blanks around it are
// ignored, and "#" starts a comment that runs to the line's end. Empty lines are skipped.
// After the address and blanks, a line may name the server and its group:
//     10.0.0.5:27960:Q3  name="CTF \"one\"" group="EU"
// each at most once, in either order, the value in double quotes with \" and \\ for a quote and
// a backslash; a "#" inside the quotes is the name's. An address alone reads as it always did.
ServerListResult parseServerList(std::string_view text, GameType defaultType = GameType::Unknown);

// The text as a message may quote it: a fourth field, a password, reads "****".
std::string withPasswordMasked(std::string_view text);

} // namespace kestrun::core
