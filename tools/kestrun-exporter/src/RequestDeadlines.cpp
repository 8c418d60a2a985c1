// SPDX-License-Identifier: GPL-3.0-or-later
#include "RequestDeadlines.h"

#include <sys/socket.h>

namespace kestrun::exporter {

RequestDeadlines::RequestDeadlines(std::chrono::steady_clock::duration limit)
    : limit_(limit), thread_([this] { run(); }) {}

RequestDeadlines::~RequestDeadlines() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_one();
    thread_.join();
    for (Connection* connection : connections_)
        delete connection;
}

void* RequestDeadlines::add(int socket) {
    // No limit, as libmicrohttpd reads a time-out of 0: none.
    auto* connection =
        new Connection{socket, limit_.count() != 0, std::chrono::steady_clock::now() + limit_};
    {
        std::lock_guard lock(mutex_);
        connections_.insert(connection);
    }
    changed_.notify_one();
    return connection;
}

void RequestDeadlines::requestArrived(void* handle) {
    std::lock_guard lock(mutex_);
    static_cast<Connection*>(handle)->waiting = false;
}

void RequestDeadlines::waitForRequest(void* handle) {
    {
        std::lock_guard lock(mutex_);
        auto* connection = static_cast<Connection*>(handle);
        connection->waiting = limit_.count() != 0;
        connection->due = std::chrono::steady_clock::now() + limit_;
    }
    changed_.notify_one();
}

void RequestDeadlines::remove(void* handle) {
    auto* connection = static_cast<Connection*>(handle);
    {
        std::lock_guard lock(mutex_);
        connections_.erase(connection);
    }
    delete connection;
}

void RequestDeadlines::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const auto now = std::chrono::steady_clock::now();
        auto next = std::chrono::steady_clock::time_point::max();
        for (Connection* connection : connections_) {
            if (!connection->waiting)
                continue;
            if (connection->due <= now) {
                // The server's own poll then sees the end of the stream and closes it.
                ::shutdown(connection->socket, SHUT_RDWR);
                connection->waiting = false;
            } else if (connection->due < next) {
                next = connection->due;
            }
        }
        if (next == std::chrono::steady_clock::time_point::max())
            changed_.wait(lock);
        else
            changed_.wait_until(lock, next);
    }
}

} // namespace kestrun::exporter
