// SPDX-License-Identifier: GPL-3.0-or-later
// Player names made displayable: QuakeWorld's high-bit and control characters turned into their
// plain look, Quake 3's ESC escapes taken out.
#pragma once

#include <string>
#include <string_view>

#include "kestrun/core/GameType.h"

namespace kestrun::core {

// The byte that stands for byte b in a QuakeWorld name. The game draws 0x80-0xFF as coloured
// forms of the plain characters and uses the low controls for brackets, dots and digits.
extern const unsigned char QW_CHAR_TABLE[256];

// Rewrites a NUL-terminated name in place for its game and returns it. QuakeWorld: every byte
// through the table. Quake 3: Arena: each ESC that the scan meets goes with the byte after it;
// the byte right after a removed pair is kept unexamined. Others: unchanged. Never grows the text
// and never reads past its terminating NUL.
char* cleanPlayerName(char* name, GameType type);

// A QuakeWorld server's console output as the game draws it: every byte through the table except
// the line ends (LF and CR), which the table would turn into blanks.
std::string quakeWorldText(std::string_view text);

} // namespace kestrun::core
