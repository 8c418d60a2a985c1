// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/HistoryStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>

#include "HistorySchema.h"
#include "SqlStatement.h"

namespace kestrun::core {
namespace {

// Keeps the history in an SQLite file: Open brings the file to the current schema, Record adds
// rounds, Aggregate condenses old ones into five-minute and then hourly points, and the readers
// put the tiers together again. Each writing call is one transaction, and its failures pass
// through Fail, which rolls back and keeps the sentence in m_stopped; from then on the writers
// refuse until the file is opened again. The readers look only at m_db, so a store opened for
// reading can answer while it refuses to record. Prepared statements are shared by their SQL and
// belong to the connection.
constexpr int kBusyMilliseconds = 5000;

// An empty HOME counts as unset; either way the root folder stands in, so the path stays absolute.
std::filesystem::path homeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? std::filesystem::path(home) : std::filesystem::path("/");
}

// Makes each missing folder on the way, open to its owner only. Folders that exist keep their
// mode.
bool makeFolder(const std::filesystem::path& folder) {
    std::filesystem::path made;
    for (const std::filesystem::path& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat status {};
    // EEXIST also comes when a plain file has the name, so the end result is checked to be a
    // folder.
    return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string notRecorded(const std::filesystem::path& file, const std::string& why) {
    return "The history is not being recorded: " + file.string() + " " + why + ".";
}

// Takes a column's bytes with their length, so a NUL inside a name does not cut it short. SQLite
// gives a null pointer for NULL and for an empty blob, and both become an empty string.
std::string text(sqlite3_stmt* statement, int column) {
    const void* bytes = sqlite3_column_blob(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    return bytes ? std::string(static_cast<const char*>(bytes), std::size_t(size)) : std::string();
}

// The column numbers follow the order of kPointColumns, so the two must change together. The end
// is not stored but worked out from start and span.
SeriesPoint pointFrom(sqlite3_stmt* row) {
    SeriesPoint point;
    point.from = sqlite3_column_int64(row, 0);
    point.to = point.from + sqlite3_column_int64(row, 1);
    point.rounds = sqlite3_column_int(row, 2);
    point.upRounds = sqlite3_column_int(row, 3);
    point.pingRounds = sqlite3_column_int(row, 4);
    point.playersMin = sqlite3_column_int(row, 5);
    point.playersMax = sqlite3_column_int(row, 6);
    point.playersMean = sqlite3_column_double(row, 7);
    point.pingMin = sqlite3_column_int(row, 8);
    point.pingMax = sqlite3_column_int(row, 9);
    point.pingMean = sqlite3_column_double(row, 10);
    point.map = text(row, 11);
    point.humanRounds = sqlite3_column_int(row, 12);
    point.humansMin = sqlite3_column_int(row, 13);
    point.humansMax = sqlite3_column_int(row, 14);
    point.humansMean = sqlite3_column_double(row, 15);
    return point;
}

// pointFrom reads these by position: a column added anywhere but at the end shifts the numbers
// after it.
constexpr const char* kPointColumns = "start, span, rounds, up_rounds, ping_rounds, players_min, "
                                      "players_max, players_mean, ping_min, ping_max, ping_mean, "
                                      "map, human_rounds, humans_min, humans_max, humans_mean";

void nameMatchesFunction(sqlite3_context* context, int, sqlite3_value** values) {
    const auto view = [](sqlite3_value* value) {
        // The bytes must be asked for before their count, as fetching the blob may convert the
        // value.
        const void* bytes = sqlite3_value_blob(value);
        return bytes ? std::string_view(static_cast<const char*>(bytes),
                                        std::size_t(sqlite3_value_bytes(value)))
                     : std::string_view();
    };
    sqlite3_result_int(context, nameMatches(view(values[0]), view(values[1])) ? 1 : 0);
}

void foldedNameFunction(sqlite3_context* context, int, sqlite3_value** values) {
    const void* bytes = sqlite3_value_blob(values[0]);
    const std::string folded =
        foldedName(bytes ? std::string_view(static_cast<const char*>(bytes),
                                            std::size_t(sqlite3_value_bytes(values[0])))
                         : std::string_view());
    // SQLITE_TRANSIENT makes SQLite take its own copy, since `folded` is gone once this function
    // returns.
    sqlite3_result_blob64(context, folded.data(), folded.size(), SQLITE_TRANSIENT);
}

// The name search's functions: name_matches(name, query) and folded_name(name), which the
// migration to names fills their folded forms with.
bool addNameFunctions(sqlite3* db) {
    // Both functions depend on nothing but their arguments, which is what SQLITE_DETERMINISTIC
    // promises SQLite; it may then call them less often.
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    return sqlite3_create_function(db, "name_matches", 2, flags, nullptr, nameMatchesFunction,
                                   nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function(db, "folded_name", 1, flags, nullptr, foldedNameFunction,
                                   nullptr, nullptr) == SQLITE_OK;
}

std::int64_t alignDown(std::int64_t at, std::int64_t span) {
    // Rounds towards the past for negative times as well: -1 with a span of 300 gives -300.
    const std::int64_t rest = at % span;
    return rest < 0 ? at - rest - span : at - rest;
}

// The file's PRAGMA user_version; -1 when it cannot be read (not an SQLite file).
int schemaVersion(sqlite3* db) {
    // A file just created reads as version 0, which is what sends Open through all the migrations.
    Statement read(db, "PRAGMA user_version");
    return read.step() == SQLITE_ROW ? sqlite3_column_int(read.get(), 0) : -1;
}

} // namespace

std::filesystem::path historyFile() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is treated as unset, or the file's place would depend on the folder
    // the program was started in.
    const std::filesystem::path folder = data && *data && std::filesystem::path(data).is_absolute()
                                             ? std::filesystem::path(data) / "kestrun"
                                             : homeFolder() / ".local" / "share" / "kestrun";
    return folder / "history.sqlite";
}

HistoryStore::~HistoryStore() {
    Close();
}

void StatementFree::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

// Can be called again, or without an open file. It leaves m_stopped alone, so the reason for a
// failed Open can still be told afterwards.
void HistoryStore::Close() {
    // The statements belong to the connection and are finalized first; otherwise sqlite3_close_v2
    // would keep it alive until the last of them was gone.
    m_statements.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// Turns the connection's last error into a sentence for the user, ends the open transaction and
// stops further recording. Call it right after the failing step, since another call on the
// connection replaces the error. `doing` appears only for errors without a sentence of their own.
std::string HistoryStore::Fail(const std::string& doing) {
    // The low byte is the primary code, so that the extended kinds of an error, such as those of
    // SQLITE_BUSY, reach the same case.
    const int code = m_db ? sqlite3_extended_errcode(m_db) & 0xff : SQLITE_CANTOPEN;
    std::string sentence;
    switch (code) {
    case SQLITE_FULL:
        sentence = notRecorded(m_file, "cannot grow: the disk is full");
        break;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        sentence = notRecorded(m_file, "cannot be written (its folder or file is read-only)");
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        // The 5 seconds are kBusyMilliseconds written out, so the two must change together.
        sentence = notRecorded(m_file, "stayed locked by another program for 5 seconds");
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        sentence = notRecorded(m_file, "is damaged or is not a history file");
        break;
    default:
        sentence = notRecorded(m_file, "could not be " + doing + " (" +
                                           (m_db ? sqlite3_errmsg(m_db) : "no database") + ")");
    }
    // Comes after the sentence is made, because a ROLLBACK would overwrite the error message.
    // SQLite ends the transaction itself on some errors; autocommit is then on again and there is
    // nothing to roll back.
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_stopped = sentence;
    return sentence;
}

// Runs all the statements in `sql`, so a whole migration can be one string. An empty result means
// success; after a failure the transaction around it is already rolled back.
std::string HistoryStore::Execute(const char* sql) {
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? std::string()
                                                                           : Fail("written");
}

// Prepares each SQL text once and returns the same statement for it from then on. The map owns it,
// so callers must not finalize it, nor use one text in two places at the same time. Null means
// that preparing failed, with the error left on the connection for Fail.
sqlite3_stmt* HistoryStore::Prepared(const char* sql) {
    auto found = m_statements.find(sql);
    if (found != m_statements.end())
        return found->second.get();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK)
        return nullptr;
    m_statements.emplace(sql, std::unique_ptr<sqlite3_stmt, StatementFree>(statement));
    return statement;
}

// Opens the file for recording, making or migrating it as needed. On failure the store ends up
// closed, with the returned sentence also in m_stopped. Opening again is what lets a stopped store
// record once more.
std::string HistoryStore::Open(const std::filesystem::path& file) {
    Close();
    m_file = file;
    m_stopped.clear();
    if (!makeFolder(file.parent_path()))
        return m_stopped = notRecorded(file, "cannot be made (its folder cannot be created)");
    // SQLite would create the file with the umask's mode; made here, only its owner reads it.
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    // A failure is not reported here, since opening through SQLite just below meets the same
    // obstacle and explains it. A file that exists keeps its content and mode.
    if (descriptor >= 0)
        ::close(descriptor);
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // Fail needs the connection for its error code, so it comes before Close.
        std::string sentence = Fail("opened");
        Close();
        return m_stopped = sentence;
    }
    sqlite3_extended_result_codes(m_db, 1);
    // Set before the first read, so that a file another program has locked is waited for instead
    // of failing at once.
    sqlite3_busy_timeout(m_db, kBusyMilliseconds);

    // Read before anything is written: a newer program's file stays byte for byte as it was.
    int version = schemaVersion(m_db);
    if (version < 0) {
        std::string sentence = Fail("read");
        Close();
        return m_stopped = sentence;
    }
    if (version > kSchemaVersion) {
        Close();
        return m_stopped = "The history is not being recorded: " + m_file.string() +
                           " was written by a newer Kestrun (schema version " +
                           std::to_string(version) + "), and is left as it is.";
    }
    std::string error;
    // auto_vacuum only takes before the first table; on an older file it stays as it was.
    if (version == 0)
        error = Execute("PRAGMA auto_vacuum=INCREMENTAL");
    if (error.empty()) {
        Statement wal(m_db, "PRAGMA journal_mode=WAL");
        if (wal.step() != SQLITE_ROW || text(wal.get(), 0) != "wal")
            error = Fail("switched to its write-ahead log");
    }
    if (error.empty())
        error = Execute("PRAGMA synchronous=NORMAL");
    if (error.empty() && !addNameFunctions(m_db))
        error = Fail("prepared");
    // Takes the write lock now rather than at the first write, so the version read next cannot
    // change before the migrations run.
    if (error.empty())
        error = Execute("BEGIN IMMEDIATE");
    if (error.empty()) {
        // Another window may have brought it up to date while this one waited for the lock.
        version = schemaVersion(m_db);
        if (version < 0 || version > kSchemaVersion)
            error = Fail("read");
    }
    // Entry `from` leads to from + 1: a file of version 1 gets entries 1 and 2, and one already
    // current gets none.
    for (int from = version; error.empty() && from < kSchemaVersion; ++from)
        error = Execute(kMigrations[from]);
    // Written in the same transaction as the tables, so that a failure or a crash leaves the old
    // version with its old tables.
    if (error.empty() && version < kSchemaVersion)
        error = Execute(kSetSchemaVersion);
    if (error.empty())
        error = Execute("COMMIT");
    if (!error.empty()) {
        Close();
        return m_stopped = error;
    }
    return {};
}

// Opens an existing file without making or changing it. Only the current version is taken, since
// the queries name its tables and columns and a connection that only reads cannot migrate an older
// one.
std::string HistoryStore::OpenForReading(const std::filesystem::path& file) {
    Close();
    m_file = file;
    const std::string cannot = "The history cannot be read: " + file.string() + " ";
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return m_stopped = cannot + "does not exist.";
    // SQLite usually hands out a connection even when opening fails, so it has to be closed on
    // this path too.
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        Close();
        return m_stopped = cannot + "cannot be opened.";
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, kBusyMilliseconds);
    int version = schemaVersion(m_db);
    std::string why;
    if (version < 0)
        why = "is damaged or is not a history file.";
    else if (version > kSchemaVersion)
        why = "was written by a newer Kestrun (schema version " + std::to_string(version) + ").";
    else if (version < kSchemaVersion)
        why = "holds no history of this version yet (schema version " + std::to_string(version) +
              "); Kestrun brings it up to date when it records.";
    else if (!addNameFunctions(m_db))
        why = "cannot be read.";
    if (!why.empty()) {
        Close();
        return m_stopped = cannot + why;
    }
    // Open, but not for recording.
    m_stopped = "The history is open for reading only.";
    // Success, although m_stopped is now set: Record, Aggregate and the forgetting calls check it
    // and refuse, while the reading calls ask only for m_db.
    return {};
}

// Holds for this connection only and is not stored in the file. A write that would need more pages
// fails with SQLITE_FULL, which Fail reports as a full disk.
void HistoryStore::LimitPages(int pages) {
    if (!m_db)
        return;
    sqlite3_exec(m_db, ("PRAGMA max_page_count=" + std::to_string(pages)).c_str(), nullptr, nullptr,
                 nullptr);
}

// Records all the rounds or none: they share one transaction, and the first failure rolls back
// those already written. An empty list commits an empty transaction.
std::string HistoryStore::Record(const std::vector<HistoryRound>& rounds) {
    if (!m_db)
        return m_stopped.empty() ? "The history is not open." : m_stopped;
    if (!m_stopped.empty())
        return m_stopped;
    if (std::string error = Execute("BEGIN IMMEDIATE"); !error.empty())
        return error;
    for (const HistoryRound& round : rounds) {
        const std::int64_t server = ServerId(round.server, true);
        if (server < 0)
            return Fail("written");
        // 0 stands for a round without a map and only a negative number for a failure, hence the
        // two separate tests on it.
        const std::int64_t map = MapId(round.map, round.at);
        if (map < 0)
            return Fail("written");
        {
            // The key is server and time, so recording a round again for the same second replaces
            // the earlier row.
            Bound insert(Prepared("INSERT OR REPLACE INTO rounds(server, at, up, why, map, "
                                  "players, humans, bots, max_players, ping) VALUES(?, ?, ?, ?, "
                                  "?, ?, ?, ?, ?, ?)"));
            if (!insert)
                return Fail("written");
            insert.bind(1, server).bind(2, round.at).bind(3, round.up ? 1 : 0);
            insert.bindText(4, round.whyNot).bind(6, round.players);
            if (map > 0)
                insert.bind(5, map); // else NULL
            insert.bind(7, round.humans).bind(8, round.bots).bind(9, round.maxPlayers);
            insert.bind(10, round.pingMs);
            if (insert.step() != SQLITE_DONE)
                return Fail("written");
        }
        // Uses the round's own time rather than the clock, so rounds handed over late still land
        // in the right sessions.
        for (const HistoryPlayer& player : round.names)
            if (!RecordPresence(server, player, round.at))
                return Fail("written");
    }
    return Execute("COMMIT");
}

// Extends the player's latest session on this server, or starts one. As in sessionsOf, the gap
// itself is already too long: a player last seen exactly kSessionGap before starts a new session.
bool HistoryStore::RecordPresence(std::int64_t server, const HistoryPlayer& player,
                                  std::int64_t at) {
    const std::int64_t name = NameId(player.name);
    if (name < 0)
        return false;
    // Stays -1 when no session is recent enough; the ids SQLite gives out start at 1.
    std::int64_t session = -1;
    {
        Bound find(Prepared("SELECT id FROM sessions WHERE name = ? AND server = ? AND last > ? "
                            "ORDER BY last DESC LIMIT 1"));
        if (!find)
            return false;
        find.bind(1, name).bind(2, server).bind(3, at - kSessionGap);
        const int step = find.step();
        if (step == SQLITE_ROW)
            session = sqlite3_column_int64(find.get(), 0);
        else if (step != SQLITE_DONE)
            return false;
    }
    if (session >= 0) {
        // The max keeps a round recorded out of order from moving the session's end back.
        Bound update(Prepared("UPDATE sessions SET last = max(last, ?), best = max(best, ?) "
                              "WHERE id = ?"));
        if (!update)
            return false;
        update.bind(1, at).bind(2, player.score).bind(3, session);
        return update.step() == SQLITE_DONE;
    }
    Bound insert(Prepared("INSERT INTO sessions(server, name, first, last, best) "
                          "VALUES(?, ?, ?, ?, ?)"));
    if (!insert)
        return false;
    insert.bind(1, server).bind(2, name).bind(3, at).bind(4, at).bind(5, player.score);
    return insert.step() == SQLITE_DONE;
}

// Finds or adds a map's number: 0 for an empty map, -1 on failure. It also moves the map's `last`
// forward, which kForgetMapsBefore relies on to tell that no round refers to the map any more.
std::int64_t HistoryStore::MapId(std::string_view map, std::int64_t at) {
    if (map.empty())
        return 0;
    {
        Bound find(Prepared("SELECT id, last FROM maps WHERE map = ?"));
        if (!find)
            return -1;
        find.bindBlob(1, map);
        const int step = find.step();
        if (step == SQLITE_ROW) {
            const std::int64_t id = sqlite3_column_int64(find.get(), 0);
            // An older or equal time leaves the row alone, so `last` never goes back and rounds of
            // the same second cost no further write.
            if (sqlite3_column_int64(find.get(), 1) >= at)
                return id;
            find.reset();
            Bound update(Prepared("UPDATE maps SET last = ? WHERE id = ?"));
            if (!update)
                return -1;
            update.bind(1, at).bind(2, id);
            return update.step() == SQLITE_DONE ? id : -1;
        }
        // SQLITE_DONE means that there is no such map, which leads on to the insert; anything else
        // is an error.
        if (step != SQLITE_DONE)
            return -1;
    }
    Bound insert(Prepared("INSERT INTO maps(map, last) VALUES(?, ?)"));
    if (!insert)
        return -1;
    insert.bindBlob(1, map).bind(2, at);
    // `id` is an INTEGER PRIMARY KEY and therefore the rowid, so the row just inserted gives the
    // map's number.
    return insert.step() == SQLITE_DONE ? sqlite3_last_insert_rowid(m_db) : -1;
}

// Finds or adds a name's number, -1 on failure. The name is compared as a blob, byte for byte, so
// names that differ only in case or colour codes are separate rows.
std::int64_t HistoryStore::NameId(std::string_view name) {
    {
        Bound find(Prepared("SELECT id FROM names WHERE name = ?"));
        if (!find)
            return -1;
        find.bindBlob(1, name);
        const int step = find.step();
        if (step == SQLITE_ROW)
            return sqlite3_column_int64(find.get(), 0);
        if (step != SQLITE_DONE)
            return -1;
    }
    Bound insert(Prepared("INSERT INTO names(name, folded) VALUES(?, ?)"));
    if (!insert)
        return -1;
    // The folded form is stored with the name because Sessions searches that column; a change to
    // foldedName would need the stored rows folded anew.
    insert.bindBlob(1, name).bindBlob(2, foldedName(name));
    return insert.step() == SQLITE_DONE ? sqlite3_last_insert_rowid(m_db) : -1;
}

// Finds a server's number. With `add`, a missing one is inserted in the first round of the loop
// and its number read in the second. Without it, a missing server gives -1, just as a failure
// does.
std::int64_t HistoryStore::ServerId(std::string_view server, bool add) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            Bound find(Prepared("SELECT id FROM servers WHERE stored = ?"));
            if (!find)
                return -1;
            find.bindText(1, server);
            const int step = find.step();
            if (step == SQLITE_ROW)
                return sqlite3_column_int64(find.get(), 0);
            if (step != SQLITE_DONE || !add)
                return -1;
        }
        Bound insert(Prepared("INSERT INTO servers(stored) VALUES(?)"));
        if (!insert)
            return -1;
        insert.bindText(1, server);
        if (insert.step() != SQLITE_DONE)
            return -1;
    }
    return -1;
}

// The stored points of one tier that overlap the range, oldest first. One that begins before
// `from` or ends after `to` is returned whole, not cut. If the query cannot be prepared the result
// is empty.
std::vector<SeriesPoint> HistoryStore::Points(std::int64_t server, std::int64_t span,
                                              std::int64_t from, std::int64_t to) {
    std::vector<SeriesPoint> points;
    // Static, so the text is built once and the pointer given to Prepared stays valid as long as
    // the program runs.
    static const std::string sql = std::string("SELECT ") + kPointColumns +
                                   " FROM points WHERE server = ? AND span = ? AND start < ? "
                                   "AND start + span > ? ORDER BY start";
    Bound read(Prepared(sql.c_str()));
    if (!read)
        return points;
    read.bind(1, server).bind(2, span).bind(3, to).bind(4, from);
    while (read.step() == SQLITE_ROW)
        points.push_back(pointFrom(read.get()));
    return points;
}

// Merges fresh points into the stored tier. They must start on multiples of `span`, as
// gatherRounds and gatherPoints make them, and the caller must hold a transaction.
bool HistoryStore::StorePoints(std::int64_t server, std::int64_t span,
                               const std::vector<SeriesPoint>& points) {
    for (const SeriesPoint& fresh : points) {
        // A span already gathered by an earlier pass (rounds recorded late) takes the new ones in.
        std::vector<SeriesPoint> both = Points(server, span, fresh.from, fresh.from + 1);
        // Added after the stored point: both have the same start, the sort in gatherPoints is
        // stable, and so the fresh map wins.
        both.push_back(fresh);
        // All pieces lie in one span, so there is exactly one point, its means weighted by the
        // rounds behind them.
        const SeriesPoint point = gatherPoints(both, span).front();
        // Replaces the stored row, which is right only because `point` already contains what that
        // row held.
        Bound insert(Prepared("INSERT OR REPLACE INTO points(server, span, start, rounds, "
                              "up_rounds, ping_rounds, players_min, players_max, players_mean, "
                              "ping_min, ping_max, ping_mean, map, human_rounds, humans_min, "
                              "humans_max, humans_mean) "
                              "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        if (!insert)
            return false;
        insert.bind(1, server).bind(2, span).bind(3, point.from).bind(4, point.rounds);
        insert.bind(5, point.upRounds).bind(6, point.pingRounds).bind(7, point.playersMin);
        insert.bind(8, point.playersMax).bindReal(9, point.playersMean).bind(10, point.pingMin);
        insert.bind(11, point.pingMax).bindReal(12, point.pingMean).bindBlob(13, point.map);
        insert.bind(14, point.humanRounds).bind(15, point.humansMin).bind(16, point.humansMax);
        insert.bindReal(17, point.humansMean);
        if (insert.step() != SQLITE_DONE)
            return false;
    }
    return true;
}

// Ages the history: rounds older than `keepRoundsFor` become five-minute points, old five-minute
// points become hourly ones, and hourly points past their time are deleted. Gathering and deleting
// share one transaction, so a failure between them cannot leave rounds counted twice or lost.
std::string HistoryStore::Aggregate(std::int64_t now, std::int64_t keepRoundsFor) {
    if (!m_db || !m_stopped.empty())
        return m_stopped.empty() ? "The history is not open." : m_stopped;
    // Rounded down to a whole span, so that no span is split between rounds and a point: if now -
    // keepRoundsFor is 1000100, rounds before 999900 are gathered.
    const std::int64_t fiveFrom = alignDown(now - keepRoundsFor, kFiveMinutes);
    const std::int64_t hourFrom = alignDown(now - kFiveMinutePointsFor, kHour);
    const std::int64_t yearAgo = now - kHourlyPointsFor;
    if (std::string error = Execute("BEGIN IMMEDIATE"); !error.empty())
        return error;
    std::vector<std::int64_t> servers;
    {
        Bound list(Prepared("SELECT id FROM servers"));
        if (!list)
            return Fail("aged");
        while (list.step() == SQLITE_ROW)
            servers.push_back(sqlite3_column_int64(list.get(), 0));
    }
    for (std::int64_t server : servers) {
        std::vector<HistoryRound> old = RoundsOf(server, INT64_MIN, fiveFrom);
        if (!StorePoints(server, kFiveMinutes, gatherRounds(old, kFiveMinutes)))
            return Fail("aged");
        // Read after the rounds were gathered, so five-minute points made just now that are old
        // enough go on into their hour in the same pass.
        std::vector<SeriesPoint> fives = Points(server, kFiveMinutes, INT64_MIN / 2, hourFrom);
        std::erase_if(fives, [&](const SeriesPoint& p) { return p.from >= hourFrom; });
        if (!StorePoints(server, kHour, gatherPoints(fives, kHour)))
            return Fail("aged");
        // The same bound as in the reading above, so exactly the rounds that were gathered are
        // deleted.
        Bound rounds(Prepared("DELETE FROM rounds WHERE server = ? AND at < ?"));
        Bound points(Prepared("DELETE FROM points WHERE server = ? AND span = ? AND start < ?"));
        if (!rounds || !points)
            return Fail("aged");
        rounds.bind(1, server).bind(2, fiveFrom);
        if (rounds.step() != SQLITE_DONE)
            return Fail("aged");
        points.bind(1, server).bind(2, kFiveMinutes).bind(3, hourFrom);
        if (points.step() != SQLITE_DONE)
            return Fail("aged");
        // The statement is run a second time with another span, and SQLite takes new values only
        // after a reset.
        points.reset();
        // The same as start + kHour <= yearAgo, so an hour goes only once all of it is past. With
        // yearAgo at 100000 and an hour of 3600, the point at 96400 goes and one at 96401 would
        // stay.
        points.bind(1, server).bind(2, kHour).bind(3, yearAgo - kHour + 1);
        if (points.step() != SQLITE_DONE)
            return Fail("aged");
    }
    {
        Bound sessions(Prepared("DELETE FROM sessions WHERE last < ?"));
        if (!sessions)
            return Fail("aged");
        sessions.bind(1, yearAgo);
        if (sessions.step() != SQLITE_DONE)
            return Fail("aged");
    }
    // Must follow the deletion of the sessions, as it removes the names they no longer refer to.
    if (std::string error = Execute(kForgetUnusedNames); !error.empty())
        return error;
    // Uses the bound the rounds were deleted with. The points are not affected, since they hold
    // the map's bytes themselves and not its number.
    if (std::string error = DeleteWith({kForgetMapsBefore}, fiveFrom); !error.empty())
        return error;
    if (std::string error = Execute("COMMIT"); !error.empty())
        return error;
    // Comes after COMMIT, because a checkpoint cannot run while this connection has a transaction
    // open.
    return GiveSpaceBack();
}

// One server's rounds with from <= at < to, oldest first. The server's name and the players are
// not filled in; Rounds adds the name.
std::vector<HistoryRound> HistoryStore::RoundsOf(std::int64_t server, std::int64_t from,
                                                 std::int64_t to) {
    std::vector<HistoryRound> rounds;
    // A LEFT JOIN, so that rounds without a map, whose number is NULL, are kept and get an empty
    // one.
    Bound read(Prepared("SELECT at, up, why, maps.map, players, humans, bots, max_players, ping "
                        "FROM rounds LEFT JOIN maps ON maps.id = rounds.map "
                        "WHERE server = ? AND at >= ? AND at < ? ORDER BY at"));
    if (!read)
        return rounds;
    read.bind(1, server).bind(2, from).bind(3, to);
    while (read.step() == SQLITE_ROW) {
        HistoryRound round;
        sqlite3_stmt* row = read.get();
        round.at = sqlite3_column_int64(row, 0);
        round.up = sqlite3_column_int(row, 1) != 0;
        round.whyNot = text(row, 2);
        round.map = text(row, 3);
        round.players = sqlite3_column_int(row, 4);
        round.humans = sqlite3_column_int(row, 5);
        round.bots = sqlite3_column_int(row, 6);
        round.maxPlayers = sqlite3_column_int(row, 7);
        round.pingMs = sqlite3_column_int(row, 8);
        rounds.push_back(std::move(round));
    }
    return rounds;
}

std::vector<HistoryRound> HistoryStore::Rounds(std::string_view server, std::int64_t from,
                                               std::int64_t to) {
    if (!m_db)
        return {};
    // Asked without adding, so looking at an unknown server does not create it; the answer is
    // simply empty.
    const std::int64_t id = ServerId(server, false);
    if (id < 0)
        return {};
    std::vector<HistoryRound> rounds = RoundsOf(id, from, to);
    for (HistoryRound& round : rounds)
        round.server = server;
    return rounds;
}

// Reads the same range from all three tiers and lets seriesOf choose the finest for each stretch.
// The plain BEGIN takes no write lock, so this works on a file opened for reading too.
std::vector<SeriesPoint> HistoryStore::Series(std::string_view server, std::int64_t from,
                                              std::int64_t to) {
    if (!m_db)
        return {};
    const std::int64_t id = ServerId(server, false);
    if (id < 0)
        return {};
    // One read transaction: an aging pass of another window between the tiers' reads would
    // otherwise show its rounds twice or not at all.
    if (sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return {};
    std::vector<SeriesPoint> series =
        seriesOf(RoundsOf(id, from, to), Points(id, kFiveMinutes, from, to),
                 Points(id, kHour, from, to), from, to);
    sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    return series;
}

// Reads name, server, first, last and best by position, so a query handed to it must select them
// in that order.
std::vector<PlayerSession> HistoryStore::ReadSessions(Bound& read) {
    std::vector<PlayerSession> sessions;
    while (read.step() == SQLITE_ROW) {
        sqlite3_stmt* row = read.get();
        sessions.push_back({text(row, 0), text(row, 1), sqlite3_column_int64(row, 2),
                            sqlite3_column_int64(row, 3), sqlite3_column_int(row, 4)});
    }
    return sessions;
}

// The latest sessions of players whose name contains the query, in any ASCII case and with or
// without colour codes. The usual way searches the folded names stored in the file; the long way
// calls nameMatches for each name.
std::vector<PlayerSession> HistoryStore::Sessions(std::string_view nameQuery, int limit) {
    if (!m_db)
        return {};
    // The folded forms are ended by NUL bytes; a query holding one is matched the long way.
    const bool folded = nameQuery.find('\0') == std::string_view::npos;
    // SQLite keeps the order of a CROSS JOIN, so each distinct name is tested once and only the
    // matching ones lead on to their sessions, through the index that begins with the name.
    Bound read(Prepared(folded ? "SELECT names.name, servers.stored, first, last, best FROM names "
                                 "CROSS JOIN sessions ON sessions.name = names.id "
                                 "JOIN servers ON servers.id = sessions.server "
                                 "WHERE instr(names.folded, ?) ORDER BY last DESC LIMIT ?"
                               : "SELECT names.name, servers.stored, first, last, best FROM names "
                                 "CROSS JOIN sessions ON sessions.name = names.id "
                                 "JOIN servers ON servers.id = sessions.server "
                                 "WHERE name_matches(names.name, ?) ORDER BY last DESC LIMIT ?"));
    if (!read)
        return {};
    // The query is folded only for the stored forms, which are lowered already; name_matches
    // ignores case by itself.
    read.bindBlob(1, folded ? foldedQuery(nameQuery) : std::string(nameQuery)).bind(2, limit);
    return ReadSessions(read);
}

// Sessions that overlap the range, not only those that began in it: a player who came before
// `from` and was seen at or after it is included.
std::vector<PlayerSession> HistoryStore::PlayedOn(std::string_view server, std::int64_t from,
                                                  std::int64_t to) {
    if (!m_db)
        return {};
    Bound read(Prepared("SELECT names.name, servers.stored, first, last, best FROM sessions "
                        "JOIN servers ON servers.id = sessions.server "
                        "JOIN names ON names.id = sessions.name "
                        "WHERE servers.stored = ? AND last >= ? AND first < ? "
                        "ORDER BY first, names.name"));
    if (!read)
        return {};
    read.bindText(1, server).bind(2, from).bind(3, to);
    return ReadSessions(read);
}

// Removes everything kept under a server, and then the names nobody else uses. Maps are shared
// between servers and stay until their last round is too old. An unknown server is no error, as
// there is nothing to delete.
std::string HistoryStore::ForgetServer(std::string_view server) {
    if (!m_db || !m_stopped.empty())
        return m_stopped.empty() ? "The history is not open." : m_stopped;
    if (std::string error = Execute("BEGIN IMMEDIATE"); !error.empty())
        return error;
    const std::int64_t id = ServerId(server, false);
    if (id >= 0) {
        // The server's own row goes last, after those that refer to it by number.
        if (std::string error = DeleteWith(
                {"DELETE FROM rounds WHERE server = ?", "DELETE FROM points WHERE server = ?",
                 "DELETE FROM sessions WHERE server = ?", "DELETE FROM servers WHERE id = ?"},
                id);
            !error.empty())
            return error;
        if (std::string error = Execute(kForgetUnusedNames); !error.empty())
            return error;
    }
    if (std::string error = Execute("COMMIT"); !error.empty())
        return error;
    return GiveSpaceBack();
}

// Deletes by when things ended, so whatever reaches past `before` stays whole. With `before` at
// 1000, the five-minute point at 600 ends at 900 and goes, while the one at 900 ends at 1200 and
// stays.
std::string HistoryStore::ForgetOlderThan(std::int64_t before) {
    if (!m_db || !m_stopped.empty())
        return m_stopped.empty() ? "The history is not open." : m_stopped;
    if (std::string error = Execute("BEGIN IMMEDIATE"); !error.empty())
        return error;
    if (std::string error = DeleteWith({"DELETE FROM rounds WHERE at < ?",
                                        "DELETE FROM points WHERE start + span <= ?",
                                        "DELETE FROM sessions WHERE last < ?", kForgetMapsBefore},
                                       before);
        !error.empty())
        return error;
    if (std::string error = Execute(kForgetUnusedNames); !error.empty())
        return error;
    if (std::string error = Execute("COMMIT"); !error.empty())
        return error;
    return GiveSpaceBack();
}

// Runs each statement with the same single value, in the order given. Call it inside a
// transaction: the first failure rolls back the earlier deletions too, and the caller only has to
// return the sentence.
std::string HistoryStore::DeleteWith(std::initializer_list<const char*> statements,
                                     std::int64_t value) {
    for (const char* sql : statements) {
        Bound remove(Prepared(sql));
        if (!remove)
            return Fail("changed");
        remove.bind(1, value);
        if (remove.step() != SQLITE_DONE)
            return Fail("changed");
    }
    return {};
}

std::string HistoryStore::GiveSpaceBack() {
    // Frees pages only in a file made with auto_vacuum=INCREMENTAL, which Open sets on new files;
    // in others it does nothing and still succeeds.
    if (std::string error = Execute("PRAGMA incremental_vacuum"); !error.empty())
        return error;
    // The freed pages leave the file only when the log is written back into it; a reader in
    // another window may hold that back until its next pass, which is no error.
    sqlite3_exec(m_db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    return {};
}

} // namespace kestrun::core
