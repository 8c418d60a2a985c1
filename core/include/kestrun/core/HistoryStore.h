// SPDX-License-Identifier: GPL-3.0-or-later
// The history's file: $XDG_DATA_HOME/kestrun/history.sqlite (~/.local/share/kestrun/), SQLite in
// WAL mode. Whole rounds are kept for a week (settable), then 5-minute points until 30 days, then
// hourly points until a year; sessions until a year after they were last seen. Two processes of
// one user write it through SQLite's locks. An error comes back as one sentence and stops the
// recording until the store is opened again; reads go on answering.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kestrun/core/HistoryQueries.h"
#include "kestrun/core/HistoryRows.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kestrun::core {

// $XDG_DATA_HOME/kestrun/history.sqlite, or ~/.local/share/kestrun/history.sqlite when it is
// unset or not absolute.
std::filesystem::path historyFile();

class Bound;
struct StatementFree {
    void operator()(sqlite3_stmt* statement) const;
};

class HistoryStore {
public:
    // The schema this program writes (PRAGMA user_version). 0 is a file with no tables yet.
    static constexpr int kSchemaVersion = 3;
    static constexpr std::int64_t kFiveMinutePointsFor = 30 * kDay;
    static constexpr std::int64_t kHourlyPointsFor = 365 * kDay;

    HistoryStore() = default;
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // Opens or creates the file (its folder 0700, the file 0600) and brings an older schema up
    // to date. A file of a newer schema is left as it was. Empty, or the sentence why not.
    std::string Open(const std::filesystem::path& file);
    // Opens an existing file for reading only: nothing is created, migrated or written, and
    // Record and the rest refuse. Empty, or the sentence why it cannot be read.
    std::string OpenForReading(const std::filesystem::path& file);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    // Empty while recording; the sentence of the error that stopped it.
    const std::string& Stopped() const { return m_stopped; }

    // One watch round of any number of servers, in one transaction: the rounds, and each
    // player's session (kSessionGap). Empty, or the sentence why nothing of it was kept.
    std::string Record(const std::vector<HistoryRound>& rounds);
    std::string Record(const HistoryRound& round) { return Record(std::vector{round}); }

    // Rounds older than `keepRoundsFor` become 5-minute points, those older than 30 days hourly
    // points; what is older than a year goes, and the space is given back.
    std::string Aggregate(std::int64_t now, std::int64_t keepRoundsFor = 7 * kDay);

    std::vector<SeriesPoint> Series(std::string_view server, std::int64_t from, std::int64_t to);
    std::vector<HistoryRound> Rounds(std::string_view server, std::int64_t from, std::int64_t to);
    // Sessions whose name matches (nameMatches), most recently seen first, at most `limit`.
    std::vector<PlayerSession> Sessions(std::string_view nameQuery, int limit = 500);
    // Sessions on `server` that overlap [from, to), in order of first seen.
    std::vector<PlayerSession> PlayedOn(std::string_view server, std::int64_t from,
                                        std::int64_t to);

    std::string ForgetServer(std::string_view server);
    std::string ForgetOlderThan(std::int64_t before);

    // The most pages the file may grow to on this connection (PRAGMA max_page_count): a cap an
    // operator may set, and how a full disk is made for tests.
    void LimitPages(int pages);

private:
    std::string Fail(const std::string& doing);
    std::string Execute(const char* sql);
    std::string GiveSpaceBack();
    // Runs each DELETE with `value` bound to its one parameter; empty, or why it stopped.
    std::string DeleteWith(std::initializer_list<const char*> statements, std::int64_t value);
    // Each statement prepared once for the connection, by its text's address.
    sqlite3_stmt* Prepared(const char* sql);
    std::int64_t ServerId(std::string_view server, bool add);
    std::int64_t NameId(std::string_view name);
    // The map's number, its `last` brought up to `at`; 0 for no map, -1 on an error.
    std::int64_t MapId(std::string_view map, std::int64_t at);
    bool RecordPresence(std::int64_t server, const HistoryPlayer& player, std::int64_t at);
    std::vector<HistoryRound> RoundsOf(std::int64_t server, std::int64_t from, std::int64_t to);
    std::vector<SeriesPoint> Points(std::int64_t server, std::int64_t span, std::int64_t from,
                                    std::int64_t to);
    bool StorePoints(std::int64_t server, std::int64_t span,
                     const std::vector<SeriesPoint>& points);
    std::vector<PlayerSession> ReadSessions(Bound& read);

    sqlite3* m_db = nullptr;
    std::filesystem::path m_file;
    std::string m_stopped;
    std::map<const char*, std::unique_ptr<sqlite3_stmt, StatementFree>> m_statements;
};

} // namespace kestrun::core
