// SPDX-License-Identifier: GPL-3.0-or-later
// Reading an rcon reply's lines and words, for the parsers of the operator's replies.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrun::core::reply {

inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

inline std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

inline std::vector<std::string_view> lines(std::string_view reply) {
    std::vector<std::string_view> result;
    while (!reply.empty()) {
        const std::size_t end = reply.find('\n');
        result.push_back(reply.substr(0, end));
        if (end == std::string_view::npos)
            break;
        reply.remove_prefix(end + 1);
    }
    return result;
}

// The words of a line, each a view into it, so that what lies between two words can be taken.
inline std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> result;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && isBlank(line[at]))
            ++at;
        const std::size_t start = at;
        while (at < line.size() && !isBlank(line[at]))
            ++at;
        if (at > start)
            result.push_back(line.substr(start, at - start));
    }
    return result;
}

// The text of `line` from the start of word `from` to the end of word `to`.
inline std::string_view span(std::string_view line, std::string_view from, std::string_view to) {
    const auto start = static_cast<std::size_t>(from.data() - line.data());
    const auto end = static_cast<std::size_t>(to.data() + to.size() - line.data());
    return line.substr(start, end - start);
}

template <typename Number>
std::optional<Number> number(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace kestrun::core::reply
