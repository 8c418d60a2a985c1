// SPDX-License-Identifier: GPL-3.0-or-later
// The recording of the watched servers' rounds into the history's file
// ($XDG_DATA_HOME/kestrun/history.sqlite), on a thread of its own, so that the window never waits
// for the disk. Results that arrive together go in one transaction. The first error (a full disk,
// a folder that cannot be written, a file of a newer schema) stops the recording and is said once;
// the program goes on without it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include "kestrun/core/HistoryRows.h"

struct WatchedStatus;

namespace kestrun::core {
class HistoryStore;
}

class HistoryRecorder : public QObject {
    Q_OBJECT
public:
    explicit HistoryRecorder(QObject* parent = nullptr);
    // Writes what is waiting, lets that write finish and closes the file.
    ~HistoryRecorder() override;
    HistoryRecorder(const HistoryRecorder&) = delete;
    HistoryRecorder& operator=(const HistoryRecorder&) = delete;

    // The file is opened with the first round, so that a window that watches nothing makes none.
    void Record(const WatchedStatus& status);
    bool IsStopped() const { return stopped_; }
    // How long whole rounds stay before they become 5-minute points (a week unless set).
    void KeepRoundsFor(std::int64_t seconds);

    static kestrun::core::HistoryRound RoundOf(const WatchedStatus& status);

    // Forgetting runs on the recording's thread and store, after the rounds waiting (the file is
    // opened when it is not), and says what it did by Forgot. It frees space: a recording that an
    // error had stopped starts again once forgetting succeeds.
    // `name`: the server as the sentence names it.
    void ForgetServer(const QByteArray& entry, const QString& name);
    void ForgetOlderThan(std::int64_t before, const QString& what);

signals:
    // Once: the sentence why nothing more is recorded.
    void Stopped(const QString& why);
    // What a forgetting did ("The history of NAME is forgotten."), or why it could not.
    void Forgot(const QString& sentence, bool done);

private:
    void Flush();
    void OnFailed(const QString& why);
    void Forget(std::function<std::string(kestrun::core::HistoryStore&)> forget,
                const QString& done);
    void OnForgot(const QString& error, const QString& done, bool resumed);

    struct Writer; // used on thread_ only
    QThread thread_;
    QObject* onThread_; // receives the writes, on thread_
    Writer* writer_;
    std::vector<kestrun::core::HistoryRound> pending_;
    QTimer flush_;
    bool stopped_ = false;
};
