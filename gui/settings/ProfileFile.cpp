// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

namespace {

QByteArray PlatformNewline() {
#ifdef Q_OS_WIN
    return "\r\n";
#else
    return "\n";
#endif
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// ASCII only: the Windows version ran with whatever code page the machine had, and folding bytes
// above 127 by any one of them would match names that it did not match elsewhere.
bool SameName(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

enum class Kind { Other, Section, Key };

struct Parsed {
    Kind kind = Kind::Other;
    QByteArray name;
    QByteArray value;
};

Parsed Parse(const QByteArray& text) {
    QByteArray line = text.trimmed();
    if (line.isEmpty() || line.startsWith(';'))
        return {};
    if (line.startsWith('[')) {
        qsizetype close = line.indexOf(']');
        if (close > 0)
            return {Kind::Section, line.mid(1, close - 1).trimmed(), {}};
    }
    qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return {};
    return {Kind::Key, line.left(equals).trimmed(), line.mid(equals + 1).trimmed()};
}

// A line break in a name or value would start a line of its own: a key or a section the caller
// never wrote. Names read go through it too, so that a read finds what a write of the same names
// wrote.
QByteArray OneLine(QByteArray text) {
    return text.replace('\r', ' ').replace('\n', ' ');
}

QByteArray Unquoted(QByteArray value) {
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == '"' || value.front() == '\''))
        value = value.mid(1, value.size() - 2);
    return value;
}

} // namespace

// Where a key is, or where it would go, in the first section of the name.
struct ProfileFile::Location {
    std::optional<size_t> section; // the section's header line
    std::optional<size_t> key;     // the key's line
    size_t lastKey = 0;            // the section's last key line, or its header when it has none
};

ProfileFile::ProfileFile(QString path) : ProfileFile(path, path) {}

ProfileFile::ProfileFile(const QString& readPath, QString path) : m_path(std::move(path)) {
    QByteArray data;
    if (QFileInfo::exists(readPath)) {
        QFile file(readPath);
        if (file.open(QIODevice::ReadOnly))
            data = file.readAll();
        else
            m_unreadable = true;
    }
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype lf = data.indexOf('\n', start);
        if (lf < 0) {
            m_lines.push_back({data.mid(start), {}});
            break;
        }
        bool crlf = lf > start && data[lf - 1] == '\r';
        qsizetype textEnd = crlf ? lf - 1 : lf;
        m_lines.push_back({data.mid(start, textEnd - start), crlf ? "\r\n" : "\n"});
        start = lf + 1;
    }
    // The first line end decides, as a file edited by hand may mix them.
    m_newline =
        m_lines.empty() || m_lines.front().end.isEmpty() ? PlatformNewline() : m_lines.front().end;
}

ProfileFile::Location ProfileFile::Find(const QByteArray& section, const QByteArray& key) const {
    Location at;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        Parsed line = Parse(m_lines[i].text);
        if (line.kind == Kind::Section) {
            if (at.section)
                break; // only the first section of the name counts
            if (SameName(line.name, section))
                at.section = at.lastKey = i;
        } else if (line.kind == Kind::Key && at.section) {
            if (SameName(line.name, key)) {
                at.key = i;
                break;
            }
            at.lastKey = i;
        }
    }
    return at;
}

std::optional<QByteArray> ProfileFile::Lookup(const QByteArray& section,
                                              const QByteArray& key) const {
    Location at = Find(OneLine(section), OneLine(key));
    if (!at.key)
        return std::nullopt;
    return Unquoted(Parse(m_lines[*at.key].text).value);
}

QByteArray ProfileFile::GetString(const QByteArray& section, const QByteArray& key,
                                  const QByteArray& fallback) const {
    return Lookup(section, key).value_or(fallback);
}

int ProfileFile::GetInt(const QByteArray& section, const QByteArray& key, int fallback) const {
    std::optional<QByteArray> found = Lookup(section, key);
    if (!found)
        return fallback;
    const QByteArray& value = *found;
    // GetPrivateProfileInt is documented to give 0 for a value below zero; the Windows version
    // read the interval through it, so "-5" there meant 0, and so it does here. A number too
    // large for an int saturates.
    qsizetype at = 0;
    bool negative = false;
    if (at < value.size() && (value[at] == '-' || value[at] == '+'))
        negative = value[at++] == '-';
    long long number = 0;
    for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at)
        number = std::min<long long>(number * 10 + (value[at] - '0'), INT_MAX);
    return negative ? 0 : int(number);
}

void ProfileFile::EndLastLine() {
    if (!m_lines.empty() && m_lines.back().end.isEmpty())
        m_lines.back().end = m_newline;
}

void ProfileFile::WriteString(const QByteArray& section, const QByteArray& key,
                              const QByteArray& value) {
    QByteArray sectionName = OneLine(section);
    QByteArray keyName = OneLine(key);
    QByteArray text = OneLine(value);

    Location at = Find(sectionName, keyName);
    if (at.key) {
        // The key keeps the spelling the file has, as the Windows functions keep it.
        Line& line = m_lines[*at.key];
        line.text = Parse(line.text).name + '=' + text;
    } else if (at.section) {
        // After the section's last key, so that blank lines and comments that close the section
        // stay behind it.
        size_t after = at.lastKey;
        if (m_lines[after].end.isEmpty())
            m_lines[after].end = m_newline;
        m_lines.insert(m_lines.begin() + std::ptrdiff_t(after + 1),
                       Line{keyName + '=' + text, m_newline});
    } else {
        EndLastLine();
        if (!m_lines.empty() && !m_lines.back().text.trimmed().isEmpty())
            m_lines.push_back({{}, m_newline});
        m_lines.push_back({'[' + sectionName + ']', m_newline});
        m_lines.push_back({keyName + '=' + text, m_newline});
    }
}

std::pair<std::optional<size_t>, size_t>
ProfileFile::SectionLines(const QByteArray& section) const {
    std::optional<size_t> header;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        Parsed line = Parse(m_lines[i].text);
        if (line.kind != Kind::Section)
            continue;
        if (header)
            return {header, i};
        if (SameName(line.name, section))
            header = i;
    }
    return {header, m_lines.size()};
}

ProfileFile::KeyValues ProfileFile::Section(const QByteArray& section) const {
    KeyValues keys;
    auto [header, end] = SectionLines(OneLine(section));
    if (!header)
        return keys;
    for (size_t i = *header + 1; i < end; ++i) {
        Parsed line = Parse(m_lines[i].text);
        if (line.kind == Kind::Key)
            keys.append({line.name, Unquoted(line.value)});
    }
    return keys;
}

void ProfileFile::ReplaceSection(const QByteArray& section, const KeyValues& keys) {
    QByteArray sectionName = OneLine(section);
    std::vector<Line> fresh;
    for (const auto& [key, value] : keys)
        fresh.push_back({OneLine(key) + '=' + OneLine(value), m_newline});

    auto [header, end] = SectionLines(sectionName);
    if (!header) {
        if (fresh.empty())
            return;
        EndLastLine();
        if (!m_lines.empty() && !m_lines.back().text.trimmed().isEmpty())
            m_lines.push_back({{}, m_newline});
        m_lines.push_back({'[' + sectionName + ']', m_newline});
        m_lines.insert(m_lines.end(), fresh.begin(), fresh.end());
        return;
    }

    std::vector<Line> rest; // the section's lines that are no key
    std::optional<size_t> firstKey;
    for (size_t i = *header + 1; i < end; ++i) {
        if (Parse(m_lines[i].text).kind == Kind::Key) {
            if (!firstKey)
                firstKey = rest.size();
        } else {
            rest.push_back(m_lines[i]);
        }
    }
    if (!firstKey && m_lines[*header].end.isEmpty())
        m_lines[*header].end = m_newline;
    rest.insert(rest.begin() + std::ptrdiff_t(firstKey.value_or(0)), fresh.begin(), fresh.end());
    auto from = m_lines.begin() + std::ptrdiff_t(*header + 1);
    m_lines.erase(from, m_lines.begin() + std::ptrdiff_t(end));
    m_lines.insert(m_lines.begin() + std::ptrdiff_t(*header + 1), rest.begin(), rest.end());
}

void ProfileFile::WriteInt(const QByteArray& section, const QByteArray& key, int value) {
    WriteString(section, key, QByteArray::number(value));
}

bool ProfileFile::Commit() {
    if (m_unreadable)
        return false;
    QByteArray bytes;
    for (const Line& line : m_lines)
        bytes += line.text + line.end;

    // The user's configuration folder may not exist yet on a first run.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // The flush is checked here because commit() (Qt 6.4) renames the temporary file over the old
    // one even when the flush inside it failed: a full disk would leave a cut-off settings file.
    // Without a commit the temporary file is removed.
    if (out.write(bytes) != bytes.size() || !out.flush())
        return false;
    return out.commit();
}
