// SPDX-License-Identifier: GPL-3.0-or-later
// Which rcon passwords and commands can reach a server at all.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kestrun/core/GameType.h"

namespace kestrun::core {

// What a CQServer handle keeps of a password; a longer one would be cut and so never match.
inline constexpr std::size_t kMaxPasswordLength = 63;

// Why `password` can never reach a server whole, in one line for the operator (no capital, no
// full stop, never the password itself); empty when it can. Servers split an rcon request into
// words, so a blank or a control character (a zero byte among them) can never match; a handle
// keeps 63 bytes.
std::string passwordProblem(std::string_view password);

// The longest rcon request a handle sends, "\xff\xff\xff\xffrcon PASSWORD COMMAND"; it cuts a
// longer one there.
inline constexpr std::size_t kMaxRconRequestLength = 8191;

// Why `command` cannot go out whole in one rcon request with `password`, in one line for the
// operator (no capital, no full stop, never the password); empty when it can. A cut command would
// do something nobody typed.
// `type` tells the request's form (DarkPlaces' secure one is longer); Unknown, before the game is
// known, takes the plain form.
std::string rconCommandProblem(std::string_view password, std::string_view command,
                               GameType type = GameType::Unknown);

} // namespace kestrun::core
