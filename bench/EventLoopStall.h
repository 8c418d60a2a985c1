// SPDX-License-Identifier: GPL-3.0-or-later
// The longest time a window's event loop stands still while a handler runs: the longest gap
// between two ticks of a 1-ms timer, from the call until the handler has ended.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include <QElapsedTimer>
#include <QTimer>

#include "base/Task.h"
#include "base/Worker.h"

struct Stall {
    double worstMs = 0; // the longest gap between two ticks
    double totalMs = 0; // from the call until the handler ended
};

template <typename T>
Stall MeasureStall(fw::Task<T> task) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 worst = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    tick.start(1);
    fw::Wait(std::move(task));
    qint64 end = clock.nsecsElapsed();
    worst = std::max(worst, end - last);
    return {static_cast<double>(worst) / 1e6, static_cast<double>(end) / 1e6};
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    if (n == 0)
        return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
