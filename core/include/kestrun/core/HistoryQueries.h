// SPDX-License-Identifier: GPL-3.0-or-later
// What the history answers, as pure functions over its rows: rounds gathered into 5-minute and
// hourly points, one series from the three tiers, the share of time up, the sentence a screen
// reader is given for a graph, a player's name matched by part, and sessions from rounds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kestrun/core/HistoryRows.h"

namespace kestrun::core {

inline constexpr std::int64_t kFiveMinutes = 300;
inline constexpr std::int64_t kHour = 3600;
inline constexpr std::int64_t kDay = 86400;
// A player seen in rounds less than this apart is one session: more than two of the watch's
// longest back-off (two minutes), so that a server missing a round or two does not split it.
inline constexpr std::int64_t kSessionGap = 300;
// The least a whole round stands for in a series: the watch's longest back-off.
inline constexpr std::int64_t kRoundStandsFor = 120;

// Rounds into points of `span` seconds aligned on multiples of it (UTC), in time order. Rounds
// need not be sorted.
std::vector<SeriesPoint> gatherRounds(const std::vector<HistoryRound>& rounds, std::int64_t span);
// Points into longer points of `span` seconds, aligned likewise; counts, minima, maxima and means
// are what gathering the rounds themselves would have given.
std::vector<SeriesPoint> gatherPoints(const std::vector<SeriesPoint>& points, std::int64_t span);

// Whole rounds as points, in time order, each standing from its time to the next round's, but at
// most twice the watch's spacing there (the smaller gap beside it) and the last for that spacing,
// never less than kRoundStandsFor: a round of a watch asked every ten minutes stands for its ten
// minutes, and a round next to a time the window was closed does not stand for that time.
std::vector<SeriesPoint> roundPoints(const std::vector<HistoryRound>& rounds);

// One series of [from, to): whole rounds where kept, 5-minute points before the first kept
// round, hourly points before the first 5-minute point; points partly inside the span count.
std::vector<SeriesPoint> seriesOf(const std::vector<HistoryRound>& rounds,
                                  const std::vector<SeriesPoint>& fiveMinutes,
                                  const std::vector<SeriesPoint>& hours, std::int64_t from,
                                  std::int64_t to);

// The share of [from, to) the server was up, each point weighted by its time inside the span and
// up for its share of rounds; -1 when no point falls in the span.
double uptimeOf(const std::vector<SeriesPoint>& points, std::int64_t from, std::int64_t to);

// Whether the points tell humans apart from bots: every point that answered told them in each
// of its answered rounds (and one did answer).
bool humansTold(const std::vector<SeriesPoint>& points);

// The sentence that stands for a graph of `points`, in local time at `utcOffset` seconds:
// "busiest 21:00 to 23:00, 14 players at most, down 12 minutes". The busiest stretch is the
// first run of consecutive points that reach the most players, from its first point's start to
// its last point's end. Where the points tell humans (humansTold), it is of humans, with the most
// players bots included beside them where more: "busiest 21:00 to 23:00, 6 humans at most (9
// players with bots), never down", and "no humans throughout (3 bots at most), never down" when
// every player was a bot. Minutes down are each point's span times its share of rounds that did
// not answer, rounded to whole minutes; "never down" when none. "empty throughout" when no
// answered round had a player; "no answer" when none answered; "no rounds" for no points.
std::string seriesSummary(const std::vector<SeriesPoint>& points, std::int64_t utcOffset);

// Whether `query` is part of `name`, case ignored (ASCII), in the name as sent or without its
// Quake 3 or DarkPlaces colour codes; an empty query matches every name.
bool nameMatches(std::string_view name, std::string_view query);

// The forms of `name` nameMatches looks in (as sent, without Quake 3's codes, without
// DarkPlaces'), each once, lower-cased (ASCII) and each ended by a NUL byte, so that a store
// finds a name with one search of its folded form: for a query without a NUL byte,
// nameMatches(name, query) exactly when foldedName(name) contains foldedQuery(query).
std::string foldedName(std::string_view name);
std::string foldedQuery(std::string_view query);

// Sessions of each player of each server from rounds (in any order): a name seen again less
// than `gap` after it was last seen on that server goes on the same session. Ordered by server,
// then first seen, then name.
std::vector<PlayerSession> sessionsOf(const std::vector<HistoryRound>& rounds,
                                      std::int64_t gap = kSessionGap);

} // namespace kestrun::core
