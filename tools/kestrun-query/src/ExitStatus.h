// SPDX-License-Identifier: GPL-3.0-or-later
// kestrun-query's exit statuses, as --help and the manual page give them.
#pragma once

namespace kestrun::query {

inline constexpr int kExitReply = 0;
inline constexpr int kExitNoReply = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitRefused = 3;   // the server refused the rcon password: nothing ran
inline constexpr int kExitCannot = 4;    // the engine cannot do this, or not with that argument
inline constexpr int kExitNotShown = 5;  // the list read back after a change does not show it
inline constexpr int kExitNoHistory = 6; // history, seen: the history file cannot be read
inline constexpr int kExitNoHistoryProgram = 7; // history, seen: kestrun-query-history missing

} // namespace kestrun::query
