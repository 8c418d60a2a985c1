// SPDX-License-Identifier: GPL-3.0-or-later
// Bounded copies into the fixed text fields of the handle.
#pragma once

#include <cstddef>
#include <cstring>

namespace kestrun {

// The length of `text`, looking at no more than `limit` bytes.
inline std::size_t bounded_length(const char* text, std::size_t limit) {
    std::size_t length = 0;
    while (length < limit && text[length] != '\0')
        ++length;
    return length;
}

// Copies at most `capacity - 1` of the `length` bytes at `source` and always terminates.
// Returns the number of bytes copied.
inline std::size_t copy_text(char* target, std::size_t capacity, const char* source,
                             std::size_t length) {
    std::size_t taken = length < capacity - 1 ? length : capacity - 1;
    std::memcpy(target, source, taken);
    target[taken] = '\0';
    return taken;
}

} // namespace kestrun
