// SPDX-License-Identifier: GPL-3.0-or-later
#include "Metrics.h"

#include <cstdio>
#include <string_view>

#include "PrometheusText.h"
#include "ShownText.h"
#include "kestrun/core/GameType.h"

namespace kestrun::exporter {
namespace {

using query::appendFamilyHead;
using query::appendLabelValue;

enum class Family { Up, LastAnswer, Players, MaxPlayers, Bots, Humans, Ping, Info };

struct Metric {
    Family family;
    std::string_view name;
    std::string_view help;
};

constexpr Metric kMetrics[] = {
    {Family::Up, "kestrun_up",
     "Whether the game server answered its last status request (1) or not (0)."},
    {Family::LastAnswer, "kestrun_last_answer_timestamp_seconds",
     "When the game server last answered a status request, in seconds since the Unix epoch."},
    {Family::Players, "kestrun_players",
     "Players the game server lists in its status reply, bots included."},
    {Family::MaxPlayers, "kestrun_max_players",
     "The game server's player limit (maxclients, sv_maxclients)."},
    {Family::Bots, "kestrun_bots",
     "Bots among the players, where the status reply tells (bots, g_humanplayers)."},
    {Family::Humans, "kestrun_humans",
     "Players that are not bots, where the status reply tells its bots."},
    {Family::Ping, "kestrun_ping_seconds",
     "Time from the last status request to the game server's reply."},
    {Family::Info, "kestrun_server_info",
     "The game server's name and map as the game draws them; always 1."},
};

std::string_view gameOf(const ServerState& state) {
    return core::commandLineName(state.up ? state.summary.type : state.configured.server.type);
}

// Whether the server has a series in the family now.
bool hasSeries(Family family, const ServerState& state) {
    if (!state.asked)
        return false;
    switch (family) {
    case Family::Up:
        return true;
    case Family::LastAnswer:
        return state.lastAnswerAt.has_value();
    case Family::MaxPlayers:
        return state.up && state.summary.maxPlayers >= 0;
    case Family::Bots:
    case Family::Humans:
        return state.up && state.summary.bots.has_value();
    default:
        return state.up;
    }
}

void appendSeries(std::string& out, const Metric& metric, const ServerState& state) {
    out += metric.name;
    out += "{server=";
    appendLabelValue(out, state.configured.key());
    out += ",game=";
    appendLabelValue(out, gameOf(state));
    if (!state.configured.labels.name.empty()) {
        out += ",name=";
        appendLabelValue(out, state.configured.labels.name);
    }
    if (!state.configured.labels.group.empty()) {
        out += ",group=";
        appendLabelValue(out, state.configured.labels.group);
    }
    char value[48];
    switch (metric.family) {
    case Family::Up:
        std::snprintf(value, sizeof value, "%d", state.up ? 1 : 0);
        break;
    case Family::LastAnswer:
        std::snprintf(value, sizeof value, "%.3f", *state.lastAnswerAt);
        break;
    case Family::Players:
        std::snprintf(value, sizeof value, "%d", state.summary.players);
        break;
    case Family::MaxPlayers:
        std::snprintf(value, sizeof value, "%d", state.summary.maxPlayers);
        break;
    case Family::Bots:
        std::snprintf(value, sizeof value, "%d", *state.summary.bots);
        break;
    case Family::Humans:
        std::snprintf(value, sizeof value, "%d", core::humansOf(state.summary));
        break;
    case Family::Ping:
        std::snprintf(value, sizeof value, "%.3f", state.pingMs / 1000.0);
        break;
    case Family::Info:
        out += ",hostname=";
        appendLabelValue(out, query::shownText(state.summary.name, state.summary.type));
        out += ",map=";
        appendLabelValue(out, query::shownText(state.summary.map, state.summary.type));
        std::snprintf(value, sizeof value, "1");
        break;
    }
    out += "} ";
    out += value;
    out += '\n';
}

void appendSample(std::string& out, std::string_view name, std::string_view help,
                  std::string_view type, const char* format, auto number) {
    appendFamilyHead(out, name, help, type);
    char value[48];
    std::snprintf(value, sizeof value, format, number);
    out += name;
    out += ' ';
    out += value;
    out += '\n';
}

} // namespace

std::string renderServers(std::span<const ServerState> servers) {
    std::string out;
    out.reserve(servers.size() * 800);
    for (const Metric& metric : kMetrics) {
        appendFamilyHead(out, metric.name, metric.help, "gauge");
        for (const ServerState& state : servers)
            if (hasSeries(metric.family, state))
                appendSeries(out, metric, state);
    }
    return out;
}

std::string renderExporter(const PollerCounters& counters, bool lastReloadOk,
                           std::size_t configured) {
    std::string out;
    appendSample(out, "kestrun_exporter_rounds_total",
                 "Batches of servers asked together that have all had their result.", "counter",
                 "%llu", counters.rounds);
    appendSample(out, "kestrun_exporter_requests_total",
                 "Status requests asked of the game servers (a resend in one wait counts once).",
                 "counter", "%llu", counters.requests);
    appendSample(out, "kestrun_exporter_round_duration_seconds",
                 "From the asking of the last finished batch to its last result.", "gauge", "%.3f",
                 counters.lastRoundSeconds);
    appendSample(out, "kestrun_exporter_config_last_reload_successful",
                 "Whether the servers file was read whole at the last start or reload.", "gauge",
                 "%d", lastReloadOk ? 1 : 0);
    appendSample(out, "kestrun_exporter_servers", "Game servers configured.", "gauge", "%zu",
                 configured);
    return out;
}

} // namespace kestrun::exporter
