// SPDX-License-Identifier: GPL-3.0-or-later
// Results of one server for the writers' tests: one that answered, one that did not.
#pragma once

#include <string>

#include "ListOutput.h"

namespace kestrun::query {

inline ServerResult answered(std::string address, std::uint16_t port, GameType type) {
    ServerResult result;
    result.server = {std::move(address), port, GameType::Unknown};
    result.ok = true;
    result.pingMs = 7;
    result.status.type = type;
    result.status.address = result.server.address;
    result.status.port = port;
    result.status.keys = {{"mapname", "q3dm17"}, {"sv_hostname", "^1Arena"}};
    result.status.players = {{"Sarge", 14, 63}, {"^4Blue^7Bot", 8, 0}};
    result.summary = {type, "^1Arena", "q3dm17", 2, 12};
    return result;
}

inline ServerResult silent(std::string address, std::uint16_t port, GameType type) {
    ServerResult result;
    result.server = {std::move(address), port, type};
    result.error = "no reply";
    return result;
}

} // namespace kestrun::query
