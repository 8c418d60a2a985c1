// A non-blocking UDP socket bound to 127.0.0.1.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <netinet/in.h>
#endif

namespace kestrun::testserver {

struct Received {
    std::string bytes;
    sockaddr_in from{};
};

class UdpSocket {
public:
    // Binds 127.0.0.1:port (0: the system chooses); throws std::runtime_error on failure.
    explicit UdpSocket(std::uint16_t port);
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    std::uint16_t port() const { return port_; }
    sockaddr_in address() const; // 127.0.0.1:port()
    void close();

    // True when a datagram is waiting; waits at most timeout.
    bool waitReadable(std::chrono::milliseconds timeout) const;
    std::optional<Received> receive(); // nothing when no datagram is waiting
    bool sendTo(const std::string& bytes, const sockaddr_in& to);

private:
#ifdef _WIN32
    using Handle = SOCKET;
    static constexpr Handle invalid = INVALID_SOCKET;
#else
    using Handle = int;
    static constexpr Handle invalid = -1;
#endif
    Handle handle_ = invalid;
    std::uint16_t port_ = 0;
};

} // namespace kestrun::testserver
