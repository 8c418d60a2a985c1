// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListOutput.h"

#include <algorithm>
#include <ctime>

#include "Json.h"
#include "ShownText.h"
#include "Terminal.h"

namespace kestrun::query {
namespace {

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
    // Without an answer there is no round trip to report, so the ping is null.
    out += result.ok ? std::to_string(result.pingMs) : "null";
    out += ", ";
}

} // namespace

std::string utcStamp(std::chrono::system_clock::time_point time) {
    // The stamp shows whole seconds, and any fraction is lost; the epoch itself gives
    // "1970-01-01T00:00:00Z".
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    // gmtime_r fills the local tm, where gmtime would use a buffer shared by the whole process.
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return stamp;
}

std::string_view resultType(const ServerResult& result) {
    // Once a server has answered, the game found in its status counts; before that, only the one
    // it was asked as.
    return core::commandLineName(result.ok ? result.status.type : result.server.type);
}

std::string renderResultText(const ServerResult& result, bool raw) {
    if (result.ok)
        return renderStatusText(result.status, raw);
    // The newline is added after terminalSafe, so the line break is not part of the text it
    // treats.
    return terminalSafe(result.server.hostPort() + ": " + result.error) + "\n";
}

std::string renderResultJson(const ServerResult& result) {
    std::string out = "{";
    // The head ends in a comma, so one of the two branches below must add a member or the object
    // would be invalid.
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

// Keeps just what two looks at a server are compared by. When it is down, map and players stay
// empty.
WatchedState watchedState(const ServerResult& result) {
    WatchedState state;
    state.ok = result.ok;
    if (!result.ok)
        return state;
    state.map = result.summary.map;
    for (const PlayerEntry& player : result.status.players)
        state.players.push_back(player.name);
    // Sorted so that the same players listed in another order compare equal. Duplicates stay, so a
    // second player of the same name counts as a change.
    std::sort(state.players.begin(), state.players.end());
    return state;
}

// Names what differs, in the fixed order state, map, players. A first look, or a server back up,
// lists all three, even if the map is the old one; a server gone down lists only "state". The
// views point to string literals, so they outlive this call.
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
    std::string out = "{\"time\": ";
    appendJsonString(out, utcStamp(time));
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
    // Both branches above end without a comma, so this member brings its own.
    out += ", \"changed\": [";
    for (std::size_t i = 0; i < changed.size(); ++i) {
        if (i > 0)
            out += ", ";
        appendJsonString(out, changed[i]);
    }
    out += "]}\n";
    return out;
}

// Builds one line from raw parts, with the colour codes of name and map handled by shownText for
// the game in the summary.
std::string renderWatchText(const ServerResult& result, std::span<const std::string_view> changed,
                            std::chrono::system_clock::time_point time, bool raw) {
    std::string line = utcStamp(time) + " " + result.server.hostPort() + " ";
    line += resultType(result);
    if (result.ok) {
        const core::ServerSummary& summary = result.summary;
        line += " up: \"" + shownText(summary.name, summary.type, raw) + "\" on " +
                shownText(summary.map, summary.type, raw) + ", " + std::to_string(summary.players);
        // An unknown maximum drops the slash too: "3 players" instead of "3/12 players".
        if (summary.maxPlayers >= 0)
            line += "/" + std::to_string(summary.maxPlayers);
        line += " players, " + std::to_string(result.pingMs) + " ms";
    } else {
        line += " down: " + result.error;
    }
    line += "; changed: ";
    // Gives "state, map" for two entries; with none, the line ends after "changed: ".
    for (std::size_t i = 0; i < changed.size(); ++i)
        line += (i > 0 ? ", " : "") + std::string(changed[i]);
    // Done once over the whole line, so the server's name, the map and the error text are all
    // covered.
    return terminalSafe(line) + "\n";
}

} // namespace kestrun::query
