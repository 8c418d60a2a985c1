// SPDX-License-Identifier: GPL-3.0-or-later
#include "UdpSocket.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#endif

namespace kestrun::testserver {

namespace {

// Requests carry at most a UDP payload; scripted replies may be as large.
constexpr std::size_t maxDatagram = 65536;

#ifdef _WIN32
struct WinsockUser {
    WinsockUser() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WinsockUser() { WSACleanup(); }
};
int lastError() {
    return WSAGetLastError();
}
// There the socket itself never blocks.
constexpr int dontWait = 0;
#else
int lastError() {
    return errno;
}
// The socket blocks, so that a server with nothing else to do waits in a single recvfrom; every
// other call asks not to block.
constexpr int dontWait = MSG_DONTWAIT;
#endif

} // namespace

std::string Endpoint::host() const {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
    } else {
        const auto& in4 = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &in4.sin_addr, text, sizeof text);
    }
    return text;
}

std::uint16_t Endpoint::port() const {
    return ntohs(address.ss_family == AF_INET6
                     ? reinterpret_cast<const sockaddr_in6&>(address).sin6_port
                     : reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

UdpSocket::UdpSocket(const std::string& host, std::uint16_t port) {
#ifdef _WIN32
    static WinsockUser winsock;
#endif
    Endpoint& local = local_;
    auto& in6 = reinterpret_cast<sockaddr_in6&>(local.address);
    auto& in4 = reinterpret_cast<sockaddr_in&>(local.address);
    if (::inet_pton(AF_INET6, host.c_str(), &in6.sin6_addr) == 1) {
        in6.sin6_family = AF_INET6;
        in6.sin6_port = htons(port);
        local.length = sizeof in6;
    } else if (::inet_pton(AF_INET, host.c_str(), &in4.sin_addr) == 1) {
        in4.sin_family = AF_INET;
        in4.sin_port = htons(port);
        local.length = sizeof in4;
    } else {
        throw std::runtime_error("testserver: \"" + host + "\" is no numeric IPv4 or IPv6 address");
    }
#ifdef SOCK_CLOEXEC
    // A program a test starts must not inherit the port and keep it bound after the server stops.
    handle_ = ::socket(local.address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
#else
    handle_ = ::socket(local.address.ss_family, SOCK_DGRAM, IPPROTO_UDP);
#endif
    if (handle_ == invalid) {
        throw std::runtime_error("testserver: cannot create a UDP socket: " +
                                 std::string(std::strerror(lastError())));
    }
    if (::bind(handle_, reinterpret_cast<const sockaddr*>(&local.address), local.length) != 0 ||
        ::getsockname(handle_, reinterpret_cast<sockaddr*>(&local.address), &local.length) != 0) {
        const int error = lastError();
        close();
        throw std::runtime_error("testserver: cannot bind " + host + " port " +
                                 std::to_string(port) + ": " + std::strerror(error));
    }
    // Room for a burst of replies of the biggest size.
    const int bufferSize = 1 << 20;
    ::setsockopt(handle_, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&bufferSize),
                 sizeof bufferSize);
    ::setsockopt(handle_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bufferSize),
                 sizeof bufferSize);
#ifdef _WIN32
    // Winsock has no per-call MSG_DONTWAIT, so the socket itself never blocks there.
    u_long nonBlocking = 1;
    ::ioctlsocket(handle_, FIONBIO, &nonBlocking);
#endif
}

UdpSocket::~UdpSocket() {
    close();
}

void UdpSocket::close() {
    if (handle_ != invalid) {
#ifdef _WIN32
        ::closesocket(handle_);
#else
        ::close(handle_);
#endif
        handle_ = invalid;
    }
}

bool UdpSocket::waitReadable(std::chrono::milliseconds timeout) const {
    if (handle_ == invalid) {
        return false;
    }
    pollfd entry{handle_, POLLIN, 0};
#ifdef _WIN32
    return ::WSAPoll(&entry, 1, static_cast<int>(timeout.count())) > 0;
#else
    return ::poll(&entry, 1, static_cast<int>(timeout.count())) > 0;
#endif
}

std::optional<Received> UdpSocket::receive() {
    return read(dontWait);
}

std::optional<Received> UdpSocket::receiveWithin(std::chrono::milliseconds timeout) {
    if (handle_ == invalid) {
        return std::nullopt;
    }
#ifdef _WIN32
    return waitReadable(timeout) ? read(dontWait) : std::nullopt;
#else
    if (timeout <= std::chrono::milliseconds{0}) {
        return read(dontWait); // a zero receive timeout would mean waiting for ever
    }
    // Set only when it changes: the serving loop asks for the same timeout again and again.
    if (timeout != receiveTimeout_) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(timeout - seconds);
        const timeval value{static_cast<time_t>(seconds.count()),
                            static_cast<suseconds_t>(micros.count())};
        if (::setsockopt(handle_, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value) != 0) {
            return waitReadable(timeout) ? read(dontWait) : std::nullopt;
        }
        receiveTimeout_ = timeout;
    }
    return read(0);
#endif
}

std::optional<Received> UdpSocket::receive(std::span<char> buffer) {
    return read(dontWait, buffer);
}

std::optional<Received> UdpSocket::read(int flags) {
    if (handle_ == invalid) {
        return std::nullopt;
    }
    if (!buffer_) {
        // Allocated once and never cleared: recvfrom writes every byte that is read back.
        buffer_ = std::make_unique_for_overwrite<char[]>(maxDatagram);
    }
    return read(flags, {buffer_.get(), maxDatagram});
}

std::optional<Received> UdpSocket::read(int flags, std::span<char> buffer) {
    if (handle_ == invalid) {
        return std::nullopt;
    }
    Received received;
    received.from.length = sizeof received.from.address;
    const auto n =
        ::recvfrom(handle_, buffer.data(), static_cast<int>(buffer.size()), flags,
                   reinterpret_cast<sockaddr*>(&received.from.address), &received.from.length);
    if (n < 0) {
        return std::nullopt; // nothing waiting, timed out, or an ICMP error from an earlier send
    }
    received.bytes = std::string_view(buffer.data(), static_cast<std::size_t>(n));
    return received;
}

bool UdpSocket::sendTo(std::string_view bytes, const Endpoint& to) {
    if (handle_ == invalid) {
        return false;
    }
    const auto n = ::sendto(handle_, bytes.data(), static_cast<int>(bytes.size()), dontWait,
                            reinterpret_cast<const sockaddr*>(&to.address), to.length);
    return n >= 0 && static_cast<std::size_t>(n) == bytes.size();
}

} // namespace kestrun::testserver
