// SPDX-License-Identifier: GPL-3.0-or-later
#include "RawClient.h"

#include <cerrno>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrun::realservers {
namespace {

using Clock = std::chrono::steady_clock;

struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

Address Make(const std::string& host, unsigned short port) {
    Address address;
    auto& in6 = reinterpret_cast<sockaddr_in6&>(address.storage);
    auto& in4 = reinterpret_cast<sockaddr_in&>(address.storage);
    if (inet_pton(AF_INET6, host.c_str(), &in6.sin6_addr) == 1) {
        in6.sin6_family = AF_INET6;
        in6.sin6_port = htons(port);
        address.length = sizeof in6;
    } else if (inet_pton(AF_INET, host.c_str(), &in4.sin_addr) == 1) {
        in4.sin_family = AF_INET;
        in4.sin_port = htons(port);
        address.length = sizeof in4;
    } else {
        throw std::runtime_error("not a numeric address: " + host);
    }
    return address;
}

unsigned short PortOf(const sockaddr_storage& address) {
    return ntohs(address.ss_family == AF_INET6
                     ? reinterpret_cast<const sockaddr_in6&>(address).sin6_port
                     : reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

} // namespace

RawClient::RawClient(const std::string& host) : host_(host) {
    const Address local = Make(host, 0);
    fd_ = socket(local.storage.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<const sockaddr*>(&local.storage), local.length) != 0)
        throw std::runtime_error("cannot bind a UDP socket on " + host);
    // A cvarlist of DarkPlaces comes as 190 KB in one burst.
    const int size = 4 << 20;
    if (setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

RawClient::~RawClient() {
    if (fd_ >= 0)
        close(fd_);
}

std::vector<std::string> RawClient::Ask(unsigned short port, const std::string& bytes,
                                        std::chrono::milliseconds firstWait,
                                        std::size_t maxDatagrams) {
    std::vector<std::string> datagrams;
    const Address server = Make(host_, port);
    if (sendto(fd_, bytes.data(), bytes.size(), 0,
               reinterpret_cast<const sockaddr*>(&server.storage),
               server.length) != static_cast<ssize_t>(bytes.size()))
        return datagrams;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
    std::chrono::milliseconds wait = firstWait;
    while (datagrams.size() < maxDatagrams && Clock::now() < end) {
        pollfd entry{fd_, POLLIN, 0};
        const int ready = poll(&entry, 1, static_cast<int>(wait.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        std::string buffer(65536, '\0');
        sockaddr_storage from{};
        socklen_t size = sizeof from;
        const ssize_t got = recvfrom(fd_, buffer.data(), buffer.size(), 0,
                                     reinterpret_cast<sockaddr*>(&from), &size);
        if (got < 0)
            break;
        if (PortOf(from) != port)
            continue;
        buffer.resize(static_cast<std::size_t>(got));
        datagrams.push_back(std::move(buffer));
        wait = std::chrono::milliseconds(300);
    }
    return datagrams;
}

} // namespace kestrun::realservers
