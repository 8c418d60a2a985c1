#include "Terminal.h"

namespace kestrun::query {

std::string terminalSafe(std::string_view text, bool keepLineBreaks) {
    std::string result(text);
    for (char& c : result) {
        auto byte = static_cast<unsigned char>(c);
        if (keepLineBreaks && (c == '\n' || c == '\t'))
            continue;
        if (byte < 0x20 || byte == 0x7F)
            c = '?';
    }
    return result;
}

} // namespace kestrun::query
