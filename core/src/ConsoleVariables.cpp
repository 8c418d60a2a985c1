// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/ConsoleVariables.h"

#include <optional>

namespace kestrun::core {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The games print a column per flag in front of the name, 4 in Quake 2, 7 in Quake 3 1.32 and 9
// in ioquake3, which marks a variable made at the console with '?'. Taking the last word before
// the quote gives the name in all of them, since a name never holds a blank.
std::string_view nameBefore(std::string_view line, std::size_t quote) {
    std::size_t end = quote;
    while (end > 0 && isBlank(line[end - 1]))
        --end;
    std::size_t start = end;
    while (start > 0 && !isBlank(line[start - 1]))
        --start;
    return line.substr(start, end - start);
}

std::optional<ConsoleVariable> flagColumnsLine(std::string_view line) {
    std::size_t quote = line.find('"');
    if (quote == std::string_view::npos)
        return std::nullopt; // also the empty lines
    std::string_view name = nameBefore(line, quote);
    if (name.empty())
        return std::nullopt;
    // A listing cut at the reply's size limit can end inside a value: it shows empty.
    std::size_t closing = line.find('"', quote + 1);
    std::string_view value = closing == std::string_view::npos
                                 ? std::string_view()
                                 : line.substr(quote + 1, closing - quote - 1);
    return ConsoleVariable{std::string(name), std::string(value)};
}

// Nexuiz's rcon_restricted_commands holds quoted words in its value, so the value's own closing
// quote is the one the default follows.
std::optional<ConsoleVariable> darkPlacesLine(std::string_view line) {
    constexpr std::string_view kIs = " is \"";
    constexpr std::string_view kDefault = "\" [\"";
    std::size_t is = line.find(kIs);
    if (is == std::string_view::npos)
        return std::nullopt;
    std::size_t start = is + kIs.size();
    std::size_t end = line.find(kDefault, start);
    std::string_view value =
        end == std::string_view::npos ? std::string_view() : line.substr(start, end - start);
    return ConsoleVariable{std::string(nameBefore(line, is)), std::string(value)};
}

} // namespace

std::vector<ConsoleVariable> parseConsoleVariables(std::string_view listing, GameType type) {
    std::vector<ConsoleVariable> variables;
    while (!listing.empty()) {
        std::size_t end = listing.find('\n');
        std::string_view line = listing.substr(0, end);
        listing = end == std::string_view::npos ? std::string_view() : listing.substr(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        std::optional<ConsoleVariable> variable =
            consoleVariableLines(type) == ConsoleVariableLines::DarkPlaces ? darkPlacesLine(line)
                                                                           : flagColumnsLine(line);
        if (variable && !variable->name.empty())
            variables.push_back(std::move(*variable));
    }
    return variables;
}

} // namespace kestrun::core
