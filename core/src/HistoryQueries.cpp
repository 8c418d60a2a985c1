// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/HistoryQueries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <tuple>

#include "kestrun/core/ColourCodes.h"

namespace kestrun::core {
namespace {

// Condenses rounds and points into coarser series, and answers questions about them: uptime, a
// summary sentence, name searches and player sessions. A round first becomes a point of one round
// through pointOf; gatherInto then sorts such pieces and merges those starting in the same aligned
// span with combine. The round counts in a point say which of its figures hold anything, so the
// readers check them before using a minimum, maximum or mean. Times are whole seconds, and
// intervals include their start but not their end.
std::int64_t alignDown(std::int64_t at, std::int64_t span) {
    const std::int64_t rest = at % span;
    // The remainder of a negative time is negative, so one more span is taken off: -1 with a span
    // of 300 gives -300, not 0.
    return rest < 0 ? at - rest - span : at - rest;
}

// Adds `from` to `into`, both covering the same aligned span.
void combine(SeriesPoint& into, const SeriesPoint& from) {
    if (from.upRounds > 0) {
        // Means are weighted by their rounds: a mean of 10 over 3 rounds and one of 20 over 1 give
        // 50 / 4 = 12.5. The sum must be taken before the count grows.
        const double sum = into.playersMean * into.upRounds + from.playersMean * from.upRounds;
        // While there are no rounds yet the stored minimum means nothing, and its 0 would win over
        // every real one.
        into.playersMin =
            into.upRounds == 0 ? from.playersMin : std::min(into.playersMin, from.playersMin);
        into.playersMax = std::max(into.upRounds == 0 ? 0 : into.playersMax, from.playersMax);
        into.upRounds += from.upRounds;
        into.playersMean = sum / into.upRounds;
        if (!from.map.empty())
            into.map = from.map;
    }
    // Humans have a count of their own, since an answer may not tell them apart from bots;
    // dividing by upRounds would pull the mean down.
    if (from.humanRounds > 0) {
        const double sum = into.humansMean * into.humanRounds + from.humansMean * from.humanRounds;
        into.humansMin =
            into.humanRounds == 0 ? from.humansMin : std::min(into.humansMin, from.humansMin);
        into.humansMax = std::max(into.humanRounds == 0 ? 0 : into.humansMax, from.humansMax);
        into.humanRounds += from.humanRounds;
        into.humansMean = sum / into.humanRounds;
    }
    if (from.pingRounds > 0) {
        const double sum = into.pingMean * into.pingRounds + from.pingMean * from.pingRounds;
        into.pingMin = into.pingRounds == 0 ? from.pingMin : std::min(into.pingMin, from.pingMin);
        into.pingMax = std::max(into.pingRounds == 0 ? 0 : into.pingMax, from.pingMax);
        into.pingRounds += from.pingRounds;
        into.pingMean = sum / into.pingRounds;
    }
    // Missed rounds count here too, which is how a point shows that its server was down for part
    // of it.
    into.rounds += from.rounds;
}

// Makes a point of a single round, with each count 1 or 0. A negative number of humans or a
// negative ping means it was not told, and leaves that count at 0. The ping is taken whether or
// not the round was up.
SeriesPoint pointOf(const HistoryRound& round, std::int64_t from, std::int64_t to) {
    SeriesPoint point;
    point.from = from;
    point.to = to;
    point.rounds = 1;
    if (round.up) {
        point.upRounds = 1;
        point.playersMin = point.playersMax = round.players;
        point.playersMean = round.players;
        point.map = round.map;
        if (round.humans >= 0) {
            point.humanRounds = 1;
            point.humansMin = point.humansMax = round.humans;
            point.humansMean = round.humans;
        }
    }
    if (round.pingMs >= 0) {
        point.pingRounds = 1;
        point.pingMin = point.pingMax = round.pingMs;
        point.pingMean = round.pingMs;
    }
    return point;
}

// Gathers pieces into points of `span` seconds, which must be positive. A piece goes whole into
// the span its start lies in, even if it ends later, and spans without pieces get no point. With a
// span of 300, pieces from 610 and 890 share the point at 600, and one from 900 opens the next.
std::vector<SeriesPoint> gatherInto(std::vector<SeriesPoint> pieces, std::int64_t span) {
    // Stable, so that within a span the later piece's map is the one kept.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const SeriesPoint& a, const SeriesPoint& b) { return a.from < b.from; });
    std::vector<SeriesPoint> points;
    for (const SeriesPoint& piece : pieces) {
        const std::int64_t start = alignDown(piece.from, span);
        // The pieces are sorted, so a span's pieces are neighbours and only the last point can be
        // the one to add to.
        if (points.empty() || points.back().from != start) {
            SeriesPoint empty;
            empty.from = start;
            empty.to = start + span;
            points.push_back(empty);
        }
        combine(points.back(), piece);
    }
    return points;
}

std::string clock(std::int64_t at, std::int64_t utcOffset) {
    // Rounded down, so that times before 1970 work too: -30 without an offset is minute -1, which
    // the next line turns into 1439, or 23:59.
    const std::int64_t minutes = alignDown(at + utcOffset, 60) / 60;
    const std::int64_t ofDay = ((minutes % 1440) + 1440) % 1440;
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", int(ofDay / 60), int(ofDay % 60));
    return text;
}

// Changes ASCII letters only and ignores the locale, so the other bytes of a name, whatever their
// encoding, stay as they are.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

} // namespace

// Only a round's time decides its span, so the pieces need no length and start and end at the same
// time.
std::vector<SeriesPoint> gatherRounds(const std::vector<HistoryRound>& rounds, std::int64_t span) {
    std::vector<SeriesPoint> pieces;
    pieces.reserve(rounds.size());
    for (const HistoryRound& round : rounds)
        pieces.push_back(pointOf(round, round.at, round.at));
    return gatherInto(std::move(pieces), span);
}

std::vector<SeriesPoint> gatherPoints(const std::vector<SeriesPoint>& points, std::int64_t span) {
    return gatherInto(points, span);
}

// Gives each round a point of its own, lasting until the next round unless that is too far off.
// Pointers are sorted rather than rounds, which saves copying their names and leaves the caller's
// list in its order.
std::vector<SeriesPoint> roundPoints(const std::vector<HistoryRound>& rounds) {
    std::vector<const HistoryRound*> sorted;
    for (const HistoryRound& round : rounds)
        sorted.push_back(&round);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const HistoryRound* a, const HistoryRound* b) { return a->at < b->at; });
    std::vector<SeriesPoint> points;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const std::int64_t at = sorted[i]->at;
        const bool last = i + 1 == sorted.size();
        // The watch's spacing here: the smaller gap beside the round (the other may be a time
        // nobody watched); for the last, of the two gaps before it.
        auto gap = [&sorted](std::size_t after) {
            return sorted[after + 1]->at - sorted[after]->at;
        };
        std::int64_t spacing = 0;
        if (i > 0)
            spacing = gap(i - 1);
        // For rounds at 0, 30, 60 and 600, the one at 60 has gaps of 30 and 540 and takes 30; the
        // last has 540 and 30 before it and takes 30 as well. A lone round has no gap, so its
        // spacing is 0 and kRoundStandsFor decides.
        const std::int64_t other = !last ? gap(i) : i > 1 ? gap(i - 2) : spacing;
        spacing = i > 0 ? std::min(spacing, other) : other;
        // Until the next round, but at most twice the spacing (a silent server's back-off doubles
        // it); the last until the next was due.
        const std::int64_t standsFor = std::max(kRoundStandsFor, last ? spacing : 2 * spacing);
        const std::int64_t next = last ? at + standsFor : sorted[i + 1]->at;
        // The cap leaves a hole after a round when nobody watched for long, instead of stretching
        // its answer over that time.
        points.push_back(pointOf(*sorted[i], at, std::min(next, at + standsFor)));
    }
    return points;
}

// Joins three tiers into one series, oldest first: the hours, then the five minutes, then the
// rounds. A coarser point is taken only if it starts before the finer data does, so the finest
// tier is the one shown wherever it reaches.
std::vector<SeriesPoint> seriesOf(const std::vector<HistoryRound>& rounds,
                                  const std::vector<SeriesPoint>& fiveMinutes,
                                  const std::vector<SeriesPoint>& hours, std::int64_t from,
                                  std::int64_t to) {
    std::vector<SeriesPoint> whole = roundPoints(rounds);
    // Where the finer data begins. Without rounds it is the end of the range, which leaves the
    // whole range to the coarser tiers.
    std::int64_t finerFrom = whole.empty() ? to : std::max(from, whole.front().from);
    std::vector<SeriesPoint> series;
    auto takeBefore = [&](const std::vector<SeriesPoint>& tier) {
        std::vector<SeriesPoint> taken;
        for (const SeriesPoint& point : tier)
            if (point.from < finerFrom && point.to > from && point.from < to)
                taken.push_back(point);
        std::sort(taken.begin(), taken.end(),
                  [](const SeriesPoint& a, const SeriesPoint& b) { return a.from < b.from; });
        // Moves the limit back for the next, coarser tier; a tier that gave nothing leaves it
        // where it was.
        if (!taken.empty())
            finerFrom = taken.front().from;
        return taken;
    };
    // The five minutes must be taken before the hours, because this call sets the limit the hours
    // are held to.
    std::vector<SeriesPoint> five = takeBefore(fiveMinutes);
    std::vector<SeriesPoint> hourly = takeBefore(hours);
    series.insert(series.end(), hourly.begin(), hourly.end());
    series.insert(series.end(), five.begin(), five.end());
    for (const SeriesPoint& point : whole)
        if (point.from >= from && point.from < to)
            series.push_back(point);
    return series;
}

// The share of the recorded time the server was up, each point weighing as much as its overlap
// with the range. An hour at a share of 1 and an hour at 0.5 give 0.75. Time without points counts
// neither way, and -1 means that nothing was recorded.
double uptimeOf(const std::vector<SeriesPoint>& points, std::int64_t from, std::int64_t to) {
    double inside = 0, up = 0;
    for (const SeriesPoint& point : points) {
        const std::int64_t overlap = std::min(point.to, to) - std::max(point.from, from);
        if (overlap <= 0 || point.rounds == 0)
            continue;
        inside += double(overlap);
        up += double(overlap) * point.upShare();
    }
    return inside == 0 ? -1.0 : up / inside;
}

// True only if every answered round told its humans, and at least one was answered. A single one
// without them makes it false, as a maximum over only some of the rounds could mislead.
bool humansTold(const std::vector<SeriesPoint>& points) {
    bool told = false;
    for (const SeriesPoint& point : points) {
        if (point.upRounds > 0 && point.humanRounds != point.upRounds)
            return false;
        told = told || point.upRounds > 0;
    }
    return told;
}

std::string seriesSummary(const std::vector<SeriesPoint>& points, std::int64_t utcOffset) {
    if (points.empty())
        return "no rounds";
    const bool humans = humansTold(points);
    // What the busiest stretch is of: humans where every answer told them, else all players.
    const auto counted = [humans](const SeriesPoint& point) {
        return humans ? point.humansMax : point.playersMax;
    };
    double downSeconds = 0;
    // Stays -1 until a point with an answer is seen, which keeps a silent server apart from an
    // empty one, whose most is 0.
    int most = -1;
    int mostPlayers = -1;
    for (const SeriesPoint& point : points) {
        downSeconds += double(point.to - point.from) * (1.0 - point.upShare());
        if (point.upRounds > 0) {
            most = std::max(most, counted(point));
            mostPlayers = std::max(mostPlayers, point.playersMax);
        }
    }
    // Rounded to the nearest minute: 29 seconds down still read as never down, while 90 seconds
    // make 2 minutes.
    const long downMinutes = std::lround(downSeconds / 60);
    const std::string down = downMinutes == 0 ? "never down"
                             : downMinutes == 1
                                 ? "down 1 minute"
                                 : "down " + std::to_string(downMinutes) + " minutes";
    if (most < 0)
        return "no answer";
    if (mostPlayers == 0)
        return "empty throughout, " + down;
    if (most == 0) // every player a bot
        return "no humans throughout (" + std::to_string(mostPlayers) +
               (mostPlayers == 1 ? " bot" : " bots") + " at most), " + down;
    std::size_t first = 0;
    // Needs no bounds check: most is at least 1 here and came from one of these points, so the
    // search ends at it.
    while (points[first].upRounds == 0 || counted(points[first]) != most)
        ++first;
    std::size_t last = first;
    // Takes in only direct neighbours with the same maximum. For maxima of 2, 5, 5, 3, 5 the
    // stretch is the second and third point, and the later 5 is not mentioned.
    while (last + 1 < points.size() && points[last + 1].upRounds > 0 &&
           counted(points[last + 1]) == most)
        ++last;
    std::string sentence = "busiest " + clock(points[first].from, utcOffset) + " to " +
                           clock(points[last].to, utcOffset) + ", " + std::to_string(most);
    if (!humans)
        sentence += most == 1 ? " player at most" : " players at most";
    else {
        sentence += most == 1 ? " human at most" : " humans at most";
        if (mostPlayers > most)
            sentence += " (" + std::to_string(mostPlayers) + " players with bots)";
    }
    return sentence + ", " + down;
}

// Tries the name as sent and then without the colour codes of each dialect, since the name alone
// does not tell which dialect it is in.
bool nameMatches(std::string_view name, std::string_view query) {
    return containsIgnoringCase(name, query) ||
           containsIgnoringCase(withoutColourCodes(name, ColourDialect::Quake3), query) ||
           containsIgnoringCase(withoutColourCodes(name, ColourDialect::DarkPlaces), query);
}

// Must lower letters exactly as foldedName does, because the stored forms are compared with it
// byte for byte.
std::string foldedQuery(std::string_view query) {
    std::string folded(query);
    std::transform(folded.begin(), folded.end(), folded.begin(), lower);
    return folded;
}

// Puts a name's forms, lowered, in one string that a plain substring search can go through. The
// NUL after each form keeps a query without NULs from matching across the end of one and the start
// of the next.
std::string foldedName(std::string_view name) {
    const std::string forms[3] = {std::string(name),
                                  withoutColourCodes(name, ColourDialect::Quake3),
                                  withoutColourCodes(name, ColourDialect::DarkPlaces)};
    std::string folded;
    for (const std::string* form = forms; form != std::end(forms); ++form) {
        // Looks only among the forms before this one, so the first of equal forms is kept.
        if (std::find(forms, form, *form) != form)
            continue; // a name without codes is kept once
        folded += foldedQuery(*form);
        folded += '\0';
    }
    return folded;
}

// Joins a player's sightings on a server into sessions. A sighting less than `gap` after the last
// one extends the session: with a gap of 600, sightings at 0, 599 and 1198 are one session, and
// one at 1798 starts another, being exactly 600 later.
std::vector<PlayerSession> sessionsOf(const std::vector<HistoryRound>& rounds, std::int64_t gap) {
    std::vector<const HistoryRound*> sorted;
    for (const HistoryRound& round : rounds)
        sorted.push_back(&round);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const HistoryRound* a, const HistoryRound* b) { return a->at < b->at; });
    std::vector<PlayerSession> sessions;
    // Indexes rather than pointers, since the vector moves its sessions as it grows. They hold
    // only until the final sort.
    std::map<std::pair<std::string, std::string>, std::size_t> open; // (server, name) → index
    for (const HistoryRound* round : sorted) {
        for (const HistoryPlayer& player : round->names) {
            const auto key = std::make_pair(round->server, player.name);
            const auto found = open.find(key);
            if (found != open.end() && round->at - sessions[found->second].lastSeen < gap) {
                PlayerSession& session = sessions[found->second];
                session.lastSeen = round->at;
                session.bestScore = std::max(session.bestScore, player.score);
                continue;
            }
            // From here on the new session is the one extended; the older one stays in the list,
            // finished.
            open[key] = sessions.size();
            sessions.push_back({player.name, round->server, round->at, round->at, player.score});
        }
    }
    std::sort(sessions.begin(), sessions.end(), [](const PlayerSession& a, const PlayerSession& b) {
        return std::tie(a.server, a.firstSeen, a.name) < std::tie(b.server, b.firstSeen, b.name);
    });
    return sessions;
}

} // namespace kestrun::core
