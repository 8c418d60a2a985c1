// Byte and text formats of the three games that the public header does not expose.
#pragma once

#include "kestrun/testserver/TestServer.h"

#include <string>
#include <string_view>

namespace kestrun::testserver {

inline constexpr std::string_view outOfBand = "\xff\xff\xff\xff";

// "\key\value" for each pair, in order.
std::string infoString(const std::vector<std::pair<std::string, std::string>>& keys);

// Console text of the "status" command.
std::string consoleStatus(const Config& config);

// Console text of a bare cvar name, which prints the variable.
std::string cvarPrint(Game game, const Cvar& cvar);

} // namespace kestrun::testserver
