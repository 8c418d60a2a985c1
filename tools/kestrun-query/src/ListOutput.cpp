#include "ListOutput.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "Json.h"
#include "Terminal.h"
#include "kestrun/core/HostPort.h"

namespace kestrun::query {
namespace {

std::string hostPort(const core::ServerAddress& server) {
    return core::bracketedHost(server.address) + ":" + std::to_string(server.port);
}

// "address", "port", "type", "ok" and "ping_ms", each followed by ", ".
void appendHead(std::string& out, const ServerResult& result) {
    out += "\"address\": ";
    appendJsonString(out, result.server.address);
    out += ", \"port\": ";
    out += std::to_string(result.server.port);
    out += ", \"type\": ";
    appendJsonString(out, resultType(result));
    out += result.ok ? ", \"ok\": true" : ", \"ok\": false";
    out += ", \"ping_ms\": ";
    out += result.ok ? std::to_string(result.pingMs) : "null";
    out += ", ";
}

// A label value of the exposition format: backslash, double quote and line feed escaped.
void appendLabelValue(std::string& out, std::string_view value) {
    out += '"';
    for (char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    out += '"';
}

struct Metric {
    std::string_view name;
    std::string_view help;
};

} // namespace

std::string_view resultType(const ServerResult& result) {
    return core::commandLineName(result.ok ? result.status.type : result.server.type);
}

std::string renderResultText(const ServerResult& result) {
    if (result.ok)
        return renderStatusText(result.status);
    return terminalSafe(hostPort(result.server) + ": " + result.error) + "\n";
}

std::string renderResultJson(const ServerResult& result) {
    std::string out = "{";
    appendHead(out, result);
    if (result.ok) {
        appendStatusTables(out, result.status);
    } else {
        out += "\"error\": ";
        appendJsonString(out, result.error);
    }
    out += "}\n";
    return out;
}

std::string renderPrometheus(std::span<const ServerResult> results) {
    static constexpr Metric metrics[] = {
        {"kestrun_up", "Whether the game server answered the status request (1) or not (0)."},
        {"kestrun_players", "Players the game server lists in its status reply, bots included."},
        {"kestrun_max_players", "The game server's player limit (maxclients, sv_maxclients)."},
        {"kestrun_ping_seconds", "Time from the last status request to the game server's reply."},
    };
    std::string out;
    for (std::size_t metric = 0; metric < std::size(metrics); ++metric) {
        out += "# HELP ";
        out += metrics[metric].name;
        out += ' ';
        out += metrics[metric].help;
        out += "\n# TYPE ";
        out += metrics[metric].name;
        out += " gauge\n";
        for (const ServerResult& result : results) {
            // Those that did not answer have only kestrun_up.
            if (metric > 0 && !result.ok)
                continue;
            char value[32];
            if (metric == 0) {
                std::snprintf(value, sizeof value, "%d", result.ok ? 1 : 0);
            } else if (metric == 1) {
                std::snprintf(value, sizeof value, "%d", result.summary.players);
            } else if (metric == 2) {
                if (result.summary.maxPlayers < 0)
                    continue;
                std::snprintf(value, sizeof value, "%d", result.summary.maxPlayers);
            } else {
                std::snprintf(value, sizeof value, "%.3f", result.pingMs / 1000.0);
            }
            out += metrics[metric].name;
            out += "{server=";
            appendLabelValue(out, hostPort(result.server));
            out += ",game=";
            appendLabelValue(out, resultType(result));
            out += "} ";
            out += value;
            out += '\n';
        }
    }
    return out;
}

WatchedState watchedState(const ServerResult& result) {
    WatchedState state;
    state.ok = result.ok;
    if (!result.ok)
        return state;
    state.map = result.summary.map;
    for (const PlayerEntry& player : result.status.players)
        state.players.push_back(player.name);
    std::sort(state.players.begin(), state.players.end());
    return state;
}

std::vector<std::string_view> changes(const std::optional<WatchedState>& before,
                                      const WatchedState& now) {
    std::vector<std::string_view> changed;
    if (!before || before->ok != now.ok)
        changed.push_back("state");
    // A server that does not answer has no map or players to compare.
    if (now.ok && (!before || !before->ok || before->map != now.map))
        changed.push_back("map");
    if (now.ok && (!before || !before->ok || before->players != now.players))
        changed.push_back("players");
    return changed;
}

std::string renderWatchJson(const ServerResult& result, std::span<const std::string_view> changed,
                            std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);

    std::string out = "{\"time\": ";
    appendJsonString(out, stamp);
    out += ", ";
    appendHead(out, result);
    if (result.ok) {
        out += "\"name\": ";
        appendJsonString(out, result.summary.name);
        out += ", \"map\": ";
        appendJsonString(out, result.summary.map);
        out += ", \"max_players\": ";
        out += result.summary.maxPlayers < 0 ? "null" : std::to_string(result.summary.maxPlayers);
        out += ", ";
        appendPlayers(out, result.status);
    } else {
        out += "\"error\": ";
        appendJsonString(out, result.error);
    }
    out += ", \"changed\": [";
    for (std::size_t i = 0; i < changed.size(); ++i) {
        if (i > 0)
            out += ", ";
        appendJsonString(out, changed[i]);
    }
    out += "]}\n";
    return out;
}

} // namespace kestrun::query
