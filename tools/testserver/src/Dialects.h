// SPDX-License-Identifier: GPL-3.0-or-later
// Byte and text formats of the games that the public header does not expose.
#pragma once

#include "kestrun/testserver/TestServer.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrun::testserver {

inline constexpr std::string_view outOfBand = "\xff\xff\xff\xff";

// "\key\value" for each pair, in order.
std::string infoString(const std::vector<std::pair<std::string, std::string>>& keys);

// Console text of the "status" command.
std::string consoleStatus(const Config& config);

// Console text of a bare cvar name, which prints the variable.
std::string cvarPrint(Game game, const Cvar& cvar);

// DarkPlaces, whose formats live in DarkPlacesDialect.cpp.
std::string darkPlacesStatusReply(const Config& config, std::string_view challenge);
std::string darkPlacesInfoReply(const Config& config, std::string_view challenge);
std::vector<std::string> darkPlacesRconReply(const std::string& consoleText);
std::string darkPlacesConsoleStatus(const Config& config);
std::string darkPlacesDetailedStatus(const Config& config); // "status 1"
// "cvarlist PREFIX": the variables whose names begin with prefix; all when it is empty.
std::string darkPlacesCvarListing(const Config& config, std::string_view prefix);
std::string darkPlacesCvarPrint(const Cvar& cvar);

} // namespace kestrun::testserver
