// Server bytes and echoed arguments on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace kestrun::query {

// `text` with every byte below 0x20 and 0x7F replaced by '?', so that a server's bytes cannot
// drive a terminal and an error stays on one line; with `keepLineBreaks` a newline and a tab stay.
std::string terminalSafe(std::string_view text, bool keepLineBreaks = false);

} // namespace kestrun::query
