// SPDX-License-Identifier: GPL-3.0-or-later
// kestrun-lossy-relay: a UDP relay on loopback that loses datagrams, for measuring how clients
// fare on a lossy link. Each client (address and port) gets a socket of its own towards the
// server, so that the server's replies find their way back; each direction loses its datagrams
// by the same rule, counted on its own.
//
//   kestrun-lossy-relay --listen PORT --to PORT [--every N | --rate P [--seed S]]
//
// --every N loses the N-th, 2N-th, ... datagram of each direction (default: every third);
// --rate P loses each datagram with probability P, drawn from a generator seeded with S (default
// 1), so that a run can be repeated. --listen 0 lets the system choose the port. Prints "ready on
// port PORT" once listening, and on SIGINT or SIGTERM the datagrams passed and lost each way.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

volatile std::sig_atomic_t stopping = 0;

extern "C" void onSignal(int) {
    stopping = 1;
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

int boundSocket(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        std::perror("kestrun-lossy-relay: bind");
        std::exit(1);
    }
    return fd;
}

// Which datagrams of one direction are lost.
class Loss {
public:
    Loss(unsigned every, double rate, unsigned seed) : every_(every), rate_(rate), random_(seed) {}

    bool loses() {
        ++seen_;
        const bool lost = rate_ > 0 ? chance_(random_) < rate_ : every_ != 0 && seen_ % every_ == 0;
        lost_ += lost ? 1 : 0;
        return lost;
    }
    unsigned long seen() const { return seen_; }
    unsigned long lost() const { return lost_; }

private:
    unsigned every_;
    double rate_;
    std::mt19937 random_;
    std::uniform_real_distribution<double> chance_{0.0, 1.0};
    unsigned long seen_ = 0;
    unsigned long lost_ = 0;
};

[[noreturn]] void usage() {
    std::fputs("usage: kestrun-lossy-relay --listen PORT --to PORT [--every N | --rate P "
               "[--seed S]]\n",
               stderr);
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    unsigned long listenPort = 0;
    unsigned long serverPort = 0;
    unsigned every = 3;
    double rate = 0;
    unsigned seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        if (option == "--listen")
            listenPort = std::strtoul(value, nullptr, 10);
        else if (option == "--to")
            serverPort = std::strtoul(value, nullptr, 10);
        else if (option == "--every")
            every = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
        else if (option == "--rate")
            rate = std::strtod(value, nullptr);
        else if (option == "--seed")
            seed = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
        else
            usage();
    }
    if (argc % 2 == 0 || listenPort > 65535 || serverPort == 0 || serverPort > 65535 || rate < 0 ||
        rate >= 1)
        usage();

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    const int front = boundSocket(static_cast<std::uint16_t>(listenPort));
    const sockaddr_in server = loopback(static_cast<std::uint16_t>(serverPort));
    // The two directions draw from generators of their own, so that one's traffic does not shift
    // the other's losses.
    Loss towardsServer(every, rate, seed);
    Loss towardsClient(every, rate, seed + 1);

    // A client's socket goes once the client has been quiet this long: each run of a client
    // program is a new client, and a long measurement would run out of descriptors.
    constexpr auto kQuietClient = std::chrono::seconds(10);
    using Clock = std::chrono::steady_clock;
    struct Client {
        sockaddr_in address;
        Clock::time_point lastHeard;
    };
    std::map<std::pair<std::uint32_t, std::uint16_t>, int> upstreamOf; // client -> its socket
    std::map<int, Client> clientOf;                                    // its socket -> client
    std::vector<char> datagram(65536);
    sockaddr_in bound{};
    socklen_t boundSize = sizeof bound;
    ::getsockname(front, reinterpret_cast<sockaddr*>(&bound), &boundSize);
    std::printf("ready on port %u\n", static_cast<unsigned>(ntohs(bound.sin_port)));
    std::fflush(stdout);

    while (stopping == 0) {
        const Clock::time_point now = Clock::now();
        for (auto it = clientOf.begin(); it != clientOf.end();) {
            if (now - it->second.lastHeard < kQuietClient) {
                ++it;
                continue;
            }
            upstreamOf.erase({it->second.address.sin_addr.s_addr, it->second.address.sin_port});
            ::close(it->first);
            it = clientOf.erase(it);
        }
        std::vector<pollfd> watched{{front, POLLIN, 0}};
        for (const auto& [fd, client] : clientOf)
            watched.push_back({fd, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), 200) <= 0)
            continue;
        for (const pollfd& entry : watched) {
            if ((entry.revents & POLLIN) == 0)
                continue;
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const long size = ::recvfrom(entry.fd, datagram.data(), datagram.size(), 0,
                                         reinterpret_cast<sockaddr*>(&from), &length);
            if (size < 0)
                continue;
            if (entry.fd == front) {
                const auto key = std::make_pair(from.sin_addr.s_addr, from.sin_port);
                auto found = upstreamOf.find(key);
                if (found == upstreamOf.end()) {
                    const int upstream = boundSocket(0);
                    found = upstreamOf.emplace(key, upstream).first;
                    clientOf.emplace(upstream, Client{from, {}});
                }
                clientOf.at(found->second).lastHeard = Clock::now();
                if (!towardsServer.loses())
                    ::sendto(found->second, datagram.data(), static_cast<std::size_t>(size), 0,
                             reinterpret_cast<const sockaddr*>(&server), sizeof server);
            } else if (!towardsClient.loses()) {
                const sockaddr_in& client = clientOf.at(entry.fd).address;
                ::sendto(front, datagram.data(), static_cast<std::size_t>(size), 0,
                         reinterpret_cast<const sockaddr*>(&client), sizeof client);
            }
        }
    }
    std::printf("to the server: %lu passed, %lu lost; to the clients: %lu passed, %lu lost\n",
                towardsServer.seen() - towardsServer.lost(), towardsServer.lost(),
                towardsClient.seen() - towardsClient.lost(), towardsClient.lost());
    for (const auto& [fd, client] : clientOf)
        ::close(fd);
    ::close(front);
    return 0;
}
