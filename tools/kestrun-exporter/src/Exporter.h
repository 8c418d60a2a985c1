// SPDX-License-Identifier: GPL-3.0-or-later
// What the exporter answers on each path, and its reloads: the HTTP server's handler, over the
// poller's last results. No answer asks a game server.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "HttpServer.h"
#include "Options.h"
#include "Poller.h"

namespace kestrun::exporter {

class Exporter {
public:
    // Where reload problems are told (the program: stderr).
    using Report = std::function<void(const std::string&)>;

    Exporter(Options options, Poller& poller, Report report);

    // Reads the servers file and hands its servers to the poller. A file that cannot be read or
    // holds a line that is no server keeps the servers as they were: false, and the reason told.
    bool reload();
    // The reason of the last reading that failed; empty after one that succeeded.
    std::string lastError() const;

    // GET (and HEAD) of "/", the metrics path, "/probe?target=NAME-or-address:port" and
    // "/-/healthy"; POST of "/-/reload". Another method on those: 405; another path: 404.
    HttpResponse handle(const HttpRequest& request);

private:
    HttpResponse metrics() const;
    HttpResponse probe(const HttpRequest& request) const;
    HttpResponse landingPage() const;

    const Options options_;
    Poller& poller_;
    Report report_;
    mutable std::mutex reloading_; // one reading of the file at a time
    std::string lastError_;
    std::atomic<bool> lastReloadOk_{false};
    std::atomic<std::size_t> configured_{0};
};

} // namespace kestrun::exporter
