// The reply to "cvarlist" read as the console variables it lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrun::core {

struct ConsoleVariable {
    std::string name;
    std::string value;
};

// The variables of a "cvarlist" listing (the reply's text without its head), in the order of
// its lines. Each line holding a double quote gives one: the value is the text between its first
// and second double quote (empty without a second), the name the last word before the first one.
// Lines without a double quote (the closing counts) and lines with nothing in front of it give
// none.
std::vector<ConsoleVariable> parseConsoleVariables(std::string_view listing);

} // namespace kestrun::core
