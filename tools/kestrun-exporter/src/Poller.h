// SPDX-License-Identifier: GPL-3.0-or-later
// The exporter's asking: one StatusSweep kept across rounds on a thread of its own, each server
// asked again an interval after its own result (core::WatchSchedule), within its engine's pacing
// (core::RequestPacing), never with two requests out. A scrape only reads the last results, so
// however many scrapers come and however often, the game servers see the same requests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ServerState.h"
#include "ServersFile.h"

namespace kestrun::exporter {

class Poller {
public:
    struct Settings {
        std::chrono::seconds interval{10};
        std::chrono::milliseconds timeout{2000};
    };

    explicit Poller(Settings settings);
    // Stops asking; a request still out is given up.
    ~Poller();
    Poller(const Poller&) = delete;
    Poller& operator=(const Poller&) = delete;

    // The servers to ask from now on, in the order the results are listed. A server that stays
    // (same address and port) keeps its last result and its turn, and takes its new name and
    // group; a new one is asked at once; one that goes is forgotten.
    void setServers(std::vector<ConfiguredServer> servers);

    // A copy of the last results, in the order of the servers.
    std::vector<ServerState> states() const;
    // The one of the server `key` ("address:port"), or nothing when it is not configured.
    std::optional<ServerState> state(const std::string& key) const;
    PollerCounters counters() const;

private:
    struct Loop;
    void run();

    const Settings settings_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    // The servers as last set, for the loop to take up at its next turn.
    std::optional<std::vector<ConfiguredServer>> pending_;
    std::vector<ServerState> states_;
    std::map<std::string, std::size_t, std::less<>> placeOf_; // a key's place in states_
    PollerCounters counters_;
    std::thread thread_; // last: it starts once the rest is there
};

} // namespace kestrun::exporter
