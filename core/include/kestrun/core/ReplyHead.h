// SPDX-License-Identifier: GPL-3.0-or-later
// The protocol head in front of a reply's text: the four 0xFF bytes and the game's tag. It is
// taken off only where the reply really begins with it, so a reply that does not (a cut one, a
// stranger's) loses none of its text.
#pragma once

#include <string_view>

#include "kestrun/core/GameType.h"

namespace kestrun::core {

inline constexpr std::string_view kOutOfBand = "\xff\xff\xff\xff";

// printHead(type), the head of a console reply, is a fact of the game table (GameType.h).

// `reply` without the console head of its game, when it begins with it.
std::string_view withoutPrintHead(std::string_view reply, GameType type);

// The game a status reply comes from, by its head, for the request QuakeWorld and Quake 2 share:
// Quake 2 answers with "print", QuakeWorld with a one-letter code (and anything else counts as
// QuakeWorld).
GameType statusReplyGame(std::string_view reply);

} // namespace kestrun::core
