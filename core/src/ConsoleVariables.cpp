#include "kestrun/core/ConsoleVariables.h"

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

} // namespace

std::vector<ConsoleVariable> parseConsoleVariables(std::string_view listing) {
    std::vector<ConsoleVariable> variables;
    while (!listing.empty()) {
        std::size_t end = listing.find('\n');
        std::string_view line = listing.substr(0, end);
        listing = end == std::string_view::npos ? std::string_view() : listing.substr(end + 1);

        std::size_t quote = line.find('"');
        if (quote == std::string_view::npos)
            continue; // also the empty lines
        std::string_view name = nameBefore(line, quote);
        if (name.empty())
            continue;
        // A listing cut at the reply's size limit can end inside a value: it shows empty.
        std::size_t closing = line.find('"', quote + 1);
        std::string_view value = closing == std::string_view::npos
                                     ? std::string_view()
                                     : line.substr(quote + 1, closing - quote - 1);
        variables.push_back({std::string(name), std::string(value)});
    }
    return variables;
}

} // namespace kestrun::core
