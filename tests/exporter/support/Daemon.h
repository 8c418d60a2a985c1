// SPDX-License-Identifier: GPL-3.0-or-later
// A program that runs beside a test (an exporter, Prometheus) until the test ends: its output
// goes to a log file, and it is ended when the object goes, also when the test fails on the way.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace kestrun::exporter::test {

class Daemon {
public:
    // Starts `program` with `arguments` (not argv[0]), standard input from /dev/null and both
    // outputs appended to `log`. started() is false when it could not be spawned.
    Daemon(const std::string& program, const std::vector<std::string>& arguments,
           std::filesystem::path log);
    ~Daemon(); // stop()
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;

    bool started() const { return pid_ > 0; }
    // Whether it still runs (it has not exited, or exited and was not reaped yet).
    bool running();
    // SIGTERM, and SIGKILL when it has not exited within `grace`. Idempotent.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(5));
    // The last `bytes` of what it printed, for a failure's message.
    std::string logTail(std::size_t bytes = 4000) const;

private:
    pid_t pid_ = -1;
    std::filesystem::path log_;
};

} // namespace kestrun::exporter::test
