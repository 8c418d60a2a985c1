// SPDX-License-Identifier: GPL-3.0-or-later
// The player table: the player lines of a status reply as CQServer::players holds them.
#pragma once

#include <string_view>

#include "kestrun/CQServer.h"

namespace kestrun {

inline constexpr int kMaxPlayers = kPlayerTableSize;

// Refills `players` from the player lines of `reply`, which is only read: one record per player
// line (see StatusReply.h) with a non-empty name, at most 64, in reply order. A line that is no
// player line, or a player with an empty name (which would read as the table's end), is left
// out, so it hides no later player. The reply's head tells QuakeWorld's lines from the others;
// `server_type` only matters for a reply without a known head. A zero byte in a name ends that
// name in the table, and nothing else. Returns the number of records; behind a shorter table an
// empty name ends it.
int parse_player_lines(std::string_view reply, int server_type,
                       PlayerRecord (&players)[kPlayerTableSize]);

// One line as a record of the table: userid (QuakeWorld, type 1, only), score, ping and the name
// cut to 31 characters. Returns whether the line gives a record; if not, `record` is left alone.
bool parse_player_line(std::string_view line, int server_type, PlayerRecord& record);

} // namespace kestrun
