// A plain UDP client socket on 127.0.0.1 for talking to the test server.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrun::testserver::test {

struct Incoming {
    std::string bytes;
    std::uint16_t fromPort = 0;
};

class UdpClient {
public:
    UdpClient();
    ~UdpClient();
    UdpClient(const UdpClient&) = delete;
    UdpClient& operator=(const UdpClient&) = delete;

    void send(std::uint16_t port, std::string_view bytes);
    std::optional<Incoming> receive(std::chrono::milliseconds timeout = std::chrono::seconds(2));

private:
    int fd_ = -1;
};

} // namespace kestrun::testserver::test
