// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a program as a child process with a given environment and collects what it prints.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace kestrun::query::test {

struct ChildResult {
    int exitStatus = -1; // -1 when it did not exit normally (killed, or not started)
    std::string out;
    std::string err;
};

// Runs `program` with `arguments` (argv[0] is the program) and exactly the environment
// `environment` ("NAME=value" entries), standard input from /dev/null. Kills it after `limit`.
ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment,
                     std::chrono::milliseconds limit = std::chrono::seconds(30));

} // namespace kestrun::query::test
