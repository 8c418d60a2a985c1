// SPDX-License-Identifier: GPL-3.0-or-later
// A status reply read in place: which game's layout it has, its info string's pairs and its
// player lines. Nothing is copied or changed; every piece is a view into the reply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestrun {

// Whether a datagram begins like a status reply for a handle of `server_type`: QuakeWorld's
// "\xff\xff\xff\xffn\" (the info string follows the code directly) or Quake 2's
// "\xff\xff\xff\xffprint\n\" for types 1 and 2, which share the request; "statusResponse\n"
// behind the prefix for the Quake 3 protocol (types 3 and 4). A head line may end in CRLF.
// Anything else, the tail of an earlier rcon reply for one, is no answer to a status request.
bool is_status_reply(const char* datagram, std::size_t size, int server_type);

// The text of a status reply datagram: all of it, zero bytes inside a name or a value included,
// less the zero bytes at its end (QuakeWorld sends its buffer's terminator along).
std::string_view status_text(const char* datagram, std::size_t size);

// The layout a status reply is read by: 1 for QuakeWorld's (info string on the first line, right
// after the one-letter code), 2 for Quake 2's and 3 for the Quake 3 protocol's (info string on
// the second line). The reply's own head decides; a reply without a known head is read as the
// handle's type says.
int status_dialect(std::string_view reply, int server_type);

struct StatusLayout {
    std::string_view info;    // the info string's line, without its newline
    std::string_view players; // everything behind it
    bool quakeworld = false;  // the player lines carry QuakeWorld's fields
};

StatusLayout status_layout(std::string_view reply, int dialect);

struct InfoPair {
    std::string_view key;
    std::string_view value;
};

// The next `\key\value` pair of an info string, from `at` (0 for the first), by the grammar the
// games write it with: an empty value is a value, and a pair ends at the next backslash. Text
// before the first backslash is no pair, nor is a lone trailing backslash. False at the end.
bool next_info_pair(std::string_view info, std::size_t& at, InfoPair& pair);

struct PlayerLine {
    std::string_view name; // as sent, between the quotes (or the unquoted rest of the line)
    std::int32_t userid = 0;
    std::int32_t score = 0;
    std::int32_t ping = 0;
    std::int32_t team = -1; // -1: the line has no team field
    std::string_view line;
};

// Lines end in LF or CRLF. Reads one line: QuakeWorld's `USERID FRAGS TIME PING "NAME" ...`, or
// `SCORE PING "NAME"` with an optional TEAM before the name (DarkPlaces' team games). Numbers may
// be floats (read as their integer part, saturating at the int range); a score that is no number at
// all (a mod's text) reads as 0. A name without quotes is the rest of the line, trimmed. False when
// the line is no player line (a number missing, or no name field at all).
bool read_player_line(std::string_view line, bool quakeworld, PlayerLine& player);

// The next line of `players` from `at` (0 for the first) that is a player line; empty lines and
// lines that are no player lines are passed over. False at the end.
bool next_player_line(std::string_view players, std::size_t& at, bool quakeworld,
                      PlayerLine& player);

} // namespace kestrun
