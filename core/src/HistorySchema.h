// SPDX-License-Identifier: GPL-3.0-or-later
// The history file's tables, and each step from one schema version to the next: kMigrations[v]
// brings a file of version v to v + 1. A file of version 0 has no tables yet. Names are the
// bytes the server sent, so they and maps are blobs; a server is its stored form once, in
// `servers`, and a number elsewhere.
#pragma once

#include "kestrun/core/HistoryStore.h"

namespace kestrun::core {

inline constexpr const char* kMigrations[HistoryStore::kSchemaVersion] = {
    // 0 to 1
    "CREATE TABLE servers(id INTEGER PRIMARY KEY, stored TEXT NOT NULL UNIQUE);"
    "CREATE TABLE rounds(server INTEGER NOT NULL, at INTEGER NOT NULL, up INTEGER NOT NULL,"
    " why TEXT, map BLOB, players INTEGER, humans INTEGER, bots INTEGER, max_players INTEGER,"
    " ping INTEGER, PRIMARY KEY(server, at)) WITHOUT ROWID;"
    "CREATE TABLE points(server INTEGER NOT NULL, span INTEGER NOT NULL, start INTEGER NOT NULL,"
    " rounds INTEGER, up_rounds INTEGER, ping_rounds INTEGER, players_min INTEGER,"
    " players_max INTEGER, players_mean REAL, ping_min INTEGER, ping_max INTEGER,"
    " ping_mean REAL, map BLOB, PRIMARY KEY(server, span, start)) WITHOUT ROWID;"
    "CREATE TABLE sessions(id INTEGER PRIMARY KEY, server INTEGER NOT NULL, name BLOB NOT NULL,"
    " first INTEGER NOT NULL, last INTEGER NOT NULL, best INTEGER NOT NULL);"
    "CREATE INDEX sessions_of_name ON sessions(server, name, last);"
    "CREATE INDEX sessions_by_time ON sessions(server, last);"
    "CREATE INDEX sessions_by_last ON sessions(last);",
    // 1 to 2: a player's name once, in `names` with its folded form (foldedName, the SQL
    // function folded_name), so that a search reads each distinct name once, and sessions refer
    // to it by number. A name stays as long as a session refers to it.
    "CREATE TABLE names(id INTEGER PRIMARY KEY, name BLOB NOT NULL UNIQUE, folded BLOB NOT NULL);"
    "INSERT INTO names(name, folded) SELECT name, folded_name(name)"
    " FROM (SELECT DISTINCT CAST(name AS BLOB) AS name FROM sessions);"
    "CREATE TABLE named_sessions(id INTEGER PRIMARY KEY, server INTEGER NOT NULL,"
    " name INTEGER NOT NULL, first INTEGER NOT NULL, last INTEGER NOT NULL,"
    " best INTEGER NOT NULL);"
    "INSERT INTO named_sessions(id, server, name, first, last, best)"
    " SELECT sessions.id, server, names.id, first, last, best FROM sessions"
    " JOIN names ON names.name = CAST(sessions.name AS BLOB);"
    "DROP TABLE sessions;"
    "ALTER TABLE named_sessions RENAME TO sessions;"
    "CREATE INDEX sessions_of_name ON sessions(name, server, last);"
    "CREATE INDEX sessions_by_time ON sessions(server, last);"
    "CREATE INDEX sessions_by_last ON sessions(last);"
    // and a map once, in `maps`, rounds referring to it by number (an empty map is NULL): a
    // round's row is a quarter smaller. A map's `last` is its latest round's time, so that maps
    // go once their rounds have.
    "CREATE TABLE maps(id INTEGER PRIMARY KEY, map BLOB NOT NULL UNIQUE, last INTEGER NOT NULL);"
    "INSERT INTO maps(map, last) SELECT CAST(map AS BLOB), max(at) FROM rounds"
    " WHERE length(map) > 0 GROUP BY CAST(map AS BLOB);"
    "CREATE TABLE mapped_rounds(server INTEGER NOT NULL, at INTEGER NOT NULL, up INTEGER NOT NULL,"
    " why TEXT, map INTEGER, players INTEGER, humans INTEGER, bots INTEGER, max_players INTEGER,"
    " ping INTEGER, PRIMARY KEY(server, at)) WITHOUT ROWID;"
    "INSERT INTO mapped_rounds SELECT server, at, up, why, maps.id, players, humans, bots,"
    " max_players, ping FROM rounds LEFT JOIN maps ON maps.map = CAST(rounds.map AS BLOB);"
    "DROP TABLE rounds;"
    "ALTER TABLE mapped_rounds RENAME TO rounds;",
    // 2 to 3: points keep the humans of the rounds that told them apart from bots; points
    // gathered before told none.
    "ALTER TABLE points ADD COLUMN human_rounds INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE points ADD COLUMN humans_min INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE points ADD COLUMN humans_max INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE points ADD COLUMN humans_mean REAL NOT NULL DEFAULT 0;",
};

inline constexpr const char* kSetSchemaVersion = "PRAGMA user_version=3";
static_assert(HistoryStore::kSchemaVersion == 3, "kSetSchemaVersion names the version");

// Maps whose rounds all went: those rounds were older than `?`.
inline constexpr const char* kForgetMapsBefore = "DELETE FROM maps WHERE last < ?";
// Names no session refers to any more, after sessions went.
inline constexpr const char* kForgetUnusedNames =
    "DELETE FROM names WHERE NOT EXISTS (SELECT 1 FROM sessions WHERE sessions.name = names.id)";

} // namespace kestrun::core
