// SPDX-License-Identifier: GPL-3.0-or-later
// Server bytes and echoed arguments on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace kestrun::query {

// `text` with every control character replaced by '?' (bytes below 0x20, 0x7F, the C1 bytes
// 0x80-0x9F and their UTF-8 form C2 80-C2 9F), so that a server's bytes cannot drive a terminal
// and an error stays on one line; with `keepLineBreaks` a newline and a tab stay.
std::string terminalSafe(std::string_view text, bool keepLineBreaks = false);

} // namespace kestrun::query
