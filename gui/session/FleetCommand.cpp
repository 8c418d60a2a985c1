// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/FleetCommand.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QMetaObject>

#include "kestrun/CQServer.h"
#include "kestrun/core/CommandLog.h"
#include "kestrun/core/GameType.h"
#include "kestrun/core/PasswordRule.h"
#include "kestrun/core/ReplyHead.h"
#include "kestrun/core/RequestPacing.h"

namespace core = kestrun::core;
using Pacing = core::RequestPacing;

struct FleetCommand::Link {
    std::mutex mutex; // guards owner, pacing and turns
    FleetCommand* owner = nullptr;
    Pacing pacing;
    // One lock a server, held for its whole exchange: two sends to one server never overlap.
    std::map<std::string, std::shared_ptr<std::mutex>> turns;

    void Post(int send, FleetOutcome outcome) {
        std::lock_guard lock(mutex);
        if (owner != nullptr)
            QMetaObject::invokeMethod(
                owner,
                [owner = owner, send, outcome = std::move(outcome)] {
                    emit owner->Outcome(send, outcome);
                },
                Qt::QueuedConnection);
    }
    void PostFinished(int send) {
        std::lock_guard lock(mutex);
        if (owner != nullptr)
            QMetaObject::invokeMethod(
                owner, [owner = owner, send] { emit owner->Finished(send); }, Qt::QueuedConnection);
    }
    void PostAsked(const core::ServerAddress& server) {
        std::lock_guard lock(mutex);
        if (owner != nullptr)
            QMetaObject::invokeMethod(
                owner, [owner = owner, server] { emit owner->Asked(server); },
                Qt::QueuedConnection);
    }
    std::shared_ptr<std::mutex> TurnOf(const std::string& key) {
        std::lock_guard lock(mutex);
        std::shared_ptr<std::mutex>& turn = turns[key];
        if (!turn)
            turn = std::make_shared<std::mutex>();
        return turn;
    }
    // Waits until the server takes one more request, and counts it as sent.
    void Pace(const std::string& key, core::GameType type) {
        for (;;) {
            std::unique_lock lock(mutex);
            const Pacing::Clock::time_point now = Pacing::Clock::now();
            const Pacing::Clock::duration wait = pacing.beforeRcon(key, now);
            if (wait <= Pacing::Clock::duration::zero()) {
                pacing.sent(key, type, now);
                return;
            }
            lock.unlock();
            std::this_thread::sleep_for(wait);
        }
    }
    void Ended(const std::string& key, core::GameType type) {
        std::lock_guard lock(mutex);
        pacing.rconEnded(key, type, Pacing::Clock::now());
    }
};

namespace {

std::string keyOf(const core::ServerAddress& server) {
    return server.hostPort();
}

QByteArray firstLineOf(std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        if (!line.empty())
            return QByteArray(line.data(), static_cast<qsizetype>(line.size()));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return {};
}

FleetOutcome notSent(const FleetTarget& target, FleetOutcome::Result result, QByteArray why) {
    return {target.entry, result, std::move(why)};
}

// One server's exchange, on a sending thread.
FleetOutcome exchange(FleetCommand::Link& link, const FleetTarget& target, unsigned replySeconds) {
    const core::ServerAddress& server = target.server;
    const std::string command = target.command.toStdString();
    if (target.password.isEmpty())
        return notSent(target, FleetOutcome::Result::NoPassword, "no password");
    if (server.type == core::GameType::Unknown)
        return notSent(target, FleetOutcome::Result::NotSent, "its game is not known yet");
    // The checks the console makes before it sends.
    const std::string_view password(target.password.constData(),
                                    static_cast<std::size_t>(target.password.size()));
    std::string problem = core::passwordProblem(password);
    if (problem.empty())
        problem = core::rconCommandProblem(password, command, server.type);
    if (!problem.empty())
        return notSent(target, FleetOutcome::Result::NotSent, QByteArray::fromStdString(problem));

    const std::string key = keyOf(server);
    const std::shared_ptr<std::mutex> turn = link.TurnOf(key);
    std::lock_guard ownTurn(*turn);
    // The handle is big: on the heap, not on a thread's stack.
    auto handle = std::make_unique<CQServer>();
    handle->set_type(core::libraryCode(server.type));
    handle->set_address(server.address.c_str());
    handle->set_udp_port(server.port);
    handle->set_rcon_password(target.password.constData());
    handle->set_timeout(replySeconds);
    link.Pace(key, server.type);
    link.PostAsked(server);
    std::size_t length = 0;
    bool cut = false;
    const char* answer =
        handle->rcon(command.c_str()) != nullptr ? handle->get_reply(length, cut) : nullptr;
    link.Ended(key, server.type);

    const std::string_view text = answer == nullptr
                                      ? std::string_view()
                                      : core::withoutPrintHead({answer, length}, server.type);
    core::appendCommandLog(core::commandLogFolder(), server, command, text,
                           target.password.toStdString(), std::chrono::system_clock::now());
    FleetOutcome outcome{target.entry, FleetOutcome::Result::Silent, {}};
    if (answer == nullptr || length == 0)
        return outcome;
    outcome.result = core::isRconRefusal(text, server.type) ? FleetOutcome::Result::Refused
                                                            : FleetOutcome::Result::Answered;
    outcome.firstLine = firstLineOf(text);
    return outcome;
}

} // namespace

FleetCommand::FleetCommand(QObject* parent) : QObject(parent), link_(std::make_shared<Link>()) {
    setObjectName(QLatin1String(kObjectName));
    qRegisterMetaType<FleetOutcome>();
    link_->owner = this;
}

FleetCommand::~FleetCommand() {
    std::lock_guard lock(link_->mutex);
    link_->owner = nullptr;
}

int FleetCommand::Send(const QList<FleetTarget>& targets) {
    const int send = ++sends_;
    // Detached, as the watcher's rounds are: an exchange still out when Kestrun quits must not
    // hold up its exit, and needs nothing of this object but the link.
    std::thread([link = link_, targets = std::vector<FleetTarget>(targets.begin(), targets.end()),
                 send, replySeconds = replySeconds_] {
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            for (std::size_t at = next++; at < targets.size(); at = next++)
                link->Post(send, exchange(*link, targets[at], replySeconds));
        };
        std::vector<std::thread> threads;
        const std::size_t count = std::min<std::size_t>(targets.size(), kAtOnce);
        for (std::size_t i = 0; i < count; ++i)
            threads.emplace_back(work);
        for (std::thread& thread : threads)
            thread.join();
        link->PostFinished(send);
    }).detach();
    return send;
}

void FleetCommand::AskedElsewhere(const core::ServerAddress& asked) {
    std::lock_guard lock(link_->mutex);
    link_->pacing.sent(keyOf(asked), asked.type, Pacing::Clock::now());
}
