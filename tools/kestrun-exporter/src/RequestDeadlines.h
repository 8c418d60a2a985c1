// SPDX-License-Identifier: GPL-3.0-or-later
// A deadline for each connection's request to arrive whole. libmicrohttpd's time-out counts only
// silence, so a client sending a byte now and then would hold its connection for ever; this
// shuts such a connection down once its request line and headers have taken longer than the
// limit, from a thread of its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace kestrun::exporter {

class RequestDeadlines {
public:
    explicit RequestDeadlines(std::chrono::steady_clock::duration limit);
    ~RequestDeadlines();
    RequestDeadlines(const RequestDeadlines&) = delete;
    RequestDeadlines& operator=(const RequestDeadlines&) = delete;

    // A connection was accepted on `socket`: its request is due within the limit. The handle
    // returned names it in the calls below, until remove().
    void* add(int socket);
    // Its request line and headers are in: no deadline while it is answered.
    void requestArrived(void* connection);
    // It was answered and may send another request: due within the limit from now.
    void waitForRequest(void* connection);
    // It was closed; the socket is still open while this runs, so it is never shut down after
    // another connection took its number.
    void remove(void* connection);

private:
    struct Connection {
        int socket;
        bool waiting;
        std::chrono::steady_clock::time_point due;
    };

    void run();

    std::chrono::steady_clock::duration limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<Connection*> connections_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace kestrun::exporter
