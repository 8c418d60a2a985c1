// SPDX-License-Identifier: GPL-3.0-or-later
// Server text made readable: as the game draws it, and as Prometheus label values must be.
#pragma once

#include <string>
#include <string_view>

#include "kestrun/core/GameType.h"

namespace kestrun::query {

// `text` as the game draws it: Quake 3's and DarkPlaces' colour codes taken out
// (core::ColourCodes), QuakeWorld's high-bit and control characters through its character table
// (line ends kept). With `raw`, the bytes as sent.
std::string shownText(std::string_view text, core::GameType type, bool raw = false);

// `text` as valid UTF-8: each valid UTF-8 sequence kept, every other byte read as its Latin-1
// character. Game servers send 8-bit text, where a byte such as 0xE9 stands for 'é'; reading it so
// keeps a name readable, and two names that differ only there stay two names, which U+FFFD would
// merge. A DarkPlaces server with utf8_enable sends UTF-8, which stays as it is.
std::string validUtf8(std::string_view text);

} // namespace kestrun::query
