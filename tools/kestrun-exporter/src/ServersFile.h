// SPDX-License-Identifier: GPL-3.0-or-later
// The exporter's servers: the file the operator keeps, read whole at start and at each reload.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kestrun/core/ServerList.h"

namespace kestrun::exporter {

struct ConfiguredServer {
    core::ServerAddress server;
    core::ServerLabels labels;

    // The server label's value and the key of its results: "address:port".
    std::string key() const { return server.hostPort(); }
    friend bool operator==(const ConfiguredServer&, const ConfiguredServer&) = default;
};

struct ServersFileResult {
    bool ok = false;
    std::vector<ConfiguredServer> servers;
    std::string error; // one line, naming the file, when not ok
};

// The servers of a list's text (core::parseServerList, names and groups included). Every line must
// be a server, each server and each name given once: a second listing would be a second series of
// the same labels, and a name two servers share would leave /probe?target= to guess.
ServersFileResult readServers(std::string_view text, std::string_view fileName);

// The same from the file; its unreadability is an error too.
ServersFileResult readServersFile(const std::string& path);

} // namespace kestrun::exporter
