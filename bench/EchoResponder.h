// SPDX-License-Identifier: GPL-3.0-or-later
// The least a server can do: answer every datagram on 127.0.0.1 with the same prebuilt bytes,
// from a thread that blocks in recvfrom. Round trips against it are the floor under a refresh.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace kestrun::bench {

class EchoResponder {
public:
    // Throws std::runtime_error when the socket cannot be bound.
    explicit EchoResponder(std::string reply);
    ~EchoResponder();
    EchoResponder(const EchoResponder&) = delete;
    EchoResponder& operator=(const EchoResponder&) = delete;

    std::uint16_t port() const { return port_; }

private:
    void serve();

    std::string reply_;
    std::uint16_t port_ = 0; // before socket_: opening the socket fills it in
    int socket_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// A socket bound to 127.0.0.1 on a port the system picks, whose receives give up after
// `timeout_ms`, so no loop around them can hang; throws std::runtime_error on failure.
int open_loopback_socket(int timeout_ms, std::uint16_t* port);

} // namespace kestrun::bench
