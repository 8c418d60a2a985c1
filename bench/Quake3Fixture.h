// SPDX-License-Identifier: GPL-3.0-or-later
// The Quake 3: Arena server the benchmarks measure against: a full house as a busy public server
// shows it, so that every refresh carries a realistic amount of text.
#pragma once

#include <cstddef>
#include <string>

#include "kestrun/testserver/TestServer.h"

namespace kestrun::bench {

inline constexpr std::size_t kKeyCount = 31;
inline constexpr std::size_t kPlayerCount = 64;

// 31 info keys and 64 players with colour-coded names.
testserver::Config busyQuake3Server();

// A status reply of exactly 8191 characters, the most a handle keeps: the keys of
// busyQuake3Server() and more player lines than fit, cut where the handle cuts, mid-line.
std::string fullStatusText();

} // namespace kestrun::bench
