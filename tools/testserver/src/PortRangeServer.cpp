// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/testserver/PortRangeServer.h"

#include "DarkPlacesGate.h"
#include "Responder.h"
#include "UdpSocket.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sys/epoll.h>
#include <unistd.h>
#elif !defined(_WIN32)
#include <poll.h>
#endif
#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace kestrun::testserver {

namespace {

using Clock = std::chrono::steady_clock;

// Longest wait without looking whether to stop; stop() wakes the loop at once anyway.
constexpr int tickMs = 50;
// Requests are small; one buffer for all sockets, the size of any datagram.
constexpr std::size_t maxDatagram = 65536;
// Taken from a ready socket per wait. One, as a port rarely has a second request waiting: looking
// for one more would cost every request a second receive, and the wait reports a socket that still
// holds datagrams again anyway. (Against 1,000 ports, medians of 30: kestrun-query 29.4 ms instead
// of 30.3, quakestat 69 instead of 73.)
constexpr int drainLimit = 1;

struct Port {
    Port(const Config& base, std::uint16_t number, const std::string& address)
        : socket(address, number), config(portConfig(base, number)) {}

    UdpSocket socket;
    Config config;
    // statusReply(config) and infoReply(config), each made on its first request, as a busy server
    // answers at once.
    std::optional<std::string> status;
    std::optional<std::string> info;
    DarkPlacesGate darkPlaces; // used only when the game is DarkPlaces
};

// Enough descriptors for a socket a port: the usual soft limit of 1024 stops short of 1,000
// servers and the system's other files.
void allowOpenFiles(std::size_t count) {
#ifndef _WIN32
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < count) {
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY
                             ? static_cast<rlim_t>(count)
                             : std::min(static_cast<rlim_t>(count), limit.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
#else
    (void)count;
#endif
}

// Which sockets have a datagram waiting, without a pass over all of them per wait where the
// system has a way (epoll); poll() elsewhere.
class Readiness {
public:
    explicit Readiness(const std::vector<std::unique_ptr<Port>>& ports) {
#ifdef __linux__
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        if (epoll_ < 0) {
            throw std::runtime_error("testserver: cannot create an epoll instance");
        }
        for (std::size_t i = 0; i < ports.size(); ++i) {
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = i;
            if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, ports[i]->socket.handle(), &event) != 0) {
                ::close(epoll_);
                throw std::runtime_error("testserver: cannot watch a socket with epoll");
            }
        }
#else
        for (const auto& port : ports) {
            entries_.push_back({port->socket.handle(), POLLIN, 0});
        }
#endif
    }
    ~Readiness() {
#ifdef __linux__
        ::close(epoll_);
#endif
    }
    Readiness(const Readiness&) = delete;
    Readiness& operator=(const Readiness&) = delete;

    // The indexes of readable sockets, after waiting at most timeoutMs for the first.
    const std::vector<std::size_t>& wait(int timeoutMs) {
        ready_.clear();
#ifdef __linux__
        std::array<epoll_event, 256> events;
        const int n =
            ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), timeoutMs);
        for (int i = 0; i < n; ++i) {
            ready_.push_back(static_cast<std::size_t>(events[i].data.u64));
        }
#else
#ifdef _WIN32
        const int n = ::WSAPoll(entries_.data(), static_cast<ULONG>(entries_.size()), timeoutMs);
#else
        const int n = ::poll(entries_.data(), entries_.size(), timeoutMs);
#endif
        for (std::size_t i = 0; n > 0 && i < entries_.size(); ++i) {
            if (entries_[i].revents & POLLIN) {
                ready_.push_back(i);
            }
        }
#endif
        return ready_;
    }

private:
#ifdef __linux__
    int epoll_ = -1;
#else
    std::vector<pollfd> entries_;
#endif
    std::vector<std::size_t> ready_;
};

} // namespace

Config portConfig(Config config, std::uint16_t port) {
    const std::string suffix = " #" + std::to_string(port);
    const char* name = config.game == Game::Quake3 ? "sv_hostname" : "hostname";
    for (auto& [key, value] : config.keys) {
        if (key == name) {
            value += suffix;
        }
    }
    for (Cvar& cvar : config.cvars) {
        if (cvar.name == name) {
            cvar.value += suffix;
        }
    }
    return config;
}

struct PortRangeServer::Impl {
    std::uint16_t first;
    std::uint16_t last;
    std::vector<std::unique_ptr<Port>> ports;
    std::unique_ptr<Readiness> readiness;
    std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(maxDatagram);
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<std::size_t> requests{0};
    std::mutex stopMutex;

    void serve() {
        while (!stopping.load()) {
            for (const std::size_t index : readiness->wait(tickMs)) {
                Port& port = *ports[index];
                for (int i = 0; i < drainLimit && !stopping.load(); ++i) {
                    const std::optional<Received> request =
                        port.socket.receive({buffer.get(), maxDatagram});
                    if (!request) {
                        break;
                    }
                    handle(port, *request);
                }
            }
        }
    }

    void handle(Port& port, const Received& request) {
        requests.fetch_add(1, std::memory_order_relaxed);
        Config& config = port.config;
        if (isStatusRequest(config.game, request.bytes)) {
            if (!port.status) {
                port.status = statusReply(config);
            }
            port.socket.sendTo(*port.status, request.from);
            return;
        }
        if (isPlainInfoRequest(config.game, request.bytes)) {
            if (!port.info) {
                port.info = infoReply(config);
            }
            port.socket.sendTo(*port.info, request.from);
            return;
        }
        const std::vector<std::string> reply =
            config.game == Game::DarkPlaces
                ? port.darkPlaces.respond(config, request.bytes, request.from, Clock::now(),
                                          std::chrono::system_clock::now())
                : respond(config, request.bytes);
        // It may have been an rcon command that changed what the status shows.
        port.status.reset();
        port.info.reset();
        for (const std::string& datagram : reply) {
            port.socket.sendTo(datagram, request.from);
        }
    }
};

PortRangeServer::PortRangeServer(const Config& config, std::uint16_t first, std::uint16_t last,
                                 const std::string& address)
    : impl_(std::make_unique<Impl>()) {
    if (first == 0 || first > last) {
        throw std::invalid_argument("testserver: a port range runs from 1 to 65535, first to last");
    }
    impl_->first = first;
    impl_->last = last;
    const std::size_t count = std::size_t{last} - first + 1;
    // The program's own few files besides.
    allowOpenFiles(count + 64);
    impl_->ports.reserve(count);
    for (std::size_t port = first; port <= last; ++port) {
        impl_->ports.push_back(
            std::make_unique<Port>(config, static_cast<std::uint16_t>(port), address));
    }
    impl_->readiness = std::make_unique<Readiness>(impl_->ports);
    impl_->thread = std::thread([impl = impl_.get()] { impl->serve(); });
}

PortRangeServer::~PortRangeServer() {
    stop();
}

std::uint16_t PortRangeServer::firstPort() const {
    return impl_->first;
}

std::uint16_t PortRangeServer::lastPort() const {
    return impl_->last;
}

std::string PortRangeServer::address() const {
    return impl_->ports.front()->socket.address().host();
}

void PortRangeServer::stop() {
    std::lock_guard stopLock(impl_->stopMutex);
    impl_->stopping = true;
    if (impl_->thread.joinable()) {
        // A datagram to itself wakes the loop at once, which then sees it is to stop.
        UdpSocket& first = impl_->ports.front()->socket;
        first.sendTo({}, first.address());
        impl_->thread.join();
    }
    impl_->readiness.reset();
    for (const auto& port : impl_->ports) {
        port->socket.close();
    }
}

std::size_t PortRangeServer::requestCount() const {
    return impl_->requests.load();
}

} // namespace kestrun::testserver
