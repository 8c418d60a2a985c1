// SPDX-License-Identifier: GPL-3.0-or-later
// IPv6: a handle aimed at ::1 talks over a socket of that family, and only to that endpoint.
#include "kestrun/CQServer.h"
#include "kestrun/StatusSweep.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ExchangeFixture.h"

namespace {

using namespace kestrun_test;

// A UDP socket on ::1 with a port of the system's choosing.
int bound_v6(std::uint16_t& port) {
    int fd = ::socket(AF_INET6, SOCK_DGRAM, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    port = ntohs(address.sin6_port);
    return fd;
}

// Answers each datagram on ::1 with `reply`, first sending `foreign` (when set) to the same client
// from a second socket. Serves for at most ten seconds.
class Ipv6Responder {
public:
    Ipv6Responder(std::string reply, std::string foreign = {})
        : reply_(std::move(reply)), foreign_(std::move(foreign)) {
        fd_ = bound_v6(port_);
        other_ = bound_v6(other_port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~Ipv6Responder() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
        ::close(other_);
    }
    std::uint16_t port() const { return port_; }
    bool usable() const { return fd_ >= 0 && other_ >= 0; }

private:
    void serve() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, 20) != 1)
                continue;
            char request[2048];
            sockaddr_in6 from{};
            socklen_t length = sizeof from;
            if (::recvfrom(fd_, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from),
                           &length) < 0)
                continue;
            if (!foreign_.empty())
                ::sendto(other_, foreign_.data(), foreign_.size(), 0,
                         reinterpret_cast<sockaddr*>(&from), length);
            ::sendto(fd_, reply_.data(), reply_.size(), 0, reinterpret_cast<sockaddr*>(&from),
                     length);
        }
    }

    std::string reply_;
    std::string foreign_;
    int fd_ = -1;
    int other_ = -1;
    std::uint16_t port_ = 0;
    std::uint16_t other_port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

const std::string kStatus =
    "\xff\xff\xff\xffstatusResponse\n\\sv_hostname\\Six\n3 40 \"v6 player\"\n";

TEST(Ipv6, StatusOverLoopbackAndOnlyFromTheServersEndpoint) {
    Ipv6Responder server(kStatus, "\xff\xff\xff\xffstatusResponse\n\\sv_hostname\\Spoofed\n");
    ASSERT_TRUE(server.usable());
    CQServer handle;
    ASSERT_EQ(handle.set_address("::1"), 0);
    handle.set_udp_port(server.port());
    handle.set_timeout(1);
    EXPECT_STREQ(handle.get_ip_address(), "::1");
    EXPECT_EQ(handle.get_udp_port(), server.port());
    ASSERT_NE(handle.get_status(), nullptr);
    EXPECT_STREQ(handle.get_key("sv_hostname"), "Six");
    EXPECT_STREQ(handle.players[0].name, "v6 player");
}

// The socket follows the address's family both ways.
TEST(Ipv6, HandleMovesBetweenFamilies) {
    Ipv6Responder six(kStatus);
    ts::TestServer four(config_for(ts::Game::Quake3));
    CQServer handle(3, "127.0.0.1", four.port());
    handle.set_timeout(1);
    ASSERT_NE(handle.status(), nullptr);
    ASSERT_EQ(handle.set_address("::1"), 0);
    handle.set_udp_port(six.port());
    ASSERT_NE(handle.status(), nullptr);
    EXPECT_EQ(std::string(handle.status()), kStatus);
    ASSERT_EQ(handle.set_address("127.0.0.1"), 0);
    handle.set_udp_port(four.port());
    EXPECT_EQ(std::string(handle.status()), ts::statusReply(four.config()));
}

// Whether the resolver lists an IPv6 address of `name` before its first IPv4 one: only then can
// a handle that takes the first answer miss a server that listens on IPv4.
bool ipv6_listed_first(const char* name) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0)
        return false;
    bool six_first = false;
    bool has_four = false;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET)
            has_four = true;
        else if (entry->ai_family == AF_INET6 && !has_four)
            six_first = true;
    }
    freeaddrinfo(found);
    return six_first && has_four;
}

// "localhost" on most desktops: ::1 first, then 127.0.0.1; the server listens on IPv4 only.
TEST(Ipv6, ADualStackNameReachesAnIPv4OnlyServer) {
    if (!ipv6_listed_first("localhost"))
        GTEST_SKIP() << "this resolver lists no IPv6 address of localhost before its IPv4 one";
    ts::TestServer four(config_for(ts::Game::Quake3));
    CQServer handle;
    ASSERT_EQ(handle.set_address("localhost"), 0);
    handle.set_udp_port(four.port());
    handle.set_timeout(1);
    EXPECT_STREQ(handle.get_ip_address(), "127.0.0.1");
    EXPECT_NE(handle.get_status(), nullptr);
    EXPECT_EQ(four.requests().size(), 1u);
}

// The system reports a reply's source scope only for link-local addresses: a server asked at
// "::1%1" answers from ::1 with scope 0, and that is its reply. The handle and the sweep match it
// alike.
TEST(Ipv6, AScopeOnAnAddressThatHasNoneIsNoOtherHost) {
    std::unique_ptr<ts::TestServer> six;
    try {
        six = std::make_unique<ts::TestServer>(config_for(ts::Game::Quake3), 0, "::1");
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    for (const char* address : {"::1%1", "::1"}) {
        SCOPED_TRACE(address);
        CQServer handle;
        ASSERT_EQ(handle.set_address(address), 0);
        handle.set_udp_port(six->port());
        handle.set_timeout(1);
        ASSERT_NE(handle.get_status(), nullptr);
        EXPECT_STREQ(handle.get_key("sv_hostname"), "Box");

        kestrun::StatusSweep sweep;
        sweep.add(address, six->port(), 3);
        sweep.set_timeout_ms(1000);
        EXPECT_EQ(sweep.run(), 1);
    }
}

TEST(Ipv6, AddressTextAndFailure) {
    CQServer handle;
    ASSERT_EQ(handle.set_address("fe80::1%lo"), 0); // a scoped literal goes through the resolver
    EXPECT_STREQ(handle.get_ip_address(), "fe80::1%1");
    handle.set_udp_port(27960);
    EXPECT_EQ(handle.set_address("bad..name"), -1);
    EXPECT_STREQ(handle.get_ip_address(), "255.255.255.255");
    EXPECT_EQ(handle.get_udp_port(), 27960);
    EXPECT_EQ(handle.rcon("status"), nullptr); // nothing can be sent there
}

} // namespace
