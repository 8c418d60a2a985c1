// SPDX-License-Identifier: GPL-3.0-or-later
// The Prometheus text format of a list of servers, for node_exporter's text-file collector.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "ListOutput.h"

namespace kestrun::query {

// kestrun_up for every server; kestrun_players, kestrun_max_players (when the reply has a limit),
// kestrun_ping_seconds and kestrun_server_info (1, with the server's name and map as the game
// draws them) for those that answered; labelled server="address:port" and game. Each family's
// HELP and TYPE once; every label value valid UTF-8 (validUtf8) and escaped. Only the summaries
// are read, not the tables. The servers are to be distinct (distinctServers): a server listed
// twice would be two series of the same labels, which a reader rejects.
std::string renderPrometheus(std::span<const ServerResult> results);

// A server listed again, and the listing before it that stands for it.
struct RepeatedServer {
    core::ServerAddress repeated;
    core::ServerAddress first;
};

// `servers` with each server once: the first listing of each address and port stands, whatever
// the types (auto and q3 at one address and port are one server). A host is the same when its
// text is, letter case aside, or when both are numeric addresses of the same value ("::1" and
// "0::1"); names are not resolved.
std::vector<core::ServerAddress> distinctServers(std::span<const core::ServerAddress> servers,
                                                 std::vector<RepeatedServer>& repeated);

} // namespace kestrun::query
