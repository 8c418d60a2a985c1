// SPDX-License-Identifier: GPL-3.0-or-later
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

// Whether `text` begins with `prefix`, letters A-Z matching a-z: how the histories find an earlier
// entry of a server or a command.
inline bool beginsWithNoCase(std::string_view text, std::string_view prefix) {
    return prefix.size() <= text.size() &&
           compareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

} // namespace kestrun::core
