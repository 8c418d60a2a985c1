// SPDX-License-Identifier: GPL-3.0-or-later
// The history's pure queries: gathering rounds into points, one series from three tiers, uptime,
// the sentence for a screen reader, the name match and sessions from rounds.
#include "kestrun/core/HistoryQueries.h"

#include <gtest/gtest.h>

namespace kestrun::core {
// Runs the history queries on small hand-built inputs and compares the results with tables of
// expected values. The helpers up, told, down and with build single rounds, while point and
// withHumans build points already gathered, so a query that takes points can be tested without
// gathering first. Rounds flow through gatherRounds into points, gatherPoints makes those coarser,
// and seriesOf, uptimeOf and seriesSummary read the points; name matching and sessions stand
// apart. This printer sits in the namespace of PlayerSession because GoogleTest finds it by
// argument-dependent lookup, and failed session comparisons then show readable text.
void PrintTo(const PlayerSession& s, std::ostream* out) {
    *out << s.name << "@" << s.server << " " << s.firstSeen << ".." << s.lastSeen << " best "
         << s.bestScore;
}
} // namespace kestrun::core

namespace {

namespace core = kestrun::core;
using core::HistoryRound;
using core::SeriesPoint;

// A ping of -1 means that none was measured: such a round still counts as up and its players
// count, but it adds nothing to the ping figures. Humans and bots keep their defaults, which the
// queries take as not told.
HistoryRound up(std::int64_t at, int players, int ping = -1, const char* map = "dm4") {
    HistoryRound round;
    round.server = "127.0.0.1:27500:QW";
    round.at = at;
    round.up = true;
    round.players = players;
    round.pingMs = ping;
    round.map = map;
    return round;
}

// A round that told its humans apart from its bots.
HistoryRound told(std::int64_t at, int humans, int bots, int ping = -1) {
    // The player count includes the bots, so told(600, 0, 3) is a round with 3 players and 0
    // humans. That differs from up(600, 3), where nobody knows how many of the 3 are human.
    HistoryRound round = up(at, humans + bots, ping);
    round.humans = humans;
    round.bots = bots;
    return round;
}

// The up flag keeps its default, which the queries count as a round without an answer. Players,
// ping and map are left alone too, and must not leak into the minimum or mean of a point.
HistoryRound down(std::int64_t at) {
    HistoryRound round;
    round.server = "127.0.0.1:27500:QW";
    round.at = at;
    round.whyNot = "no answer";
    return round;
}

// The round is taken by value, so the result of up can be passed straight in. The server is
// overwritten even when the argument is left out, and the player count is not adjusted to the
// number of names.
HistoryRound with(HistoryRound round, std::vector<core::HistoryPlayer> names,
                  const char* server = "127.0.0.1:27500:QW") {
    round.names = std::move(names);
    round.server = server;
    return round;
}

// Ping, map and human figures stay at their defaults. Uptime and summary tests need only the span,
// the rounds and the players.
SeriesPoint point(std::int64_t from, std::int64_t to, int rounds, int upRounds, int playersMin,
                  int playersMax, double playersMean) {
    SeriesPoint p;
    p.from = from;
    p.to = to;
    p.rounds = rounds;
    p.upRounds = upRounds;
    p.playersMin = playersMin;
    p.playersMax = playersMax;
    p.playersMean = playersMean;
    return p;
}

// Setting humanRounds equal to upRounds says that each answered round told its humans. The summary
// speaks of humans only when this holds for the answered points, so one plain point among them
// switches the sentence back to players.
SeriesPoint withHumans(SeriesPoint p, int humansMin, int humansMax, double humansMean) {
    p.humanRounds = p.upRounds;
    p.humansMin = humansMin;
    p.humansMax = humansMax;
    p.humansMean = humansMean;
    return p;
}

TEST(HistoryQueries, GatherRounds) {
    struct Case {
        const char* what;
        std::vector<HistoryRound> rounds;
        std::int64_t span;
        // from, rounds, up, players min/max/mean, ping rounds/min/max/mean, map
        std::vector<std::tuple<std::int64_t, int, int, int, int, double, int, int, int, double,
                               std::string>>
            points;
        // human rounds, humans min/max/mean of each point; none told when left out
        std::vector<std::tuple<int, int, int, double>> humans = {};
    };
    // The mixed case shows who counts where. Its four answered rounds have 3, 5, 9 and 4 players,
    // so the mean is 21 / 4 = 5.25; only three told their humans, 0, 2 and 4, so that mean is 6 /
    // 3 = 2. The down round raises the round count to 5 and nothing else. A point's map is that of
    // its latest answered round, not of the last in the input. Time -10 belongs to the span from
    // -300, where division that truncates towards zero would give 0.
    const Case cases[] = {
        {"none", {}, 300, {}},
        {"one span, unsorted",
         {up(620, 4, 30, "e1m1"), up(600, 2, 50, "dm4"), up(610, 6, -1, "dm6")},
         300,
         {{600, 3, 3, 2, 6, 4.0, 2, 30, 50, 40.0, "e1m1"}}},
        {"down rounds count towards rounds only",
         {up(600, 8, 40), down(610), down(620), up(630, 2, 20)},
         300,
         {{600, 4, 2, 2, 8, 5.0, 2, 20, 40, 30.0, "dm4"}}},
        {"the edge of a span starts the next",
         {up(899, 1), up(900, 3)},
         300,
         {{600, 1, 1, 1, 1, 1.0, 0, 0, 0, 0.0, "dm4"},
          {900, 1, 1, 3, 3, 3.0, 0, 0, 0, 0.0, "dm4"}}},
        {"only down", {down(10), down(20)}, 3600, {{0, 2, 0, 0, 0, 0.0, 0, 0, 0, 0.0, ""}}},
        {"before the epoch aligns down",
         {up(-10, 5)},
         300,
         {{-300, 1, 1, 5, 5, 5.0, 0, 0, 0, 0.0, "dm4"}}},
        {"humans of the rounds that told them, bots apart",
         {told(600, 0, 3), told(610, 2, 3), up(620, 9), told(630, 4, 0), down(640)},
         300,
         {{600, 5, 4, 3, 9, 5.25, 0, 0, 0, 0.0, "dm4"}},
         {{3, 0, 4, 2.0}}},
        {"a span that told none beside one that did",
         {up(0, 2), told(300, 1, 7)},
         300,
         {{0, 1, 1, 2, 2, 2.0, 0, 0, 0, 0.0, "dm4"}, {300, 1, 1, 8, 8, 8.0, 0, 0, 0, 0.0, "dm4"}},
         {{0, 0, 0, 0.0}, {1, 1, 1, 1.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<SeriesPoint> points = core::gatherRounds(c.rounds, c.span);
        // An empty list of humans stands for "none told" in all points. Otherwise it needs one
        // entry per point, because the loop below reads both lists with the same index.
        ASSERT_TRUE(c.humans.empty() || c.humans.size() == c.points.size());
        // This has to be an ASSERT: with an EXPECT the loop would go on and read past the end of
        // the expected points.
        ASSERT_EQ(points.size(), c.points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto& [from, rounds, upRounds, pmin, pmax, pmean, pingRounds, pingMin, pingMax,
                         pingMean, map] = c.points[i];
            EXPECT_EQ(points[i].from, from);
            // A point covers its full span even if its rounds fill only a part of it.
            EXPECT_EQ(points[i].to, from + c.span);
            EXPECT_EQ(points[i].rounds, rounds);
            EXPECT_EQ(points[i].upRounds, upRounds);
            EXPECT_EQ(points[i].playersMin, pmin);
            EXPECT_EQ(points[i].playersMax, pmax);
            EXPECT_DOUBLE_EQ(points[i].playersMean, pmean);
            EXPECT_EQ(points[i].pingRounds, pingRounds);
            EXPECT_EQ(points[i].pingMin, pingMin);
            EXPECT_EQ(points[i].pingMax, pingMax);
            EXPECT_DOUBLE_EQ(points[i].pingMean, pingMean);
            EXPECT_EQ(points[i].map, map);
            // The empty tuple is value-initialised, so all four figures are zero, which is what a
            // point without human rounds must hold.
            const auto [humanRounds, hmin, hmax, hmean] =
                c.humans.empty() ? std::tuple<int, int, int, double>{} : c.humans[i];
            EXPECT_EQ(points[i].humanRounds, humanRounds);
            EXPECT_EQ(points[i].humansMin, hmin);
            EXPECT_EQ(points[i].humansMax, hmax);
            EXPECT_DOUBLE_EQ(points[i].humansMean, hmean);
        }
    }
}

// Gathering 5-minute points into hours gives what gathering the rounds into hours gives.
TEST(HistoryQueries, GatherPointsAsRounds) {
    struct Case {
        const char* what;
        std::vector<HistoryRound> rounds;
    };
    // Means must be weighted by the answered rounds. In the first case the 5-minute means are 5
    // from two rounds, 4 from one and 2 from one: (10 + 4 + 2) / 4 = 4, while a plain mean of the
    // three would be about 3.67. In the second, the all-down span has a minimum of 0 that must not
    // replace the real minimum of 3. Ping and humans need their own weights, since not every
    // answered round gives them.
    const Case cases[] = {
        {"uneven spans", {up(0, 1, 10), up(10, 9, 90), up(400, 4), down(700), up(3500, 2, 5)}},
        {"a span all down between", {up(0, 3), down(300), down(310), up(900, 7, 60)}},
        {"two hours", {up(3599, 1), up(3600, 2), down(7100), up(7199, 12, 1)}},
        {"humans told in some spans, not in others",
         {told(0, 5, 1), up(10, 3), told(400, 0, 8), down(700), told(900, 2, 2), told(3500, 7, 0)}},
        {"humans told throughout", {told(0, 1, 3), told(300, 3, 3), told(3000, 6, 0, 20)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An hour is a whole number of 5-minute spans, so no fine point crosses the edge of a
        // coarse one. With spans that do not divide evenly the two ways could differ.
        EXPECT_EQ(core::gatherPoints(core::gatherRounds(c.rounds, 300), 3600),
                  core::gatherRounds(c.rounds, 3600));
    }
}

TEST(HistoryQueries, SeriesTakesTheFinestTierKept) {
    const std::vector<HistoryRound> rounds = {up(7200, 5), up(7210, 6)};
    const std::vector<SeriesPoint> fives = {point(3600, 3900, 30, 30, 1, 1, 1),
                                            point(6900, 7200, 30, 30, 2, 2, 2)};
    // The second hour overlaps the 5-minute points, which begin at 3600. It is dropped whole,
    // although those points leave 3900 to 6900 uncovered: a coarser tier serves only the time
    // before the finer one starts.
    const std::vector<SeriesPoint> hours = {point(0, 3600, 360, 360, 3, 3, 3),
                                            point(3600, 7200, 360, 360, 9, 9, 9)};
    struct Case {
        const char* what;
        std::int64_t from, to;
        std::vector<std::int64_t> starts;
    };
    // Touching an edge is not enough to be included: the point from 6900 to 7200 is absent when
    // the span starts at 7200. One that reaches into the span is returned with its own start, as
    // 3600 is for a span from 3700.
    const Case cases[] = {
        {"all tiers, finer first where they overlap", 0, 8000, {0, 3600, 6900, 7200, 7210}},
        {"a point partly inside counts", 3700, 7205, {3600, 6900, 7200}},
        {"only rounds", 7200, 7300, {7200, 7210}},
        {"only hours", 0, 3000, {0}},
        {"nothing", 9000, 9900, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::int64_t> starts;
        for (const SeriesPoint& p : core::seriesOf(rounds, fives, hours, c.from, c.to))
            starts.push_back(p.from);
        EXPECT_EQ(starts, c.starts);
    }
}

// A round stands until the next one, but not across a time nobody watched.
TEST(HistoryQueries, RoundsStandUntilTheNextAtMostTwiceTheWatchsSpacing) {
    using Spans = std::vector<std::pair<std::int64_t, std::int64_t>>;
    struct Case {
        const char* what;
        std::vector<HistoryRound> rounds;
        Spans spans;
    };
    // Before a long pause a round stands for twice the gap that preceded it: after a gap of 100
    // the round at 100 ends at 300, and after 600 the one at 1200 ends at 2400. Short gaps do not
    // shrink this below 120 seconds, so the round at 510 ends at 630, and a single round gets the
    // same 120. The pause itself is not taken for the spacing: the round at 9000 stands 600
    // seconds, not twice 7800.
    const Case cases[] = {
        {"every 10 s, closed for a while, in any order",
         {up(100, 1), up(0, 1), up(500, 1), up(510, 1)},
         {{0, 100}, {100, 300}, {500, 510}, {510, 630}}},
        {"asked every ten minutes, then closed for two hours",
         {up(0, 1), up(600, 1), up(1200, 1), up(9000, 1)},
         {{0, 600}, {600, 1200}, {1200, 2400}, {9000, 9600}}},
        {"a silent server's back-off doubling",
         {up(0, 1), up(10, 1), up(30, 1), up(70, 1), up(150, 1)},
         {{0, 10}, {10, 30}, {30, 70}, {70, 150}, {150, 270}}},
        {"one round", {up(50, 1)}, {{50, 170}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Spans spans;
        // The points come back in order of time even though the first case hands its rounds over
        // unsorted.
        for (const SeriesPoint& p : core::roundPoints(c.rounds))
            spans.emplace_back(p.from, p.to);
        EXPECT_EQ(spans, c.spans);
    }
}

TEST(HistoryQueries, Uptime) {
    struct Case {
        const char* what;
        std::vector<SeriesPoint> points;
        std::int64_t from, to;
        double share;
    };
    // In the weighted case 100 of the 400 seconds asked for lie in the point that was up and 300
    // in the one that was down, so the share is 0.25. Where no point reaches into the span the
    // result is -1, which keeps "nothing recorded" apart from 0, "always down".
    const Case cases[] = {
        {"nothing", {}, 0, 100, -1},
        {"all up", {point(0, 300, 30, 30, 0, 0, 0)}, 0, 300, 1},
        {"half of its rounds", {point(0, 300, 30, 15, 0, 0, 0)}, 0, 300, 0.5},
        {"weighted by the time inside",
         {point(0, 300, 10, 10, 0, 0, 0), point(300, 600, 10, 0, 0, 0, 0)},
         200,
         600,
         0.25},
        {"outside the span", {point(0, 300, 10, 0, 0, 0, 0)}, 300, 600, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(core::uptimeOf(c.points, c.from, c.to), c.share);
    }
}

// The busiest stretch is the first unbroken run of points that reach the highest maximum. A lower
// or a down point ends the run, and a later run with the same maximum is not mentioned.
TEST(HistoryQueries, Summary) {
    const std::int64_t h = 3600;
    struct Case {
        const char* what;
        std::vector<SeriesPoint> points;
        // Seconds added to the times before they are written as hours and minutes: 19:00 with an
        // offset of 2 h 30 min reads 21:30. The end of a day wraps to 00:00.
        std::int64_t utcOffset;
        const char* sentence;
    };
    // Down time is each point's length times its share of missed rounds: 2 of 10 missed in an hour
    // make 12 minutes. When humans are told, they choose the stretch, but the number of players in
    // brackets is the most over all points. That is why the case with 6 humans from 21:00 to 23:00
    // names 9 players, and the brackets vanish when both numbers are equal.
    const Case cases[] = {
        {"no rounds", {}, 0, "no rounds"},
        {"the busiest run of hours",
         {point(20 * h, 21 * h, 10, 10, 2, 9, 5), point(21 * h, 22 * h, 10, 10, 8, 14, 11),
          point(22 * h, 23 * h, 10, 10, 10, 14, 12), point(23 * h, 24 * h, 10, 10, 1, 14, 3)},
         0,
         "busiest 21:00 to 00:00, 14 players at most, never down"},
        {"the first run of the most, and minutes down",
         {point(21 * h, 22 * h, 10, 10, 8, 14, 11), point(22 * h, 23 * h, 10, 8, 3, 6, 4),
          point(23 * h, 24 * h, 10, 10, 1, 14, 3)},
         0,
         "busiest 21:00 to 22:00, 14 players at most, down 12 minutes"},
        {"local time",
         {point(19 * h, 20 * h, 1, 1, 1, 1, 1)},
         2 * h + 1800,
         "busiest 21:30 to 22:30, 1 player at most, never down"},
        {"one minute",
         {point(0, 600, 10, 9, 0, 3, 1)},
         0,
         "busiest 00:00 to 00:10, 3 players at most, down 1 minute"},
        {"empty", {point(0, 600, 10, 5, 0, 0, 0)}, 0, "empty throughout, down 5 minutes"},
        {"silent", {point(0, 600, 10, 0, 0, 0, 0)}, 0, "no answer"},
        {"a down point between is no part of the run",
         {point(0, 300, 1, 1, 4, 4, 4), point(300, 600, 1, 0, 0, 0, 0),
          point(600, 900, 1, 1, 4, 4, 4)},
         0,
         "busiest 00:00 to 00:05, 4 players at most, down 5 minutes"},
        {"humans told: the busiest stretch is of humans, the most players beside",
         {withHumans(point(20 * h, 21 * h, 10, 10, 8, 9, 8), 0, 2, 1),
          withHumans(point(21 * h, 22 * h, 10, 10, 3, 9, 5), 3, 6, 4),
          withHumans(point(22 * h, 23 * h, 10, 8, 6, 8, 7), 4, 6, 5)},
         0,
         "busiest 21:00 to 23:00, 6 humans at most (9 players with bots), down 12 minutes"},
        {"humans told, no bots",
         {withHumans(point(0, 600, 10, 10, 0, 1, 1), 0, 1, 1)},
         0,
         "busiest 00:00 to 00:10, 1 human at most, never down"},
        {"only bots",
         {withHumans(point(0, 600, 10, 10, 3, 3, 3), 0, 0, 0)},
         0,
         "no humans throughout (3 bots at most), never down"},
        {"one bot",
         {withHumans(point(0, 600, 10, 10, 1, 1, 1), 0, 0, 0)},
         0,
         "no humans throughout (1 bot at most), never down"},
        {"told and empty",
         {withHumans(point(0, 600, 10, 10, 0, 0, 0), 0, 0, 0)},
         0,
         "empty throughout, never down"},
        {"a point that did not tell: players, bots and all",
         {withHumans(point(0, 300, 1, 1, 3, 3, 3), 0, 0, 0), point(300, 600, 1, 1, 2, 2, 2)},
         0,
         "busiest 00:00 to 00:05, 3 players at most, never down"},
        {"a down point tells nothing either way",
         {withHumans(point(0, 300, 1, 1, 3, 3, 3), 1, 1, 1), point(300, 600, 1, 0, 0, 0, 0)},
         0,
         "busiest 00:00 to 00:05, 1 human at most (3 players with bots), down 5 minutes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(core::seriesSummary(c.points, c.utcOffset), c.sentence);
    }
}

TEST(HistoryQueries, NameMatches) {
    struct Case {
        const char* name;
        const char* query;
        bool matches;
    };
    // A query may match the name as sent or the name without its colour codes, and case is ignored
    // in both. "^1Ra^2il" is thus found by "rail" and by "A^2I". The two forms must stay apart:
    // "ab^1" directly followed by "ab" would contain "^1a", which is in neither form. An empty
    // query matches any name.
    const Case cases[] = {
        {"RailGod", "rail", true},
        {"RailGod", "GOD", true},
        {"^1Rail^7God", "railgod", true},     // Quake 3 codes taken out
        {"^xF00Rail^^God", "rail^god", true}, // DarkPlaces: ^xRGB, and ^^ a caret
        {"^1Rail^7God", "^1rail", true},      // as sent, codes typed too
        {"^1Rail^7God", "rail god", false},
        {"RailGod", "railgods", false},
        {"Rail\xe9God", "\xe9g", true}, // bytes that are no UTF-8 are compared as they are
        {"anything", "", true},
        {"", "a", false},
        {"^1Ra^2il", "rail", true},  // codes split the query
        {"^1Ra^2il", "A^2I", true},  // the query holds a code, as sent
        {"^1Ra^2il", "a^3i", false}, // not that code
        {"ab^1", "^1a", false},      // not across the name's forms
        {"^x0F0Ra^9il", "rail", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.query);
        // The direct match and the search through folded texts must agree on each case, or a name
        // found one way would be missed the other.
        EXPECT_EQ(core::nameMatches(c.name, c.query), c.matches);
        // What the store searches: the folded forms.
        EXPECT_EQ(core::foldedName(c.name).find(core::foldedQuery(c.query)) != std::string::npos,
                  c.matches);
    }
}

TEST(HistoryQueries, SessionsFromRounds) {
    const char* other = "127.0.0.1:27960:Q3";
    struct Case {
        const char* what;
        std::vector<HistoryRound> rounds;
        std::vector<core::PlayerSession> sessions;
    };
    // This must equal the default server of with, or the expected sessions would name a different
    // server than the rounds.
    const std::string qw = "127.0.0.1:27500:QW";
    // A gap of 299 seconds continues a session and one of 300 starts a new one. The score kept is
    // the best, not the last: 1, 7, 3 gives 7. The same name on another server has its own session
    // even 10 seconds later, and a single sighting gives a session whose first and last times are
    // equal.
    const Case cases[] = {
        {"one player across rounds less than the gap apart",
         {with(up(0, 1), {{"a", 1}}), with(up(299, 1), {{"a", 7}}), with(up(500, 1), {{"a", 3}})},
         {{"a", qw, 0, 500, 7}}},
        {"a gap of five minutes splits",
         {with(up(0, 1), {{"a", 1}}), with(up(300, 1), {{"a", 2}})},
         {{"a", qw, 0, 0, 1}, {"a", qw, 300, 300, 2}}},
        {"rounds out of order",
         {with(up(200, 1), {{"a", 2}}), with(up(0, 1), {{"a", 1}})},
         {{"a", qw, 0, 200, 2}}},
        {"two servers, two players",
         {with(up(0, 2), {{"a", 1}, {"b", 5}}), with(up(10, 1), {{"a", 4}}, other)},
         {{"a", qw, 0, 0, 1}, {"b", qw, 0, 0, 5}, {"a", other, 10, 10, 4}}},
        {"names differ by their codes",
         {with(up(0, 2), {{"^1a", 0}, {"a", 0}})},
         {{"^1a", qw, 0, 0, 0}, {"a", qw, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lists are compared in order, so the order in which sessionsOf returns its sessions
        // is part of what is tested.
        EXPECT_EQ(core::sessionsOf(c.rounds), c.sessions);
    }
}

} // namespace
