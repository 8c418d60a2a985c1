// SPDX-License-Identifier: GPL-3.0-or-later
// JSON text for server bytes: each byte is read as one Latin-1 character, so any byte string
// becomes valid UTF-8 JSON and comes back whole.
#pragma once

#include <string>
#include <string_view>

namespace kestrun::query {

// Appends `bytes` to `out` as a quoted JSON string: bytes below 0x20, '"' and '\\' escaped
// (\n, \t, \r, \b, \f or \u00XX), 0x7F as \u007f, 0x80..0xFF as the two UTF-8 bytes of
// U+0080..U+00FF, everything else as itself.
void appendJsonString(std::string& out, std::string_view bytes);

// The same, returned.
std::string jsonString(std::string_view bytes);

} // namespace kestrun::query
