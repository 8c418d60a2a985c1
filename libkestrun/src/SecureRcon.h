// SPDX-License-Identifier: GPL-3.0-or-later
// DarkPlaces' secure rcon: the password never travels, only an HMAC-MD4 of the command keyed
// with it, salted either with a challenge the server handed out or with the time of day.
#pragma once

#include <cstddef>
#include <string_view>

namespace kestrun {

inline constexpr std::size_t kHmacMd4Size = 16;

// HMAC-MD4(key, salt + " " + command), by nettle.
void hmac_md4(std::string_view key, std::string_view salt, std::string_view command,
              unsigned char (&digest)[kHmacMd4Size]);

// Writes "\xff\xff\xff\xffsrcon HMAC-MD4 <MODE> <digest> <salt> <command>" into `request` (MODE
// is "CHALLENGE" or "TIME"), with no closing zero byte: DarkPlaces would take one as part of the
// command, and the digest may hold zero bytes anyway. The command is cut to fit `capacity`.
// Returns the request's length.
std::size_t secure_rcon_request(char* request, std::size_t capacity, std::string_view mode,
                                std::string_view password, std::string_view salt,
                                std::string_view command);

// The challenge in a reply to "getchallenge": the text behind "\xff\xff\xff\xffchallenge " up to
// its first zero byte (the server may send more behind it). Empty when the datagram is no
// challenge.
std::string_view challenge_of(std::string_view datagram);

} // namespace kestrun
