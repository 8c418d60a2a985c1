// SPDX-License-Identifier: GPL-3.0-or-later
// Where the rcon password comes from: never the command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrun::query {

// The environment variable that may hold the rcon password.
inline constexpr char kPasswordVariable[] = "KESTRUN_RCON_PASSWORD";

struct PasswordResult {
    std::string password;
    std::string error; // one line without prefix, never holding the password; empty on success
};

// The first line of `content` without a leading UTF-8 byte-order mark and its line end (LF, CR LF
// or a last CR).
std::string firstLine(std::string_view content);

// The password from the file named `file` when given (it wins), else from `environmentValue`
// when not null, else empty.
PasswordResult loadPassword(const std::optional<std::string>& file, const char* environmentValue);

} // namespace kestrun::query
