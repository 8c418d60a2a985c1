// SPDX-License-Identifier: GPL-3.0-or-later
// What kestrun-query writes: output at once, and each failure as one line on standard error.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kestrun::query {

inline void write(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// "kestrun-query: MESSAGE" on standard error; returns `status`.
inline int fail(int status, const std::string& message) {
    write(stderr, "kestrun-query: " + message + "\n");
    return status;
}

} // namespace kestrun::query
