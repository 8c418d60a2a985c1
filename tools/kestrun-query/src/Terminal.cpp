// SPDX-License-Identifier: GPL-3.0-or-later
#include "Terminal.h"

namespace kestrun::query {

std::string terminalSafe(std::string_view text, bool keepLineBreaks) {
    std::string result(text);
    for (std::size_t i = 0; i < result.size(); ++i) {
        auto byte = static_cast<unsigned char>(result[i]);
        if (keepLineBreaks && (byte == '\n' || byte == '\t'))
            continue;
        // C1 controls drive a terminal too, as Latin-1 bytes and in their UTF-8 form C2 80-9F.
        auto next = i + 1 < result.size() ? static_cast<unsigned char>(result[i + 1]) : 0;
        if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
            result[i] = result[i + 1] = '?';
            ++i;
        } else if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F)) {
            result[i] = '?';
        }
    }
    return result;
}

} // namespace kestrun::query
