// SPDX-License-Identifier: GPL-3.0-or-later
#include "Password.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Terminal.h"
#include "kestrun/core/PasswordRule.h"

namespace kestrun::query {
namespace {

// A password file is read only up to its first line end, so a huge file costs nothing.
constexpr std::size_t kReadLimit = 4096;

} // namespace

std::string firstLine(std::string_view content) {
    // Editors on other systems start a file with a byte-order mark or end its lines with CR LF.
    constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";
    if (content.starts_with(kByteOrderMark))
        content.remove_prefix(kByteOrderMark.size());
    std::string_view line = content.substr(0, content.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return std::string(line);
}

PasswordResult loadPassword(const std::optional<std::string>& file, const char* environmentValue) {
    PasswordResult result;
    if (file) {
        std::FILE* stream = std::fopen(file->c_str(), "rb");
        if (stream == nullptr) {
            result.error =
                "cannot open password file '" + terminalSafe(*file) + "': " + std::strerror(errno);
            return result;
        }
        std::string content;
        char chunk[256];
        while (content.size() < kReadLimit && content.find('\n') == std::string::npos) {
            std::size_t got = std::fread(chunk, 1, sizeof chunk, stream);
            content.append(chunk, got);
            if (got < sizeof chunk)
                break;
        }
        bool failed = std::ferror(stream) != 0;
        int error = errno;
        std::fclose(stream);
        if (failed) {
            result.error =
                "cannot read password file '" + terminalSafe(*file) + "': " + std::strerror(error);
            return result;
        }
        result.password = firstLine(content);
    } else if (environmentValue != nullptr) {
        result.password = environmentValue;
    }
    std::string problem = core::passwordProblem(result.password);
    if (!problem.empty()) {
        result.password.clear();
        result.error = problem;
    }
    return result;
}

} // namespace kestrun::query
