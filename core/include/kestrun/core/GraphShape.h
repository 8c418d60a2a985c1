// SPDX-License-Identifier: GPL-3.0-or-later
// What a history graph draws, prepared apart from any drawing: the points gathered to about one a
// pixel column, the stretches the server was down, its map changes, the axes' tops, its uptime
// and the sentence a screen reader is given. The window turns this into series; nothing here
// knows of Qt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kestrun/core/HistoryRows.h"

namespace kestrun::core {

struct TimeSpan {
    std::int64_t from = 0;
    std::int64_t to = 0;
    friend bool operator==(const TimeSpan&, const TimeSpan&) = default;
};

struct MapChange {
    std::int64_t at = 0; // the first point on the new map
    std::string map;
    friend bool operator==(const MapChange&, const MapChange&) = default;
};

struct GraphShape {
    std::vector<SeriesPoint> points; // at most about `columns`, in time order
    std::vector<TimeSpan> down;      // runs of points with a round that did not answer
    std::vector<MapChange> mapChanges;
    std::int64_t from = 0; // the time axis
    std::int64_t to = 0;
    bool humans = false; // humansTold: humans are the main line, all players a secondary one
    int playersTop = 0;  // the axes' tops: round numbers above the most seen, bots included
    int pingTop = 0;
    double uptime = -1;        // uptimeOf the span
    std::int64_t recorded = 0; // the seconds of the span that points cover
    std::string summary;       // seriesSummary of the points as read
};

// The shape of `points` (a series as read, in time order) over [from, to), each cut to the span
// (the last round stands into the future, the first point may start before the span), for a graph
// `columns` pixels wide, times of day at `utcOffset` seconds from UTC. Points are gathered
// (gatherPoints) into spans of a whole number of the longest point read, the fewest that leave
// at most one point a column; down stretches and map changes are of the points as read, so that
// they keep their times exactly.
GraphShape graphShape(const std::vector<SeriesPoint>& points, std::int64_t from, std::int64_t to,
                      int columns, std::int64_t utcOffset);

// The least of 1, 2, 5, 10, 20, 50, ... that is at least `most` and `least`.
int axisTop(int most, int least);

} // namespace kestrun::core
