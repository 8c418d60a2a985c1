#include "session/ServerWatcher.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QMetaObject>
#include <QPointer>

#include "kestrun/core/CaseBlindOrder.h"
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

QList<WatchedStatus> runRound(const std::vector<Target>& targets, unsigned int timeoutMs) {
    kestrun::StatusSweep sweep;
    sweep.set_timeout_ms(timeoutMs);
    sweep.set_resend_ms(kResendMs);
    std::vector<int> indexes;
    for (const Target& target : targets)
        indexes.push_back(sweep.add(target.server.address.c_str(), target.server.port,
                                    core::libraryCode(target.server.type)));
    sweep.run();
    QList<WatchedStatus> results;
    const QDateTime now = QDateTime::currentDateTime();
    for (std::size_t i = 0; i < targets.size(); ++i) {
        WatchedStatus status;
        status.entry = targets[i].entry;
        status.at = now;
        const int index = indexes[i];
        if (index < 0) {
            status.state = kestrun::StatusSweep::send_failed; // out of memory
        } else {
            status.state = sweep.state(index);
            status.error = sweep.error(index);
            status.address = sweep.address_text(index);
            status.pingMs = sweep.ping_ms(index);
            status.summary = core::summarize(sweep, index);
        }
        results.append(std::move(status));
    }
    return results;
}

} // namespace

// What a round's thread reaches the watcher by: the watcher clears it when it goes, under the lock
// the thread posts under, so that no result is ever posted to a watcher that is gone.
struct ServerWatcher::Link {
    std::mutex mutex;
    ServerWatcher* watcher = nullptr;
};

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

void ServerWatcher::AskedElsewhere(const QByteArray& address, quint16 port) {
    const std::string_view asked(address.constData(), static_cast<std::size_t>(address.size()));
    for (const auto& [entry, server] : servers_) {
        if (server.port == port && core::compareNoCase(server.address, asked) == 0)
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
            QList<WatchedStatus> results = runRound(targets, timeout);
            std::lock_guard lock(link->mutex);
            if (link->watcher != nullptr)
                QMetaObject::invokeMethod(
                    link->watcher,
                    [watcher = link->watcher, results = std::move(results)] {
                        watcher->Finish(results);
                    },
                    Qt::QueuedConnection);
        }).detach();
    }
    Arm();
}

void ServerWatcher::Finish(const QList<WatchedStatus>& results) {
    const Clock::time_point now = Clock::now();
    for (const WatchedStatus& status : results) {
        if (status.Answered())
            schedule_.answered(status.entry.toStdString(), now);
        else
            schedule_.missed(status.entry.toStdString(), now);
        emit Polled(status);
    }
    Arm();
}
