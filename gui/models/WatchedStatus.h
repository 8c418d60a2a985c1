// SPDX-License-Identifier: GPL-3.0-or-later
// What one round told of one watched server: the watcher's outcome, the Servers view's row.
#pragma once

#include <vector>

#include <QByteArray>
#include <QDateTime>

#include "kestrun/StatusSweep.h"
#include "kestrun/core/HistoryRows.h"
#include "kestrun/core/ServerSummary.h"

// One server's outcome of one round.
struct WatchedStatus {
    QByteArray entry; // the watched server's stored form, "address:port:type"
    kestrun::StatusSweep::State state = kestrun::StatusSweep::no_reply;
    int error = 0;      // why a send failed (errno)
    QByteArray address; // the numeric address asked, or the name that did not resolve
    kestrun::core::ServerSummary summary; // when answered
    unsigned int pingMs = 0;
    std::vector<kestrun::core::HistoryPlayer> players; // names as sent, for the history
    QDateTime at;                                      // when the outcome was known

    bool Answered() const { return state == kestrun::StatusSweep::answered; }
};
