// SPDX-License-Identifier: GPL-3.0-or-later
// What the game answers to one request datagram.
#pragma once

#include "kestrun/testserver/TestServer.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrun::testserver {

// Whether the game answers request with its status reply, statusReply(config).
bool isStatusRequest(Game game, std::string_view request);

// Whether the game answers request with its plain info reply, infoReply(config): Quake 3's
// "getinfo" without a challenge.
bool isPlainInfoRequest(Game game, std::string_view request);

// The reply datagrams to a request; none when the game would ignore it. rcon commands may change
// config. DarkPlaces' requests go to DarkPlacesGate instead.
std::vector<std::string> respond(Config& config, std::string_view request);

} // namespace kestrun::testserver
