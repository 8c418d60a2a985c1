// What the game answers to one request datagram.
#pragma once

#include "kestrun/testserver/TestServer.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrun::testserver {

// The reply datagrams to a request; none when the game would ignore it. rcon commands may change
// config.
std::vector<std::string> respond(Config& config, std::string_view request);

} // namespace kestrun::testserver
