// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: an INI file read and written the way the Windows private-profile functions
// do it, so that a file written by the Windows version of Kestrun reads the same here.
#pragma once

#include <QByteArray>
#include <QString>

#include <QList>

#include <optional>
#include <utility>
#include <vector>

// The file is read once, when the object is made; reads and writes then work on its lines in
// memory, and Commit() writes them back in one go.
class ProfileFile {
public:
    explicit ProfileFile(QString path);
    // Reads `readPath` (missing: an empty file) and commits to `path`: settings that move to
    // another file keep every line they had.
    ProfileFile(const QString& readPath, QString path);

    const QString& Path() const { return m_path; }

    // The value of the first key of that name in the first section of that name (both compared
    // without regard to ASCII case), blanks trimmed and one pair of enclosing quotes removed;
    // `fallback` when the file, the section or the key is missing. Sees the writes made so far.
    QByteArray GetString(const QByteArray& section, const QByteArray& key,
                         const QByteArray& fallback = {}) const;

    bool HasKey(const QByteArray& section, const QByteArray& key) const {
        return Lookup(section, key).has_value();
    }

    // The leading decimal number of the value, `fallback` when the key is missing, 0 for a value
    // without digits or below zero.
    int GetInt(const QByteArray& section, const QByteArray& key, int fallback) const;

    // Sets the key's value in memory, leaving every other line as it was.
    void WriteString(const QByteArray& section, const QByteArray& key, const QByteArray& value);
    void WriteInt(const QByteArray& section, const QByteArray& key, int value);

    using KeyValues = QList<std::pair<QByteArray, QByteArray>>;

    // Every key of the first section of that name, in the order of the file, with its value as
    // GetString gives it (a key that comes twice, twice). For a list of unknown length, read in
    // one pass rather than a lookup a key.
    KeyValues Section(const QByteArray& section) const;

    // Makes `keys` the first section's only keys, in their order, where its first key was, or
    // right below its header; its comments and blank lines stay. A missing section is added at the
    // end, unless there is nothing to put in it. For a list that can shrink, whose old keys would
    // otherwise be read back.
    void ReplaceSection(const QByteArray& section, const KeyValues& keys);

    // Replaces the file with the lines in memory through one temporary file in its folder (made
    // first when it is missing) and one rename: either the whole new file lands or the old one
    // stays byte for byte. False when it did not land, and also when the file could not be read at
    // first, as writing it would lose what it holds.
    bool Commit();

private:
    struct Line {
        QByteArray text;
        QByteArray end; // "\r\n", "\n", or empty for a last line without one
    };
    struct Location;

    Location Find(const QByteArray& section, const QByteArray& key) const;
    // The header line of the first section of that name, and where the section ends.
    std::pair<std::optional<size_t>, size_t> SectionLines(const QByteArray& section) const;
    std::optional<QByteArray> Lookup(const QByteArray& section, const QByteArray& key) const;
    void EndLastLine();

    QString m_path;
    std::vector<Line> m_lines;
    QByteArray m_newline; // what the file ends its lines with; what new lines get
    bool m_unreadable = false;
};
