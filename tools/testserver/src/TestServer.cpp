// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/testserver/TestServer.h"

#include "DarkPlacesGate.h"
#include "Responder.h"
#include "UdpSocket.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <queue>
#include <span>
#include <string_view>
#include <thread>

namespace kestrun::testserver {

namespace {

using Clock = std::chrono::steady_clock;

// Longest the serving loop sleeps without looking at the clock; stop() wakes it at once anyway.
constexpr std::chrono::milliseconds tick{20};

struct Outgoing {
    Clock::time_point due;
    std::uint64_t order; // keeps datagrams that are due together in the order they were planned
    bool fromOtherPort;
    std::shared_ptr<const std::string> bytes; // shared with the status cache instead of copied
    Endpoint to;
};

struct LaterFirst {
    bool operator()(const Outgoing& a, const Outgoing& b) const {
        return a.due != b.due ? a.due > b.due : a.order > b.order;
    }
};

// A datagram a neighbouring server might send: its status reply.
std::string foreignDatagram(Game game) {
    Config other;
    other.game = game;
    other.keys = {{game == Game::Quake3 ? "sv_hostname" : "hostname", "Some other server"}};
    return statusReply(other);
}

std::shared_ptr<const std::string> shared(std::string bytes) {
    return std::make_shared<const std::string>(std::move(bytes));
}

// ioquake3's SVC_RateLimit, whole periods and all: a request takes a place unless the bucket is
// full; time forgets one place a period, counted from the last whole period.
class Quake3Bucket {
public:
    bool takes(Clock::time_point now, int burst, std::chrono::milliseconds period) {
        const auto interval = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_);
        const auto expired = interval / period;
        if (!started_ || expired > held_) {
            held_ = 0;
            last_ = now;
            started_ = true;
        } else {
            held_ -= static_cast<int>(expired);
            last_ = now - interval % period;
        }
        if (held_ >= burst)
            return false;
        ++held_;
        return true;
    }

private:
    bool started_ = false;
    int held_ = 0;
    Clock::time_point last_;
};

bool countsAgainstQuake3Limit(std::string_view request) {
    if (!request.starts_with("\xff\xff\xff\xff"))
        return false;
    request.remove_prefix(4);
    const std::string_view word =
        request.substr(0, request.find_first_of(std::string_view(" \0\n", 3)));
    return word == "getstatus" || word == "getinfo" || word == "getchallenge" || word == "rcon";
}

} // namespace

struct TestServer::Impl {
    UdpSocket socket;
    UdpSocket otherSocket; // on the same address, for datagrams from another port
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::mutex stopMutex;

    mutable std::mutex mutex; // guards what follows
    mutable std::condition_variable received;
    Config config;
    // statusReply(config), made by the first status request after config changed; null until then.
    std::shared_ptr<const std::string> status;
    Faults faults;
    std::deque<std::vector<Datagram>> scripts;
    std::vector<std::string> requests;
    DarkPlacesGate darkPlaces;
    std::map<std::string, Quake3Bucket> quake3Buckets; // by host

    // Only the serving thread touches the queue.
    std::priority_queue<Outgoing, std::vector<Outgoing>, LaterFirst> outgoing;
    std::uint64_t planned = 0;

    Impl(Config c, std::uint16_t port, const std::string& address)
        : socket(address, port), otherSocket(address, 0), config(std::move(c)) {}

    void serve() {
        while (!stopping.load()) {
            std::optional<Received> request;
            if (outgoing.empty()) {
                // Nothing is due, so a single blocking receive is the whole wait.
                request = socket.receiveWithin(tick);
            } else {
                // Waiting in poll instead keeps delayed datagrams on time to the millisecond.
                const auto untilDue =
                    std::chrono::ceil<std::chrono::milliseconds>(outgoing.top().due - Clock::now());
                if (socket.waitReadable(std::clamp(untilDue, std::chrono::milliseconds{0}, tick))) {
                    request = socket.receive();
                }
                sendDue();
            }
            // The datagram that stop() wakes the loop with is no request.
            if (request && !stopping.load()) {
                handle(*request);
                sendDue();
            }
        }
    }

    void sendDue() {
        if (outgoing.empty()) {
            return;
        }
        const auto now = Clock::now();
        while (!outgoing.empty() && outgoing.top().due <= now) {
            const Outgoing& next = outgoing.top();
            (next.fromOtherPort ? otherSocket : socket).sendTo(*next.bytes, next.to);
            outgoing.pop();
        }
    }

    void plan(Clock::time_point due, bool fromOtherPort, std::shared_ptr<const std::string> bytes,
              const Endpoint& to) {
        outgoing.push(Outgoing{due, planned++, fromOtherPort, std::move(bytes), to});
    }

    // A normal reply, shaped by the faults.
    void planReply(Clock::time_point now, std::span<const std::shared_ptr<const std::string>> reply,
                   const Endpoint& to) {
        if (reply.empty()) {
            return;
        }
        if (faults.foreignDatagramFirst) {
            plan(now, true, shared(foreignDatagram(config.game)), to);
        }
        auto due = now + faults.delay;
        for (std::size_t i = 0; i < reply.size(); ++i) {
            due += i > 0 ? faults.gapBetweenDatagrams : std::chrono::milliseconds{0};
            plan(due, false, reply[i], to);
        }
        if (!faults.lateDatagram.empty()) {
            plan(due + faults.lateDelay, false, shared(faults.lateDatagram), to);
        }
    }

    void handle(const Received& request) {
        const auto now = Clock::now();
        std::unique_lock lock(mutex);
        requests.emplace_back(request.bytes);
        if (faults.silent) {
            // Nothing to plan.
        } else if (!scripts.empty()) {
            auto due = now;
            for (Datagram& datagram : scripts.front()) {
                due += datagram.delayBefore;
                plan(due, datagram.fromOtherPort, shared(std::move(datagram.bytes)), request.from);
            }
            scripts.pop_front();
        } else if (config.game == Game::Quake3 && config.quake3Burst > 0 &&
                   countsAgainstQuake3Limit(request.bytes) &&
                   !quake3Buckets[request.from.host()].takes(now, config.quake3Burst,
                                                             config.quake3Leak)) {
            // Dropped without a word, as ioquake3 drops it.
        } else if (isStatusRequest(config.game, request.bytes)) {
            if (!status) {
                status = shared(statusReply(config));
            }
            planReply(now, {&status, 1}, request.from);
        } else {
            std::vector<std::shared_ptr<const std::string>> reply;
            for (std::string& datagram :
                 config.game == Game::DarkPlaces
                     ? darkPlaces.respond(config, request.bytes, request.from, now,
                                          std::chrono::system_clock::now())
                     : respond(config, request.bytes)) {
                reply.push_back(shared(std::move(datagram)));
            }
            // Whatever else the request was, it may have been an rcon command that changed config.
            status.reset();
            planReply(now, reply, request.from);
        }
        lock.unlock();
        received.notify_all();
    }
};

TestServer::TestServer(Config config, std::uint16_t port, const std::string& address)
    : impl_(std::make_unique<Impl>(std::move(config), port, address)) {
    impl_->thread = std::thread([impl = impl_.get()] { impl->serve(); });
}

TestServer::~TestServer() {
    stop();
}

std::uint16_t TestServer::port() const {
    return impl_->socket.port();
}

std::string TestServer::address() const {
    return impl_->socket.address().host();
}

void TestServer::stop() {
    std::lock_guard stopLock(impl_->stopMutex);
    impl_->stopping = true;
    if (impl_->thread.joinable()) {
        // Wakes the loop at once; it checks for stopping before recording, so this is not recorded.
        impl_->otherSocket.sendTo({}, impl_->socket.address());
        impl_->thread.join();
    }
    impl_->socket.close();
    impl_->otherSocket.close();
}

void TestServer::setConfig(Config config) {
    std::lock_guard lock(impl_->mutex);
    impl_->config = std::move(config);
    impl_->status.reset();
}

Config TestServer::config() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->config;
}

void TestServer::setFaults(Faults faults) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults = std::move(faults);
}

void TestServer::scriptReplies(std::vector<Datagram> datagrams) {
    std::lock_guard lock(impl_->mutex);
    impl_->scripts.push_back(std::move(datagrams));
}

std::vector<std::string> TestServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

bool TestServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->received.wait_for(lock, timeout, [&] { return impl_->requests.size() >= count; });
}

void TestServer::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
}

} // namespace kestrun::testserver
