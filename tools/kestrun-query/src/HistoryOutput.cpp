// SPDX-License-Identifier: GPL-3.0-or-later
#include "HistoryOutput.h"

#include <charconv>
#include <chrono>
#include <cmath>

#include "Json.h"
#include "ListOutput.h"
#include "ShownText.h"
#include "Terminal.h"
#include "kestrun/core/ServerList.h"

namespace kestrun::query {
namespace {

// Turns a server's history and the matching player sessions into one string, either terminal lines
// or one JSON object. The text renderers pass maps and player names through shown, which needs the
// game that gameOf reads from the server's text; the JSON renderers put strings through
// appendJsonString instead, so colour codes stay in. What was not told is skipped or drawn as "?"
// in text and becomes null in JSON. Rows keep the order they are given in, and nothing is kept
// between calls.
std::string stamp(std::int64_t at) {
    return utcStamp(std::chrono::system_clock::time_point{std::chrono::seconds{at}});
}

// Rounded to a whole number, without libm, which the executable leaves out. Never negative here.
long long rounded(double value) {
    // The cast cuts toward zero, so a half is added first: 49.6 becomes 50.1, then 50. A negative
    // value would come out wrong, -2.0 giving -1.
    return static_cast<long long>(value + 0.5);
}

// One decimal at most: "3.5", "3".
std::string mean(double value) {
    // Rounding happens in tenths before the split, so a carry reaches the whole part: 3.96 becomes
    // 40 tenths and prints as "4", where rounding the decimal alone would give "3.10".
    const long long tenths = rounded(value * 10);
    return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "");
}

std::string jsonNumber(double value) {
    // JSON has no infinity or NaN; to_chars would write "inf" or "nan" and spoil the whole object.
    if (!std::isfinite(value))
        return "null";
    char text[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // whatever the locale. That fits in 32 characters, and no terminating null is written, so the
    // end pointer gives the length.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// The game a stored server runs, for drawing its texts; Unknown draws none away.
core::GameType gameOf(const std::string& stored) {
    core::ServerAddressResult server = core::parseServerAddress(stored, core::GameType::Unknown);
    return server.ok ? server.server.type : core::GameType::Unknown;
}

std::string shown(const std::string& text, core::GameType type, bool raw) {
    // Colour codes come out first and terminalSafe runs last, so it also covers text that raw
    // leaves as it was.
    return terminalSafe(shownText(text, type, raw));
}

// -1 (not told) as JSON's null.
std::string orNull(int value) {
    return value < 0 ? "null" : std::to_string(value);
}

std::string plural(int count, const char* one, const char* many) {
    // Only 1 takes the singular, so no bots reads "0 bots".
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

} // namespace

std::string renderHistoryText(const ServerHistory& history, bool raw) {
    std::string out;
    for (const core::SeriesPoint& point : history.points) {
        // Times are in seconds and the division drops what is left over: 300 and 359 both give 5
        // minutes.
        const std::int64_t minutes = (point.to - point.from) / 60;
        out += stamp(point.from) + ' ' + std::to_string(minutes) + " min up " +
               std::to_string(rounded(point.upShare() * 100)) + '%';
        // With no round up there is no map or player count to tell, so the line ends after the
        // percentage.
        if (point.upRounds > 0) {
            out += ' ' + shown(point.map, gameOf(history.server), raw) + ' ' +
                   std::to_string(point.playersMin) + '-' + std::to_string(point.playersMax) +
                   " players (mean " + mean(point.playersMean) + ')';
            // Humans and pings have counters of their own, because an answered round may lack
            // either; the minimum, maximum and mean mean nothing while their counter is 0.
            if (point.humanRounds > 0)
                out += ' ' + std::to_string(point.humansMin) + '-' +
                       std::to_string(point.humansMax) + " humans (mean " + mean(point.humansMean) +
                       ')';
            if (point.pingRounds > 0)
                out += ' ' + std::to_string(point.pingMin) + '-' + std::to_string(point.pingMax) +
                       " ms (mean " + mean(point.pingMean) + ')';
        }
        out += '\n';
    }
    for (const core::HistoryRound& round : history.rounds) {
        out += stamp(round.at);
        // A down round has only its reason to show; the counts below are for answered rounds.
        if (!round.up) {
            out += " down (" + terminalSafe(round.whyNot) + ")\n";
            continue;
        }
        // A history asked for without a game can hold rounds from several stored forms, so the
        // game is read from each round's own server.
        const core::GameType type = gameOf(round.server);
        out += " up " + shown(round.map, type, raw) + ' ' + std::to_string(round.players) + '/' +
               (round.maxPlayers < 0 ? std::string("?") : std::to_string(round.maxPlayers));
        // Both numbers must be known, or the pair is dropped: 2 humans with bots at -1 prints
        // neither.
        if (round.humans >= 0 && round.bots >= 0)
            out += " (" + plural(round.humans, "human", "humans") + ", " +
                   plural(round.bots, "bot", "bots") + ')';
        // A ping of 0 is a real measurement; only a negative one is left out.
        if (round.pingMs >= 0)
            out += ' ' + std::to_string(round.pingMs) + " ms";
        out += '\n';
    }
    return out;
}

std::string renderHistoryJson(const ServerHistory& history) {
    std::string out = "{\"server\": ";
    appendJsonString(out, history.server);
    out += ", \"points\": [";
    for (std::size_t i = 0; i < history.points.size(); ++i) {
        const core::SeriesPoint& point = history.points[i];
        // The comma goes before each entry but the first, as JSON allows none after the last.
        out += i > 0 ? ", " : "";
        // Stamps hold just digits, '-', ':', 'T' and 'Z', so they are quoted by hand without
        // escaping.
        out += "{\"from\": \"" + stamp(point.from) + "\", \"to\": \"" + stamp(point.to) +
               "\", \"rounds\": " + std::to_string(point.rounds) +
               ", \"up_share\": " + jsonNumber(point.upShare()) + ", \"map\": ";
        appendJsonString(out, point.map);
        // Each group of minimum, maximum and mean depends on its own counter. The keys are written
        // either way, with null for a group without rounds, since a 0 would read as an empty
        // server or an instant reply.
        const bool up = point.upRounds > 0;
        const bool pinged = point.pingRounds > 0;
        const bool told = point.humanRounds > 0;
        out += ", \"players_min\": " + (up ? std::to_string(point.playersMin) : "null") +
               ", \"players_max\": " + (up ? std::to_string(point.playersMax) : "null") +
               ", \"players_mean\": " + (up ? jsonNumber(point.playersMean) : "null") +
               ", \"humans_min\": " + (told ? std::to_string(point.humansMin) : "null") +
               ", \"humans_max\": " + (told ? std::to_string(point.humansMax) : "null") +
               ", \"humans_mean\": " + (told ? jsonNumber(point.humansMean) : "null") +
               ", \"ping_ms_min\": " + (pinged ? std::to_string(point.pingMin) : "null") +
               ", \"ping_ms_max\": " + (pinged ? std::to_string(point.pingMax) : "null") +
               ", \"ping_ms_mean\": " + (pinged ? jsonNumber(point.pingMean) : "null") + '}';
    }
    out += "], \"rounds\": [";
    for (std::size_t i = 0; i < history.rounds.size(); ++i) {
        const core::HistoryRound& round = history.rounds[i];
        out += i > 0 ? ", " : "";
        out += "{\"time\": \"" + stamp(round.at) + '"';
        // A down round gets a shorter object, with "error" in place of the map and counts, so
        // readers must look at "ok" first.
        if (!round.up) {
            out += ", \"ok\": false, \"error\": ";
            appendJsonString(out, round.whyNot);
            out += '}';
            continue;
        }
        out += ", \"ok\": true, \"map\": ";
        appendJsonString(out, round.map);
        // The player count is written as it stands, while the other numbers may be -1 and go
        // through orNull.
        out += ", \"players\": " + std::to_string(round.players) +
               ", \"max_players\": " + orNull(round.maxPlayers) +
               ", \"humans\": " + orNull(round.humans) + ", \"bots\": " + orNull(round.bots) +
               ", \"ping_ms\": " + orNull(round.pingMs) + '}';
    }
    out += "]}\n";
    return out;
}

std::string renderSeenText(const std::vector<core::PlayerSession>& sessions, bool raw) {
    std::string out;
    // Two spaces part the fields, since a name may itself hold single ones. No sessions gives an
    // empty string.
    for (const core::PlayerSession& session : sessions)
        out += shown(session.name, gameOf(session.server), raw) + "  " +
               terminalSafe(session.server) + "  " + stamp(session.firstSeen) + " to " +
               stamp(session.lastSeen) + "  best score " + std::to_string(session.bestScore) + '\n';
    return out;
}

std::string renderSeenJson(const std::string& query,
                           const std::vector<core::PlayerSession>& sessions) {
    // The name searched for is repeated at the top, so a search without matches still yields a
    // full object with an empty "sessions" list.
    std::string out = "{\"name\": ";
    appendJsonString(out, query);
    out += ", \"sessions\": [";
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        const core::PlayerSession& session = sessions[i];
        out += i > 0 ? ", " : "";
        out += "{\"name\": ";
        appendJsonString(out, session.name);
        out += ", \"server\": ";
        appendJsonString(out, session.server);
        out += ", \"first_seen\": \"" + stamp(session.firstSeen) + "\", \"last_seen\": \"" +
               stamp(session.lastSeen) +
               "\", \"best_score\": " + std::to_string(session.bestScore) + '}';
    }
    out += "]}\n";
    return out;
}

} // namespace kestrun::query
