#include "UdpSocket.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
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
#else
int lastError() {
    return errno;
}
#endif

} // namespace

UdpSocket::UdpSocket(std::uint16_t port) {
#ifdef _WIN32
    static WinsockUser winsock;
#endif
    handle_ = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (handle_ == invalid) {
        throw std::runtime_error("testserver: cannot create a UDP socket: " +
                                 std::string(std::strerror(lastError())));
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(handle_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(handle_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const int error = lastError();
        close();
        throw std::runtime_error("testserver: cannot bind 127.0.0.1:" + std::to_string(port) +
                                 ": " + std::strerror(error));
    }
    port_ = ntohs(address.sin_port);
    // Room for a burst of replies of the biggest size.
    const int bufferSize = 1 << 20;
    ::setsockopt(handle_, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&bufferSize),
                 sizeof bufferSize);
    ::setsockopt(handle_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bufferSize),
                 sizeof bufferSize);
#ifdef _WIN32
    u_long nonBlocking = 1;
    ::ioctlsocket(handle_, FIONBIO, &nonBlocking);
#else
    ::fcntl(handle_, F_SETFL, ::fcntl(handle_, F_GETFL) | O_NONBLOCK);
#endif
}

UdpSocket::~UdpSocket() {
    close();
}

sockaddr_in UdpSocket::address() const {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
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
    if (handle_ == invalid) {
        return std::nullopt;
    }
    Received received;
    received.bytes.resize(maxDatagram);
    socklen_t length = sizeof received.from;
    const auto n = ::recvfrom(handle_, received.bytes.data(), static_cast<int>(maxDatagram), 0,
                              reinterpret_cast<sockaddr*>(&received.from), &length);
    if (n < 0) {
        return std::nullopt; // nothing waiting, or an ICMP error from an earlier send
    }
    received.bytes.resize(static_cast<std::size_t>(n));
    return received;
}

bool UdpSocket::sendTo(const std::string& bytes, const sockaddr_in& to) {
    if (handle_ == invalid) {
        return false;
    }
    const auto n = ::sendto(handle_, bytes.data(), static_cast<int>(bytes.size()), 0,
                            reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return n >= 0 && static_cast<std::size_t>(n) == bytes.size();
}

} // namespace kestrun::testserver
