// SPDX-License-Identifier: GPL-3.0-or-later
// A UDP socket of a test's own on 127.0.0.1 or ::1, for exchanges with a real server that no
// library takes part in. DarkPlaces binds a challenge to the port that asked for it, so a test
// keeps one of these for a challenge and the command signed with it.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace kestrun::realservers {

class RawClient {
public:
    // Binds host:0, host "127.0.0.1" or "::1"; throws std::runtime_error when it cannot.
    explicit RawClient(const std::string& host);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // Sends the bytes as they are to host:port and returns the datagrams that come back from
    // there: the first within firstWait, each further one within 300 ms of the one before, at most
    // maxDatagrams and for at most 5 seconds.
    std::vector<std::string> Ask(unsigned short port, const std::string& bytes,
                                 std::chrono::milliseconds firstWait = std::chrono::seconds(2),
                                 std::size_t maxDatagrams = 64);

private:
    int fd_ = -1;
    std::string host_;
};

} // namespace kestrun::realservers
