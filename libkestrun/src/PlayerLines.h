// The player lines of a status reply.
#pragma once

#include <string_view>

#include "kestrun/CQServer.h"

namespace kestrun {

inline constexpr int kMaxPlayers = kPlayerTableSize;

// Splits `reply` into lines (every run of newlines is one separator), skips the header lines of
// `server_type` (one for QuakeWorld, two otherwise) and stores one record per further line, at
// most 64. The reply is only read. Returns the number of records; behind a shorter table an empty
// name ends it.
int parse_player_lines(const char* reply, int server_type,
                       PlayerRecord (&players)[kPlayerTableSize]);

// Reads one line as `userid frags minutes ping "name` (QuakeWorld) or `score ping "name`: each
// number with optional blanks and sign, the name up to the next double quote, cut to 31
// characters. Fields behind the first one that does not parse become 0 or the empty name; the
// userid is written for QuakeWorld only. Returns whether the whole pattern matched.
bool parse_player_line(std::string_view line, int server_type, PlayerRecord& record);

} // namespace kestrun
