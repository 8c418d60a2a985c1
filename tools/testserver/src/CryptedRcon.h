// SPDX-License-Identifier: GPL-3.0-or-later
// mvdsv's crypted rcon (sv_crypt_rcon 1), checked as the server checks it.
#pragma once

#include <chrono>
#include <string_view>

namespace kestrun::testserver {

// How far the time in a crypted command may be from the server's clock (sv_timestamplen).
inline constexpr std::chrono::seconds cryptedRconTimeTolerance{60};

// Whether `field`, the word in the password's place, is 40 hex digits of SHA-1 over
// "rcon " + password + TIME + " " + each word of `command` and a blank, followed by TIME: 16 hex
// digits of the client's time_t, little-endian bytes, high nibble first, within the tolerance of
// `now`. An empty password takes nothing.
bool cryptedRconAccepted(std::string_view password, std::string_view field,
                         std::string_view command, std::chrono::system_clock::time_point now);

} // namespace kestrun::testserver
