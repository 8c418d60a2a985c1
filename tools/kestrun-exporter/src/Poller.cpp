// SPDX-License-Identifier: GPL-3.0-or-later
#include "Poller.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "kestrun/StatusSweep.h"
#include "kestrun/core/RequestPacing.h"
#include "kestrun/core/WatchSchedule.h"

namespace kestrun::exporter {
namespace {

using Clock = std::chrono::steady_clock;

// The loop looks at a reload or a stop at least this often, also while requests are out.
constexpr auto kLongestWait = std::chrono::milliseconds(200);

double unixNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

// What only the poller's thread touches: the sweep, the schedule, the pacing.
struct Poller::Loop {
    Poller& poller;
    StatusSweep sweep;
    core::WatchSchedule schedule;
    core::RequestPacing pacing;
    std::map<std::string, int, std::less<>> indexOf; // a key's sweep index, -1 out of memory
    std::vector<std::string> keyOf;                  // a sweep index's key
    std::vector<core::GameType> typeOf;              // a sweep index's game, learnt when answered
    std::map<std::string, Clock::time_point, std::less<>> heldBack; // due, waiting for pacing
    // The servers asked together at one moment, until the last of them has its result.
    struct Batch {
        Clock::time_point start;
        int left = 0;
    };
    std::map<unsigned long long, Batch> batches;
    std::vector<unsigned long long> batchOf; // a sweep index's batch while asked
    unsigned long long nextBatch = 1;

    explicit Loop(Poller& owner) : poller(owner), schedule(owner.settings_.interval) {
        sweep.set_timeout_ms(static_cast<unsigned>(owner.settings_.timeout.count()));
    }

    void take(const std::vector<ConfiguredServer>& servers) {
        std::vector<std::string> keys;
        for (const ConfiguredServer& server : servers) {
            keys.push_back(server.key());
            if (indexOf.contains(keys.back()))
                continue;
            // A name is resolved here, on this thread, never on a scrape's.
            const int index = sweep.add(server.server.address.c_str(), server.server.port,
                                        core::libraryCode(server.server.type));
            indexOf.emplace(keys.back(), index);
            if (index >= 0) {
                keyOf.resize(static_cast<std::size_t>(index) + 1);
                typeOf.resize(keyOf.size(), core::GameType::Unknown);
                batchOf.resize(keyOf.size(), 0);
                keyOf[static_cast<std::size_t>(index)] = keys.back();
                typeOf[static_cast<std::size_t>(index)] = server.server.type;
            }
        }
        schedule.setServers(keys, Clock::now());
        std::erase_if(heldBack, [&](const auto& entry) {
            return std::find(keys.begin(), keys.end(), entry.first) == keys.end();
        });
    }

    void ask(const std::string& key, unsigned long long batch, Clock::time_point now) {
        const int index = indexOf.at(key);
        if (index < 0) {
            outcome(key, -1);
            return;
        }
        const std::size_t at = static_cast<std::size_t>(index);
        sweep.ask_again(index);
        pacing.sent(key, typeOf[at], now);
        batchOf[at] = batch;
        ++batches[batch].left;
        std::lock_guard lock(poller.mutex_);
        ++poller.counters_.requests;
    }

    void askDue(Clock::time_point now) {
        const unsigned long long batch = nextBatch++;
        batches[batch].start = now;
        for (std::string& key : schedule.takeDue(now)) {
            const Clock::duration wait = pacing.beforeStatus(key, now);
            if (wait > Clock::duration::zero())
                heldBack[key] = now + wait;
            else
                ask(key, batch, now);
        }
        for (auto it = heldBack.begin(); it != heldBack.end();) {
            if (it->second <= now) {
                ask(it->first, batch, now);
                it = heldBack.erase(it);
            } else {
                ++it;
            }
        }
        if (batches[batch].left == 0)
            batches.erase(batch);
    }

    // A server's result: its state for scrapes, its next turn, its batch's end.
    void outcome(const std::string& key, int index) {
        const Clock::time_point now = Clock::now();
        const bool answered = index >= 0 && sweep.state(index) == StatusSweep::answered;
        ServerState fresh;
        if (answered) {
            const std::size_t at = static_cast<std::size_t>(index);
            fresh.summary = core::summarize(sweep, index);
            typeOf[at] = fresh.summary.type;
            fresh.pingMs = sweep.ping_ms(index);
            schedule.answered(key, now);
            pacing.statusAnswered(key, typeOf[at], now);
        } else {
            schedule.missed(key, now);
        }
        if (index >= 0)
            endOfRequest(static_cast<std::size_t>(index), now);
        std::lock_guard lock(poller.mutex_);
        const auto place = poller.placeOf_.find(key);
        if (place == poller.placeOf_.end())
            return; // no longer configured
        ServerState& state = poller.states_[place->second];
        state.asked = true;
        state.up = answered;
        state.pingMs = fresh.pingMs;
        state.summary = std::move(fresh.summary);
        if (answered)
            state.lastAnswerAt = unixNow();
    }

    void endOfRequest(std::size_t index, Clock::time_point now) {
        const auto batch = batches.find(batchOf[index]);
        batchOf[index] = 0;
        if (batch == batches.end() || --batch->second.left > 0)
            return;
        const double seconds = std::chrono::duration<double>(now - batch->second.start).count();
        batches.erase(batch);
        std::lock_guard lock(poller.mutex_);
        ++poller.counters_.rounds;
        poller.counters_.lastRoundSeconds = seconds;
    }

    static void done(void* context, int index) {
        auto* loop = static_cast<Loop*>(context);
        loop->outcome(loop->keyOf[static_cast<std::size_t>(index)], index);
    }

    Clock::time_point nextWake(Clock::time_point now) const {
        Clock::time_point wake = std::min(schedule.nextTurn(), now + kLongestWait);
        for (const auto& entry : heldBack)
            wake = std::min(wake, entry.second);
        return wake;
    }
};

Poller::Poller(Settings settings) : settings_(settings), thread_([this] { run(); }) {}

Poller::~Poller() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void Poller::setServers(std::vector<ConfiguredServer> servers) {
    {
        std::lock_guard lock(mutex_);
        std::vector<ServerState> states;
        std::map<std::string, std::size_t, std::less<>> placeOf;
        for (const ConfiguredServer& server : servers) {
            const std::string key = server.key();
            ServerState state;
            if (const auto old = placeOf_.find(key); old != placeOf_.end())
                state = std::move(states_[old->second]);
            state.configured = server;
            placeOf.emplace(key, states.size());
            states.push_back(std::move(state));
        }
        states_ = std::move(states);
        placeOf_ = std::move(placeOf);
        pending_ = std::move(servers);
    }
    wake_.notify_all();
}

std::vector<ServerState> Poller::states() const {
    std::lock_guard lock(mutex_);
    return states_;
}

std::optional<ServerState> Poller::state(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto place = placeOf_.find(key);
    if (place == placeOf_.end())
        return std::nullopt;
    return states_[place->second];
}

PollerCounters Poller::counters() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

void Poller::run() {
    Loop loop(*this);
    for (;;) {
        std::optional<std::vector<ConfiguredServer>> servers;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            servers.swap(pending_);
        }
        if (servers)
            loop.take(*servers);
        Clock::time_point now = Clock::now();
        loop.askDue(now);
        const Clock::time_point wake = loop.nextWake(now);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
        const int asked = loop.sweep.run_for(
            static_cast<unsigned>(std::clamp<long long>(left, 0, INT_MAX)), Loop::done, &loop);
        if (asked > 0)
            continue;
        std::unique_lock lock(mutex_);
        wake_.wait_until(lock, wake, [this] { return stopping_ || pending_.has_value(); });
    }
}

} // namespace kestrun::exporter
