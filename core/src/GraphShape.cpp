// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/GraphShape.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "kestrun/core/HistoryQueries.h"

namespace kestrun::core {

namespace {

// Turns a recorded series into what a graph draws. graphShape clips the points to the asked range
// first, and everything else is derived from that clipped list: fewer points for the columns, the
// stretches with missed rounds, the map changes, the axis tops, the uptime and the summary. Only
// the drawn points are gathered coarser; the rest reads the clipped ones, so detail lost to the
// column count does not reach the figures.
std::vector<SeriesPoint> gathered(const std::vector<SeriesPoint>& points, std::int64_t width,
                                  int columns) {
    if (columns <= 0 || std::ssize(points) <= columns)
        return points;
    std::int64_t longest = 1;
    for (const SeriesPoint& point : points)
        longest = std::max(longest, point.to - point.from);
    const std::int64_t wanted = (width + columns - 1) / columns;
    // Rounded up to a multiple of the longest point: a width of 86400 in 100 columns wants 864,
    // which with points of 300 becomes 900.
    std::int64_t span = std::max<std::int64_t>(1, (wanted + longest - 1) / longest) * longest;
    std::vector<SeriesPoint> fewer = gatherPoints(points, span);
    // Spans aligned on multiples of themselves may leave one point more than the columns.
    while (std::ssize(fewer) > columns + 1) {
        span += longest;
        fewer = gatherPoints(points, span);
    }
    return fewer;
}

std::vector<TimeSpan> downOf(const std::vector<SeriesPoint>& points) {
    std::vector<TimeSpan> down;
    bool extending = false;
    for (const SeriesPoint& point : points) {
        // One missed round marks the whole point, even if others in it were answered.
        const bool missed = point.rounds > point.upRounds;
        if (missed && extending)
            down.back().to = std::max(down.back().to, point.to);
        else if (missed)
            down.push_back({point.from, point.to});
        extending = missed;
    }
    return down;
}

std::vector<MapChange> mapChangesOf(const std::vector<SeriesPoint>& points) {
    std::vector<MapChange> changes;
    const std::string* last = nullptr;
    for (const SeriesPoint& point : points) {
        if (point.map.empty())
            continue;
        // The first known map is no change, and points without a map are skipped, so the same map
        // on both sides of an outage gives none.
        if (last && *last != point.map)
            changes.push_back({point.from, point.map});
        last = &point.map;
    }
    return changes;
}

} // namespace

int axisTop(int most, int least) {
    const int wanted = std::max(most, least);
    // Climbs 1, 2, 5, 10, 20, 50 and so on: 23 gives 50. The bound keeps the products within int.
    for (int scale = 1; scale <= std::numeric_limits<int>::max() / 50; scale *= 10)
        for (int step : {1, 2, 5})
            if (scale * step >= wanted)
                return scale * step;
    return wanted;
}

GraphShape graphShape(const std::vector<SeriesPoint>& read, std::int64_t from, std::int64_t to,
                      int columns, std::int64_t utcOffset) {
    GraphShape shape;
    shape.from = from;
    shape.to = to;
    std::vector<SeriesPoint> inside;
    for (SeriesPoint point : read) {
        point.from = std::max(point.from, from);
        point.to = std::min(point.to, to);
        if (point.from < point.to) {
            shape.recorded += point.to - point.from;
            inside.push_back(std::move(point));
        }
    }
    const std::vector<SeriesPoint>& points = inside;
    shape.points = gathered(points, to - from, columns);
    shape.down = downOf(points);
    shape.mapChanges = mapChangesOf(points);
    int players = 0;
    int ping = 0;
    for (const SeriesPoint& point : points) {
        players = std::max(players, point.playersMax);
        if (point.pingRounds > 0)
            ping = std::max(ping, point.pingMax);
    }
    shape.humans = humansTold(points);
    shape.playersTop = axisTop(players, 4);
    shape.pingTop = axisTop(ping, 50);
    shape.uptime = uptimeOf(points, from, to);
    shape.summary = seriesSummary(points, utcOffset);
    return shape;
}

} // namespace kestrun::core
