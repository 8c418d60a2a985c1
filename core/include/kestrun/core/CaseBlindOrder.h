// The one order in which Kestrun sorts names: the platform's case-blind _stricmp.
#pragma once

#include <string_view>

namespace kestrun::core {

// Bytes as unsigned values after folding A-Z to a-z, so that an underscore sorts before every
// letter and a prefix first. Negative, 0 or positive.
inline int compareNoCase(std::string_view left, std::string_view right) {
    auto fold = [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return (byte >= 'A' && byte <= 'Z') ? byte - 'A' + 'a' : int(byte);
    };
    for (std::size_t i = 0;; ++i) {
        int a = i < left.size() ? fold(left[i]) : 0;
        int b = i < right.size() ? fold(right[i]) : 0;
        if (a != b || a == 0)
            return a - b;
    }
}

} // namespace kestrun::core
