// SPDX-License-Identifier: GPL-3.0-or-later
// What a history graph draws: points gathered to the columns, down stretches, map changes, axes.
#include "kestrun/core/GraphShape.h"

#include <numeric>

#include <gtest/gtest.h>

namespace {

namespace core = kestrun::core;
using core::SeriesPoint;

SeriesPoint point(std::int64_t from, std::int64_t to, bool up, int players = 0,
                  const char* map = "dm4", int ping = 0) {
    SeriesPoint p;
    p.from = from;
    p.to = to;
    p.rounds = 1;
    p.upRounds = up ? 1 : 0;
    p.pingRounds = up ? 1 : 0;
    p.playersMin = p.playersMax = up ? players : 0;
    p.playersMean = p.playersMax;
    p.pingMin = p.pingMax = up ? ping : 0;
    p.pingMean = p.pingMax;
    p.map = up ? map : "";
    return p;
}

// Rounds every 10 s, each standing for its 10 s.
std::vector<SeriesPoint> rounds(std::int64_t from, int count) {
    std::vector<SeriesPoint> points;
    for (int i = 0; i < count; ++i)
        points.push_back(point(from + 10 * i, from + 10 * i + 10, true, i % 13, "dm4", i % 70));
    return points;
}

TEST(GraphShape, GathersToAboutOnePointAColumn) {
    struct Case {
        int count;
        int columns;
        std::size_t atLeast; // spans are whole numbers of a point's 10 s
        std::size_t atMost;
    };
    const Case cases[] = {
        {50, 100, 50, 50},     // fewer than the columns: as read
        {1000, 100, 100, 101}, // 100 s each, one more where the alignment cuts
        {8640, 800, 780, 801}, // a day of rounds at 10 s: 110 s each
        {1000, 0, 1000, 1000}, // no width known yet: as read
    };
    for (const Case& each : cases) {
        const std::vector<SeriesPoint> read = rounds(1000, each.count);
        const core::GraphShape shape =
            core::graphShape(read, 1000, 1000 + 10 * each.count, each.columns, 0);
        SCOPED_TRACE(each.count);
        EXPECT_LE(shape.points.size(), each.atMost);
        EXPECT_GE(shape.points.size(), each.atLeast);
        const auto sum = [](const std::vector<SeriesPoint>& points) {
            return std::accumulate(points.begin(), points.end(), 0,
                                   [](int n, const SeriesPoint& p) { return n + p.rounds; });
        };
        EXPECT_EQ(sum(shape.points), sum(read));
        int most = 0;
        for (const SeriesPoint& p : shape.points)
            most = std::max(most, p.playersMax);
        EXPECT_EQ(most, 12);
    }
}

TEST(GraphShape, DownStretchesAreRunsOfPointsThatMissedARound) {
    struct Case {
        std::vector<bool> up;
        std::vector<core::TimeSpan> down;
    };
    const Case cases[] = {
        {{true, true, true}, {}},
        {{false}, {{0, 100}}},
        {{true, false, false, true, false}, {{100, 300}, {400, 500}}},
        {{false, false, true, true, false, false}, {{0, 200}, {400, 600}}},
    };
    for (const Case& each : cases) {
        std::vector<SeriesPoint> read;
        for (std::size_t i = 0; i < each.up.size(); ++i)
            read.push_back(point(std::int64_t(i) * 100, std::int64_t(i) * 100 + 100, each.up[i]));
        EXPECT_EQ(core::graphShape(read, 0, 1000, 800, 0).down, each.down);
    }
    // A point gathered from rounds of which one missed counts as down over its span.
    SeriesPoint partly = point(0, 300, true, 3);
    partly.rounds = 3;
    EXPECT_EQ(core::graphShape({partly}, 0, 300, 800, 0).down,
              (std::vector<core::TimeSpan>{{0, 300}}));
}

// The last round stands into the future and the first point may start before the span: both are
// cut to it, so that nothing is drawn or said beyond now, and what the points cover is told.
TEST(GraphShape, PointsAreCutToTheSpan) {
    struct Case {
        const char* what;
        std::vector<SeriesPoint> read;
        std::int64_t recorded;
        std::vector<core::TimeSpan> down;
        const char* summary;
    };
    const Case cases[] = {
        {"the last round stands past now",
         {point(3000, 3300, true, 2), point(3300, 3700, false)},
         600,
         {{3300, 3600}},
         "busiest 02:30 to 02:35, 2 players at most, down 5 minutes"},
        {"a point from before the span",
         {point(0, 1200, true, 4), point(1200, 1500, true, 1)},
         900,
         {},
         "busiest 01:50 to 02:00, 4 players at most, never down"},
        {"only before the span", {point(0, 600, false)}, 0, {}, "no rounds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const core::GraphShape shape = core::graphShape(c.read, 600, 3600, 800, 6000);
        EXPECT_EQ(shape.recorded, c.recorded);
        EXPECT_EQ(shape.down, c.down);
        EXPECT_EQ(shape.summary, c.summary);
        for (const SeriesPoint& p : shape.points)
            EXPECT_TRUE(p.from >= 600 && p.to <= 3600) << p.from << " " << p.to;
    }
}

TEST(GraphShape, MapChangesAreWhereTheMapDiffersFromTheLastOneAnswered) {
    struct Case {
        std::vector<const char*> maps; // "" for a point that did not answer
        std::vector<core::MapChange> changes;
    };
    const Case cases[] = {
        {{"dm4", "dm4", "dm4"}, {}},
        {{"dm4", "dm6", "dm6", "e1m1"}, {{100, "dm6"}, {300, "e1m1"}}},
        // Down between two rounds of one map is no change; down before another map is.
        {{"dm4", "", "dm4", "", "dm6"}, {{400, "dm6"}}},
        {{"", "dm4"}, {}},
    };
    for (const Case& each : cases) {
        std::vector<SeriesPoint> read;
        for (std::size_t i = 0; i < each.maps.size(); ++i)
            read.push_back(point(std::int64_t(i) * 100, std::int64_t(i) * 100 + 100,
                                 *each.maps[i] != 0, 1, each.maps[i]));
        EXPECT_EQ(core::graphShape(read, 0, 1000, 800, 0).mapChanges, each.changes);
    }
}

TEST(GraphShape, AxesEndOnRoundNumbersAboveTheMostSeen) {
    struct Case {
        int most;
        int least;
        int top;
    };
    const Case cases[] = {
        {0, 4, 5},   {5, 4, 5},     {6, 4, 10},     {14, 4, 20},     {64, 4, 100},
        {0, 50, 50}, {51, 50, 100}, {180, 50, 200}, {999, 50, 1000}, {2147483647, 50, 2147483647},
    };
    for (const Case& each : cases)
        EXPECT_EQ(core::axisTop(each.most, each.least), each.top) << each.most;

    const core::GraphShape shape =
        core::graphShape({point(0, 10, true, 14, "dm4", 180), point(10, 20, false)}, 0, 20, 800, 0);
    EXPECT_EQ(shape.playersTop, 20);
    EXPECT_EQ(shape.pingTop, 200);
    EXPECT_DOUBLE_EQ(shape.uptime, 0.5);
}

// Where every answer told its humans, they are the graph's main line and its sentence's; the
// axis still reaches the most players, bots included.
TEST(GraphShape, HumansWhereEveryAnswerToldThem) {
    const auto told = [](SeriesPoint p, int humans) {
        p.humanRounds = p.upRounds;
        p.humansMin = p.humansMax = humans;
        p.humansMean = humans;
        return p;
    };
    struct Case {
        const char* what;
        std::vector<SeriesPoint> read;
        bool humans;
        int playersTop;
        const char* summary;
    };
    const Case cases[] = {
        {"three bots, no human",
         {told(point(0, 600, true, 3), 0), told(point(600, 1200, true, 3), 0)},
         true,
         5,
         "no humans throughout (3 bots at most), never down"},
        {"humans beside bots, a down point between",
         {told(point(0, 600, true, 8), 2), point(600, 1200, false),
          told(point(1200, 1800, true, 7), 6)},
         true,
         10,
         "busiest 00:20 to 00:30, 6 humans at most (8 players with bots), down 10 minutes"},
        {"one point that did not tell",
         {told(point(0, 600, true, 8), 2), point(600, 1200, true, 4)},
         false,
         10,
         "busiest 00:00 to 00:10, 8 players at most, never down"},
        {"none answered", {point(0, 600, false)}, false, 5, "no answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const core::GraphShape shape = core::graphShape(c.read, 0, 1800, 800, 0);
        EXPECT_EQ(shape.humans, c.humans);
        EXPECT_EQ(shape.playersTop, c.playersTop);
        EXPECT_EQ(shape.summary, c.summary);
    }
    // Gathered to fewer columns, the humans are gathered as the players are.
    std::vector<SeriesPoint> many;
    for (int i = 0; i < 100; ++i)
        many.push_back(told(point(i * 10, i * 10 + 10, true, 5 + i % 3), i % 4));
    const core::GraphShape shape = core::graphShape(many, 0, 1000, 10, 0);
    ASSERT_LE(shape.points.size(), 11u);
    EXPECT_TRUE(shape.humans);
    int humanRounds = 0, most = 0;
    for (const SeriesPoint& p : shape.points) {
        humanRounds += p.humanRounds;
        most = std::max(most, p.humansMax);
        EXPECT_EQ(p.humanRounds, p.upRounds);
    }
    EXPECT_EQ(humanRounds, 100);
    EXPECT_EQ(most, 3);
}

TEST(GraphShape, NoPointsMakeAnEmptyGraphWithItsSpan) {
    const core::GraphShape shape = core::graphShape({}, 3600, 7200, 800, 0);
    EXPECT_TRUE(shape.points.empty());
    EXPECT_EQ(shape.from, 3600);
    EXPECT_EQ(shape.to, 7200);
    EXPECT_EQ(shape.playersTop, 5);
    EXPECT_EQ(shape.pingTop, 50);
    EXPECT_EQ(shape.uptime, -1);
    EXPECT_EQ(shape.summary, "no rounds");
}

} // namespace
