// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServersFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "Prometheus.h"

namespace kestrun::exporter {

ServersFileResult readServers(std::string_view text, std::string_view fileName) {
    ServersFileResult result;
    const std::string file(fileName);
    core::ServerListResult list = core::parseServerList(text);
    if (!list.errors.empty()) {
        std::string more;
        if (list.errors.size() > 1)
            more = " (and " + std::to_string(list.errors.size() - 1) + " more lines)";
        result.error = file + ": " + list.errors.front() + more;
        return result;
    }
    if (list.servers.empty()) {
        result.error = file + " lists no servers";
        return result;
    }
    std::vector<query::RepeatedServer> repeated;
    query::distinctServers(list.servers, repeated);
    if (!repeated.empty()) {
        result.error = file + ": " + repeated.front().repeated.hostPort() +
                       " is listed twice (as " + repeated.front().first.hostPort() + " before)";
        return result;
    }
    std::map<std::string, std::string, std::less<>> named;
    for (std::size_t i = 0; i < list.servers.size(); ++i) {
        const core::ServerLabels& labels = list.labels[i];
        if (!labels.name.empty()) {
            const auto [at, added] = named.emplace(labels.name, list.servers[i].hostPort());
            if (!added) {
                result.error = file + ": the name \"" + labels.name + "\" of " +
                               list.servers[i].hostPort() + " is " + at->second + "'s already";
                result.servers.clear();
                return result;
            }
        }
        result.servers.push_back({std::move(list.servers[i]), labels});
    }
    result.ok = true;
    return result;
}

ServersFileResult readServersFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    if (stream)
        text << stream.rdbuf();
    if (!stream || stream.bad()) {
        ServersFileResult result;
        result.error = "cannot read " + path + ": " + std::strerror(errno);
        return result;
    }
    return readServers(text.str(), path);
}

} // namespace kestrun::exporter
