// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/HistoryReader.h"

#include <utility>

#include "kestrun/core/HistoryStore.h"

namespace core = kestrun::core;

namespace {

// Answers history queries from one core::HistoryStore, which Opened() opens at the first query and
// leaves open for the next. Each query gives back its rows, or an empty list with the reason the
// store could not be opened.
template <typename Rows>
HistoryRead<Rows> Read(std::string error, Rows rows) {
    return {std::move(rows), QString::fromStdString(error)};
}

} // namespace

HistoryReader::HistoryReader(QObject* parent)
    : QObject(parent), store_(std::make_unique<core::HistoryStore>()) {}

// The worker goes first (its member is declared last), so no read is running when the store
// closes.
HistoryReader::~HistoryReader() = default;

// An empty string means the store is open. A failure is not remembered, so the next query tries
// again.
std::string HistoryReader::Opened() {
    if (store_->IsOpen())
        return {};
    return store_->OpenForReading(core::historyFile());
}

HistoryRead<std::vector<core::SeriesPoint>>
HistoryReader::SeriesNow(const std::string& server, std::int64_t from, std::int64_t to) {
    std::string error = Opened();
    // The store is asked only once it is open. The empty vector is written out in full because
    // Read() takes its row type from this argument.
    return Read(error, error.empty() ? store_->Series(server, from, to)
                                     : std::vector<core::SeriesPoint>{});
}

HistoryReader::Sessions_ HistoryReader::SessionsNow(const std::string& query) {
    std::string error = Opened();
    return Read(error,
                error.empty() ? store_->Sessions(query) : std::vector<core::PlayerSession>{});
}

HistoryReader::Sessions_ HistoryReader::PlayedOnNow(const std::string& server, std::int64_t from,
                                                    std::int64_t to) {
    std::string error = Opened();
    return Read(error, error.empty() ? store_->PlayedOn(server, from, to)
                                     : std::vector<core::PlayerSession>{});
}
