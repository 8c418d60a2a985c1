// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/HistoryRecorder.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "kestrun/core/HistoryStore.h"
#include "kestrun/core/QueryFailure.h"
#include "kestrun/core/ServerList.h"
#include "models/WatchedStatus.h"

namespace core = kestrun::core;

struct HistoryRecorder::Writer {
    core::HistoryStore store;
    bool failed = false;
    std::int64_t agedAt = 0; // when the file's old rounds last became points
    std::int64_t keepRoundsFor = 7 * core::kDay;

    // Empty, or why the recording stops.
    std::string Write(const std::vector<core::HistoryRound>& rounds) {
        if (failed)
            return {};
        std::string error;
        if (!store.IsOpen())
            error = store.Open(core::historyFile());
        if (error.empty())
            error = store.Record(rounds);
        // Rounds past their week become points at most once an hour, so that the file stays
        // bounded however long the window watches.
        const std::int64_t now = rounds.empty() ? 0 : rounds.back().at;
        if (error.empty() && now - agedAt >= 3600) {
            error = store.Aggregate(now, keepRoundsFor);
            agedAt = now;
        }
        if (!error.empty()) {
            failed = true;
            store.Close();
        }
        return error;
    }

    // Empty, or why not. `resumed`: the recording had stopped and goes on again.
    std::string Forget(const std::function<std::string(core::HistoryStore&)>& forget,
                       bool* resumed) {
        std::string error;
        if (!store.IsOpen())
            error = store.Open(core::historyFile());
        if (error.empty())
            error = forget(store);
        if (!error.empty()) {
            store.Close();
            return error;
        }
        *resumed = failed;
        failed = false;
        return {};
    }
};

HistoryRecorder::HistoryRecorder(QObject* parent)
    : QObject(parent), onThread_(new QObject), writer_(new Writer) {
    thread_.setObjectName(QStringLiteral("history"));
    onThread_->moveToThread(&thread_);
    thread_.start();
    flush_.setSingleShot(true);
    flush_.setInterval(0);
    connect(&flush_, &QTimer::timeout, this, &HistoryRecorder::Flush);
}

HistoryRecorder::~HistoryRecorder() {
    Flush();
    // Queued after every write, so that each one waiting is done before the file closes.
    Writer* writer = writer_;
    QMetaObject::invokeMethod(
        onThread_,
        [writer] {
            writer->store.Close();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    thread_.wait();
    delete onThread_;
    delete writer_;
}

void HistoryRecorder::KeepRoundsFor(std::int64_t seconds) {
    Writer* writer = writer_;
    // Queued like the writes, so that it comes before the rounds handed over after it.
    QMetaObject::invokeMethod(
        onThread_, [writer, seconds] { writer->keepRoundsFor = seconds; }, Qt::QueuedConnection);
}

void HistoryRecorder::Record(const WatchedStatus& status) {
    if (stopped_)
        return;
    pending_.push_back(RoundOf(status));
    flush_.start();
}

void HistoryRecorder::Flush() {
    flush_.stop();
    if (pending_.empty() || stopped_)
        return;
    Writer* writer = writer_;
    QMetaObject::invokeMethod(
        onThread_,
        [this, writer, rounds = std::exchange(pending_, {})] {
            const std::string error = writer->Write(rounds);
            // Dropped with the recorder, which waits for this thread before it goes.
            if (!error.empty())
                QMetaObject::invokeMethod(
                    this, [this, why = QString::fromStdString(error)] { OnFailed(why); });
        },
        Qt::QueuedConnection);
}

void HistoryRecorder::OnFailed(const QString& why) {
    if (stopped_)
        return;
    stopped_ = true;
    pending_.clear();
    emit Stopped(QStringLiteral("The history is no longer recorded: %1").arg(why));
}

void HistoryRecorder::ForgetServer(const QByteArray& entry, const QString& name) {
    Forget([server = entry.toStdString()](
               core::HistoryStore& store) { return store.ForgetServer(server); },
           QStringLiteral("The history of %1 is forgotten.").arg(name));
}

void HistoryRecorder::ForgetOlderThan(std::int64_t before, const QString& what) {
    Forget([before](core::HistoryStore& store) { return store.ForgetOlderThan(before); },
           QStringLiteral("The history older than %1 is forgotten.").arg(what));
}

void HistoryRecorder::Forget(std::function<std::string(core::HistoryStore&)> forget,
                             const QString& done) {
    Flush();
    Writer* writer = writer_;
    QMetaObject::invokeMethod(
        onThread_,
        [this, writer, forget = std::move(forget), done] {
            bool resumed = false;
            const std::string error = writer->Forget(forget, &resumed);
            // Dropped with the recorder, which waits for this thread before it goes.
            QMetaObject::invokeMethod(this, [this, why = QString::fromStdString(error), done,
                                             resumed] { OnForgot(why, done, resumed); });
        },
        Qt::QueuedConnection);
}

void HistoryRecorder::OnForgot(const QString& error, const QString& done, bool resumed) {
    if (!error.isEmpty()) {
        emit Forgot(QStringLiteral("Nothing was forgotten: %1").arg(error), false);
        return;
    }
    if (resumed || stopped_) {
        stopped_ = false;
        emit Forgot(done + QStringLiteral(" The history is recorded again."), true);
        return;
    }
    emit Forgot(done, true);
}

namespace {

std::string WhyNot(const WatchedStatus& status) {
    switch (status.state) {
    case kestrun::StatusSweep::answered:
        return {};
    case kestrun::StatusSweep::refused:
        return "refused";
    case kestrun::StatusSweep::bad_address: {
        const core::ServerAddressResult parsed =
            core::parseServerAddress(status.entry.toStdString());
        return core::whyNotAsked(status.address.toStdString(), parsed.ok ? parsed.server.port : 0,
                                 status.error != 0 ? status.error : ENXIO, 0);
    }
    case kestrun::StatusSweep::send_failed:
        return std::string("cannot send: ") + std::strerror(status.error);
    default:
        return "no reply";
    }
}

} // namespace

core::HistoryRound HistoryRecorder::RoundOf(const WatchedStatus& status) {
    core::HistoryRound round;
    round.server = status.entry.toStdString();
    round.at =
        status.at.isValid() ? status.at.toSecsSinceEpoch() : QDateTime::currentSecsSinceEpoch();
    round.up = status.Answered();
    round.whyNot = WhyNot(status);
    if (!round.up)
        return round;
    const core::ServerSummary& summary = status.summary;
    round.map = summary.map;
    round.players = summary.players;
    if (summary.bots) {
        round.bots = *summary.bots;
        round.humans = core::humansOf(summary);
    }
    round.maxPlayers = summary.maxPlayers;
    round.pingMs = static_cast<int>(status.pingMs);
    round.names = status.players;
    return round;
}
