// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/ServerWatcher.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QMetaObject>
#include <QPointer>

#include "kestrun/core/ServerList.h"

namespace core = kestrun::core;

namespace {

using Clock = core::WatchSchedule::Clock;

// A request is sent again once within a round, late enough that a rate-limited server is not
// provoked.
constexpr unsigned int kResendMs = 1000;
// Timers closer than this are merged, so that a few hundred servers spread over an interval make a
// few rounds a second, not one each.
constexpr auto kLeastWait = std::chrono::milliseconds(200);

struct Target {
    QByteArray entry;
    core::ServerAddress server;
};

} // namespace

WatchedStatus ServerWatcher::OutcomeOf(const kestrun::StatusSweep& sweep, int index,
                                       const QByteArray& entry) {
    WatchedStatus status;
    status.entry = entry;
    status.at = QDateTime::currentDateTime();
    if (index < 0) {
        status.state = kestrun::StatusSweep::send_failed; // out of memory
        return status;
    }
    status.state = sweep.state(index);
    status.error = sweep.error(index);
    status.address = sweep.address_text(index);
    status.pingMs = sweep.ping_ms(index);
    status.summary = core::summarize(sweep, index);
    StatusPlayer player{};
    for (int cursor = 0; sweep.next_status_player(index, cursor, player) >= 0;)
        status.players.push_back({std::string(player.name, player.name_length), player.score});
    return status;
}

// What a round's thread reaches the watcher by: the watcher clears it when it goes, under the lock
// the thread posts under, so that no result is ever posted to a watcher that is gone.
struct ServerWatcher::Link {
    std::mutex mutex;
    ServerWatcher* watcher = nullptr;

    void Post(WatchedStatus status) {
        std::lock_guard lock(mutex);
        if (watcher != nullptr)
            QMetaObject::invokeMethod(
                watcher,
                [watcher = watcher, status = std::move(status)] { watcher->Finish(status); },
                Qt::QueuedConnection);
    }
};

namespace {

// One round on its own thread: each server's outcome goes to the window as soon as the sweep knows
// it, so that a server that answered is not held until the round's silent ones have waited.
void runRound(const std::shared_ptr<ServerWatcher::Link>& link, const std::vector<Target>& targets,
              unsigned int timeoutMs) {
    kestrun::StatusSweep sweep;
    sweep.set_timeout_ms(timeoutMs);
    sweep.set_resend_ms(kResendMs);
    std::vector<std::size_t> targetOf;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const int index = sweep.add(targets[i].server.address.c_str(), targets[i].server.port,
                                    core::libraryCode(targets[i].server.type));
        if (index < 0) {
            link->Post(ServerWatcher::OutcomeOf(sweep, index, targets[i].entry));
            continue;
        }
        targetOf.resize(static_cast<std::size_t>(index) + 1);
        targetOf[static_cast<std::size_t>(index)] = i;
    }
    struct Round {
        const kestrun::StatusSweep& sweep;
        const std::vector<Target>& targets;
        const std::vector<std::size_t>& targetOf;
        ServerWatcher::Link& link;
    } round{sweep, targets, targetOf, *link};
    sweep.run(
        [](void* context, int index) {
            auto* round = static_cast<Round*>(context);
            const Target& target = round->targets[round->targetOf[static_cast<std::size_t>(index)]];
            round->link.Post(ServerWatcher::OutcomeOf(round->sweep, index, target.entry));
        },
        &round);
}

} // namespace

ServerWatcher::ServerWatcher(QObject* parent) : QObject(parent), link_(std::make_shared<Link>()) {
    link_->watcher = this;
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ServerWatcher::StartDue);
}

ServerWatcher::~ServerWatcher() {
    std::lock_guard lock(link_->mutex);
    link_->watcher = nullptr;
}

void ServerWatcher::SetServers(const QList<QByteArray>& entries) {
    std::vector<std::string> keys;
    servers_.clear();
    for (const QByteArray& entry : entries) {
        const core::ServerAddressResult parsed = core::parseServerAddress(entry.toStdString());
        if (!parsed.ok)
            continue;
        servers_.emplace(entry, parsed.server);
        keys.push_back(entry.toStdString());
    }
    schedule_.setServers(keys, Clock::now());
    Arm();
}

void ServerWatcher::SetInterval(int seconds) {
    schedule_.setInterval(std::chrono::seconds(seconds));
}

int ServerWatcher::Interval() const {
    return static_cast<int>(schedule_.interval().count());
}

void ServerWatcher::AskedElsewhere(const core::ServerAddress& asked) {
    for (const auto& [entry, server] : servers_) {
        if (server.sameEndpoint(asked))
            schedule_.askedElsewhere(entry.toStdString(), Clock::now());
    }
    Arm();
}

void ServerWatcher::AskSoon(const QByteArray& entry) {
    schedule_.askSoon(entry.toStdString(), Clock::now());
    Arm();
}

int ServerWatcher::MissedRounds(const QByteArray& entry) const {
    return schedule_.missedRounds(entry.toStdString());
}

void ServerWatcher::Arm() {
    const Clock::time_point next = schedule_.nextTurn();
    if (next == Clock::time_point::max()) {
        timer_.stop();
        return;
    }
    const auto wait = std::max<Clock::duration>(next - Clock::now(), kLeastWait);
    timer_.start(std::chrono::ceil<std::chrono::milliseconds>(wait));
}

void ServerWatcher::StartDue() {
    std::vector<Target> targets;
    for (std::string& key : schedule_.takeDue(Clock::now())) {
        QByteArray entry = QByteArray::fromStdString(key);
        const auto found = servers_.find(entry);
        if (found != servers_.end())
            targets.push_back({std::move(entry), found->second});
    }
    if (!targets.empty()) {
        // Detached: a round needs nothing of the watcher but the link, and one still out when
        // Kestrun quits must not hold up its exit.
        std::thread([link = link_, targets = std::move(targets), timeout = roundTimeoutMs_] {
            runRound(link, targets, timeout);
        }).detach();
    }
    Arm();
}

void ServerWatcher::Finish(const WatchedStatus& status) {
    const Clock::time_point now = Clock::now();
    if (status.Answered())
        schedule_.answered(status.entry.toStdString(), now);
    else
        schedule_.missed(status.entry.toStdString(), now);
    emit Polled(status);
    Arm();
}
