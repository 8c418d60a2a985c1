// SPDX-License-Identifier: GPL-3.0-or-later
// SQLite statements with their values bound, never pasted into the SQL: Statement owns one
// prepared for a single use, Bound borrows a connection's kept statement and leaves it reset.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string_view>

namespace kestrun::core {

template <typename Self>
class Binding {
public:
    Self& bind(int index, std::int64_t value) {
        sqlite3_bind_int64(get(), index, value);
        return self();
    }
    Self& bind(int index, int value) { return bind(index, std::int64_t(value)); }
    Self& bindReal(int index, double value) {
        sqlite3_bind_double(get(), index, value);
        return self();
    }
    Self& bindText(int index, std::string_view value) {
        sqlite3_bind_text64(get(), index, value.data(), value.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8);
        return self();
    }
    // Bytes as they came, which need not be valid UTF-8.
    Self& bindBlob(int index, std::string_view value) {
        sqlite3_bind_blob64(get(), index, value.data(), value.size(), SQLITE_TRANSIENT);
        return self();
    }
    int step() { return sqlite3_step(get()); }
    void reset() {
        sqlite3_reset(get());
        sqlite3_clear_bindings(get());
    }
    sqlite3_stmt* get() { return static_cast<Self*>(this)->statement(); }

private:
    Self& self() { return *static_cast<Self*>(this); }
};

class Statement : public Binding<Statement> {
public:
    Statement(sqlite3* db, const char* sql) {
        sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return m_statement != nullptr; }
    sqlite3_stmt* statement() { return m_statement; }

private:
    sqlite3_stmt* m_statement = nullptr;
};

class Bound : public Binding<Bound> {
public:
    explicit Bound(sqlite3_stmt* kept) : m_statement(kept) {}
    ~Bound() {
        if (m_statement)
            reset();
    }
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;
    explicit operator bool() const { return m_statement != nullptr; }
    sqlite3_stmt* statement() { return m_statement; }

private:
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace kestrun::core
