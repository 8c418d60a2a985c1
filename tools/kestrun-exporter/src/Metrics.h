// SPDX-License-Identifier: GPL-3.0-or-later
// The text format of the exporter's last results, as a scrape gets it.
#pragma once

#include <span>
#include <string>

#include "ServerState.h"

namespace kestrun::exporter {

// For each server with a result: kestrun_up, kestrun_last_answer_timestamp_seconds (once it has
// ever answered) and, when it answered its last request, kestrun_players, kestrun_max_players
// (when the reply has a limit), kestrun_bots and kestrun_humans (when the reply tells its bots),
// kestrun_ping_seconds and kestrun_server_info (1, with hostname and map as the game draws them).
// Every series is labelled server="address:port", game (the one that answered, or as configured:
// "auto"), and the configured name and group where given. Each family's HELP and TYPE once, even
// when empty.
std::string renderServers(std::span<const ServerState> servers);

// The exporter's own families: rounds, requests, the last round's duration, whether the last
// reading of the servers file succeeded, the servers configured.
std::string renderExporter(const PollerCounters& counters, bool lastReloadOk,
                           std::size_t configured);

} // namespace kestrun::exporter
