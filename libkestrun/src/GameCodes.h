// SPDX-License-Identifier: GPL-3.0-or-later
// The int type codes a CQServer and a StatusSweep take: the library's own names for them. The
// exported interface keeps plain ints; inside, no bare number stands for a game.
#pragma once

namespace kestrun::game_code {

inline constexpr int either = 0; // both status requests at once, taking either protocol's reply
inline constexpr int quakeworld = 1;
inline constexpr int quake2 = 2;
inline constexpr int quake3 = 3;
inline constexpr int darkplaces = 4;
inline constexpr int last = darkplaces;

inline constexpr bool is_valid(int code) {
    return code >= either && code <= last;
}

// Quake 3 and DarkPlaces are asked with "getstatus", QuakeWorld and Quake 2 with "status".
inline constexpr bool asks_getstatus(int code) {
    return code == either || code == quake3 || code == darkplaces;
}
inline constexpr bool asks_status(int code) {
    return code == either || code == quakeworld || code == quake2;
}

} // namespace kestrun::game_code
