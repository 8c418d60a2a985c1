// SPDX-License-Identifier: GPL-3.0-or-later
// What the exporter knows of one configured server: its last result, as a scrape reads it.
#pragma once

#include <optional>
#include <string>

#include "ServersFile.h"
#include "kestrun/core/ServerSummary.h"

namespace kestrun::exporter {

struct ServerState {
    ConfiguredServer configured;
    bool asked = false; // a result has come: until then a scrape shows nothing of it
    bool up = false;    // the last request was answered
    unsigned pingMs = 0;
    core::ServerSummary summary;        // when up
    std::optional<double> lastAnswerAt; // Unix time of the last answer, kept while down
};

// The exporter's own work so far.
struct PollerCounters {
    unsigned long long rounds = 0;   // batches of servers asked together, each to its last result
    unsigned long long requests = 0; // servers asked (a request sent again in one wait counts once)
    double lastRoundSeconds = 0;     // from a batch's asking to its last result

    friend bool operator==(const PollerCounters&, const PollerCounters&) = default;
};

} // namespace kestrun::exporter
