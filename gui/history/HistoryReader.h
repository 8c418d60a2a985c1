// SPDX-License-Identifier: GPL-3.0-or-later
// The window's reads of the history's file, on a thread and a connection of their own, opened for
// reading only: a graph or a search never holds up the window, never waits behind the recording's
// writes (the file is in WAL mode) and never makes or changes the file. Each read opens the file
// when it is not open yet, so that a file the recorder makes later is found.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "base/Worker.h"
#include "kestrun/core/HistoryRows.h"

namespace kestrun::core {
class HistoryStore;
}

// What a read found, and, when the file could not be read, the sentence why.
template <typename Rows>
struct HistoryRead {
    Rows rows;
    QString error;
};

class HistoryReader : public QObject {
    Q_OBJECT
public:
    explicit HistoryReader(QObject* parent = nullptr);
    ~HistoryReader() override;
    HistoryReader(const HistoryReader&) = delete;
    HistoryReader& operator=(const HistoryReader&) = delete;

    // Each read is awaited (co_await) from the window's thread.
    // The points of `server` (its stored form) over [from, to), from the finest tier kept.
    auto Series(std::string server, std::int64_t from, std::int64_t to) {
        return worker_.Run([this, server, from, to] { return SeriesNow(server, from, to); });
    }
    // Sessions of every server whose name matches `query`, most recently seen first.
    auto Sessions(std::string query) {
        return worker_.Run([this, query] { return SessionsNow(query); });
    }
    // Sessions on `server` that overlap [from, to), in order of first seen.
    auto PlayedOn(std::string server, std::int64_t from, std::int64_t to) {
        return worker_.Run([this, server, from, to] { return PlayedOnNow(server, from, to); });
    }

private:
    using Sessions_ = HistoryRead<std::vector<kestrun::core::PlayerSession>>;
    HistoryRead<std::vector<kestrun::core::SeriesPoint>>
    SeriesNow(const std::string& server, std::int64_t from, std::int64_t to);
    Sessions_ SessionsNow(const std::string& query);
    Sessions_ PlayedOnNow(const std::string& server, std::int64_t from, std::int64_t to);
    // Runs on the worker's thread: the file opened when it is not, or the sentence why not.
    std::string Opened();

    std::unique_ptr<kestrun::core::HistoryStore> store_; // used on worker_'s thread only
    fw::Worker worker_;
};
