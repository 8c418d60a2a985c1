// SPDX-License-Identifier: GPL-3.0-or-later
// How long a console command can be and still reach a server whole. A CQServer handle builds its
// request in an 8192-byte buffer and cuts what does not fit, so a longer command would go out as
// another one; the programs refuse it instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kestrun/core/GameType.h"

namespace kestrun::core {

// The longest command a handle sends whole for a server of `type` with a password of
// `passwordLength` bytes. The plain request is "\xff\xff\xff\xffrcon PASSWORD COMMAND" and a
// closing zero byte. DarkPlaces' secure request never carries the password but a digest and a
// salt, "\xff\xff\xff\xffsrcon HMAC-MD4 CHALLENGE DIGEST SALT COMMAND" without the zero byte, the
// salt a challenge of up to 64 characters or the time; the rule allows for the longest of them.
std::size_t longestRconCommand(GameType type, std::size_t passwordLength);

// For the operator, why a value with blanks cannot reach a server of `type` over rcon: the game
// rebuilds the command from its words without their quotes (rconKeepsQuotes), so that
// `set hostname "My Server"` runs as `set hostname My Server`. Empty for the games that keep them.
std::string blankValueProblem(GameType type);

// That sentence when `command` quotes a stretch with a blank or tab in it, else empty.
std::string quotedBlanksProblem(std::string_view command, GameType type);

} // namespace kestrun::core
