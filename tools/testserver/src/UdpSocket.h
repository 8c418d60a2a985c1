// A UDP socket bound to 127.0.0.1 that never blocks on send and blocks on receive only when asked.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <netinet/in.h>
#endif

namespace kestrun::testserver {

// A datagram in the socket's own buffer: valid until the socket's next receive.
struct Received {
    std::string_view bytes;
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

    // True when a datagram is waiting; waits at most timeout, to the millisecond.
    bool waitReadable(std::chrono::milliseconds timeout) const;
    std::optional<Received> receive(); // nothing when no datagram is waiting
    // The next datagram, waiting for it up to about timeout (possibly a few milliseconds more);
    // nothing when none came.
    std::optional<Received> receiveWithin(std::chrono::milliseconds timeout);
    bool sendTo(std::string_view bytes, const sockaddr_in& to);

private:
    std::optional<Received> read(int flags);

#ifdef _WIN32
    using Handle = SOCKET;
    static constexpr Handle invalid = INVALID_SOCKET;
#else
    using Handle = int;
    static constexpr Handle invalid = -1;
#endif
    Handle handle_ = invalid;
    std::uint16_t port_ = 0;
    std::unique_ptr<char[]> buffer_; // one datagram of the largest size, made on first receive
    std::chrono::milliseconds receiveTimeout_{0}; // as last set on the socket; 0: none yet
};

} // namespace kestrun::testserver
