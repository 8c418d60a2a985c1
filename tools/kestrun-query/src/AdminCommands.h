// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's actions of the command line as console commands, and what their lists read back
// say: built by the core, so that the window and this client send the same commands.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Options.h"
#include "kestrun/core/AdminReplies.h"
#include "kestrun/core/Administration.h"

namespace kestrun::query {

// The command of bans, ban, unban, say, maps or map for the game `type` (never Unknown), or the
// core's refusal. unban with an address on an engine that removes bans by number needs the number
// first: unbanNumber gives it.
core::AdminCommand adminCommand(const Options& options, GameType type);

// Decimal digits only: a ban's number in its listing rather than an address.
bool isBanNumber(std::string_view text);

// Only the characters of an IPv4 or IPv6 address or range: what may be looked up in a ban list
// for its number, while anything else is left to the core's refusal.
bool looksLikeAddress(std::string_view text);

// Whether `bans` holds a ban on `target`: the same text, or the same address written as the one
// address of a range ("10.9.8.7/32").
bool listsBan(std::span<const core::Ban> bans, std::string_view target);

// The number the listing gives the ban on `target`; none when it lists none, or none numbered.
std::optional<int> unbanNumber(std::span<const core::Ban> bans, std::string_view target);

} // namespace kestrun::query
