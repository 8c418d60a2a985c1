// SPDX-License-Identifier: GPL-3.0-or-later
// A UDP socket bound to one local address, IPv4 or IPv6, that never blocks on send and blocks on
// receive only when asked.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace kestrun::testserver {

// A peer's address of either family.
struct Endpoint {
    sockaddr_storage address{};
    socklen_t length = 0;

    std::string host() const; // numeric, without the port: "127.0.0.1", "::1"
    std::uint16_t port() const;
};

// A datagram in the socket's own buffer: valid until the socket's next receive.
struct Received {
    std::string_view bytes;
    Endpoint from;
};

class UdpSocket {
public:
    // Binds host:port, host a numeric IPv4 or IPv6 address (port 0: the system chooses); throws
    // std::runtime_error on failure.
    UdpSocket(const std::string& host, std::uint16_t port);
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    std::uint16_t port() const { return local_.port(); }
    const Endpoint& address() const { return local_; }
    void close();

    // True when a datagram is waiting; waits at most timeout, to the millisecond.
    bool waitReadable(std::chrono::milliseconds timeout) const;
    std::optional<Received> receive(); // nothing when no datagram is waiting
    // The same into the caller's buffer, valid until it is reused: many sockets share one then,
    // where a buffer of their own would cost each the largest datagram.
    std::optional<Received> receive(std::span<char> buffer);
    // The next datagram, waiting for it up to about timeout (possibly a few milliseconds more);
    // nothing when none came.
    std::optional<Received> receiveWithin(std::chrono::milliseconds timeout);
    bool sendTo(std::string_view bytes, const Endpoint& to);

#ifdef _WIN32
    using Handle = SOCKET;
    static constexpr Handle invalid = INVALID_SOCKET;
#else
    using Handle = int;
    static constexpr Handle invalid = -1;
#endif
    // For waiting on many sockets at once; invalid once closed.
    Handle handle() const {
        return handle_;
    }

private:
    std::optional<Received> read(int flags);
    std::optional<Received> read(int flags, std::span<char> buffer);

    Handle handle_ = invalid;
    Endpoint local_;
    std::unique_ptr<char[]> buffer_; // one datagram of the largest size, made on first receive
    std::chrono::milliseconds receiveTimeout_{0}; // as last set on the socket; 0: none yet
};

} // namespace kestrun::testserver
