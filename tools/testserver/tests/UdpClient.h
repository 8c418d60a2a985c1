// SPDX-License-Identifier: GPL-3.0-or-later
// A plain UDP client socket on a loopback address (IPv4 or IPv6) for talking to the test server.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <netinet/in.h>

namespace kestrun::testserver::test {

struct Incoming {
    std::string bytes;
    std::uint16_t fromPort = 0;
};

class UdpClient {
public:
    // Binds host:0, host "127.0.0.1" or "::1"; it sends to the server's port on the same host.
    explicit UdpClient(const std::string& host = "127.0.0.1");
    ~UdpClient();
    UdpClient(const UdpClient&) = delete;
    UdpClient& operator=(const UdpClient&) = delete;

    void send(std::uint16_t port, std::string_view bytes);
    std::optional<Incoming> receive(std::chrono::milliseconds timeout = std::chrono::seconds(2));

private:
    int fd_ = -1;
    sockaddr_storage host_{}; // the bound address; its port is set per send
    socklen_t length_ = 0;
};

} // namespace kestrun::testserver::test
