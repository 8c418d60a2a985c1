// SPDX-License-Identifier: GPL-3.0-or-later
#include "UdpClient.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace kestrun::testserver::test {

namespace {

void setPort(sockaddr_storage& address, std::uint16_t port) {
    if (address.ss_family == AF_INET6) {
        reinterpret_cast<sockaddr_in6&>(address).sin6_port = htons(port);
    } else {
        reinterpret_cast<sockaddr_in&>(address).sin_port = htons(port);
    }
}

std::uint16_t portOf(const sockaddr_storage& address) {
    return ntohs(address.ss_family == AF_INET6
                     ? reinterpret_cast<const sockaddr_in6&>(address).sin6_port
                     : reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

} // namespace

UdpClient::UdpClient(const std::string& host) {
    auto& in6 = reinterpret_cast<sockaddr_in6&>(host_);
    auto& in4 = reinterpret_cast<sockaddr_in&>(host_);
    if (::inet_pton(AF_INET6, host.c_str(), &in6.sin6_addr) == 1) {
        in6.sin6_family = AF_INET6;
        length_ = sizeof in6;
    } else if (::inet_pton(AF_INET, host.c_str(), &in4.sin_addr) == 1) {
        in4.sin_family = AF_INET;
        length_ = sizeof in4;
    } else {
        throw std::runtime_error("test client: no address: " + host);
    }
    fd_ = ::socket(host_.ss_family, SOCK_DGRAM, 0);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&host_), length_) != 0) {
        throw std::runtime_error("test client: cannot bind " + host + " port 0");
    }
    const int bufferSize = 1 << 20; // room for a burst of big scripted datagrams
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize);
}

UdpClient::~UdpClient() {
    ::close(fd_);
}

void UdpClient::send(std::uint16_t port, std::string_view bytes) {
    sockaddr_storage to = host_;
    setPort(to, port);
    if (::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                 length_) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("test client: sendto failed");
    }
}

std::optional<Incoming> UdpClient::receive(std::chrono::milliseconds timeout) {
    pollfd entry{fd_, POLLIN, 0};
    if (::poll(&entry, 1, static_cast<int>(timeout.count())) <= 0) {
        return std::nullopt;
    }
    Incoming incoming;
    incoming.bytes.resize(65536);
    sockaddr_storage from{};
    socklen_t length = sizeof from;
    const ssize_t n = ::recvfrom(fd_, incoming.bytes.data(), incoming.bytes.size(), 0,
                                 reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) {
        return std::nullopt;
    }
    incoming.bytes.resize(static_cast<std::size_t>(n));
    incoming.fromPort = portOf(from);
    return incoming;
}

} // namespace kestrun::testserver::test
