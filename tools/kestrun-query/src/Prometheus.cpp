// SPDX-License-Identifier: GPL-3.0-or-later
#include "Prometheus.h"

#include <cstdio>
#include <string_view>
#include <unordered_map>

#include <arpa/inet.h>

#include "PrometheusText.h"
#include "ShownText.h"

namespace kestrun::query {
namespace {

enum class Family { Up, Players, MaxPlayers, Ping, Info };

struct Metric {
    Family family;
    std::string_view name;
    std::string_view help;
};

constexpr Metric kMetrics[] = {
    {Family::Up, "kestrun_up",
     "Whether the game server answered the status request (1) or not (0)."},
    {Family::Players, "kestrun_players",
     "Players the game server lists in its status reply, bots included."},
    {Family::MaxPlayers, "kestrun_max_players",
     "The game server's player limit (maxclients, sv_maxclients)."},
    {Family::Ping, "kestrun_ping_seconds",
     "Time from the last status request to the game server's reply."},
    {Family::Info, "kestrun_server_info",
     "The game server's name and map as the game draws them; always 1."},
};

// The series of one server in one family, or nothing when it has none there.
void appendSeries(std::string& out, const Metric& metric, const ServerResult& result) {
    // Those that did not answer have only kestrun_up.
    if (metric.family != Family::Up && !result.ok)
        return;
    if (metric.family == Family::MaxPlayers && result.summary.maxPlayers < 0)
        return;
    out += metric.name;
    out += "{server=";
    appendLabelValue(out, result.server.hostPort());
    out += ",game=";
    appendLabelValue(out, resultType(result));
    char value[32];
    switch (metric.family) {
    case Family::Up:
        std::snprintf(value, sizeof value, "%d", result.ok ? 1 : 0);
        break;
    case Family::Players:
        std::snprintf(value, sizeof value, "%d", result.summary.players);
        break;
    case Family::MaxPlayers:
        std::snprintf(value, sizeof value, "%d", result.summary.maxPlayers);
        break;
    case Family::Ping:
        std::snprintf(value, sizeof value, "%.3f", result.pingMs / 1000.0);
        break;
    case Family::Info:
        out += ",name=";
        appendLabelValue(out, shownText(result.summary.name, result.summary.type));
        out += ",map=";
        appendLabelValue(out, shownText(result.summary.map, result.summary.type));
        std::snprintf(value, sizeof value, "1");
        break;
    }
    out += "} ";
    out += value;
    out += '\n';
}

// What makes two listings one server: the port and the host, numeric addresses by their value.
std::string identity(const core::ServerAddress& server) {
    std::string host = server.address;
    unsigned char bytes[16];
    char numeric[INET6_ADDRSTRLEN];
    if (inet_pton(AF_INET6, host.c_str(), bytes) == 1 &&
        inet_ntop(AF_INET6, bytes, numeric, sizeof numeric) != nullptr)
        host = numeric;
    for (char& c : host)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return host + " " + std::to_string(server.port);
}

} // namespace

std::string renderPrometheus(std::span<const ServerResult> results) {
    std::string out;
    for (const Metric& metric : kMetrics) {
        appendFamilyHead(out, metric.name, metric.help, "gauge");
        for (const ServerResult& result : results)
            appendSeries(out, metric, result);
    }
    return out;
}

std::vector<core::ServerAddress> distinctServers(std::span<const core::ServerAddress> servers,
                                                 std::vector<RepeatedServer>& repeated) {
    std::vector<core::ServerAddress> distinct;
    distinct.reserve(servers.size());
    std::unordered_map<std::string, std::size_t> seen;
    for (const core::ServerAddress& server : servers) {
        const auto [at, added] = seen.emplace(identity(server), distinct.size());
        if (added)
            distinct.push_back(server);
        else
            repeated.push_back({server, distinct[at->second]});
    }
    return distinct;
}

} // namespace kestrun::query
