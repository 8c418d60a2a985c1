#include "ProfileFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>
#include <vector>

namespace {

struct Line {
    QByteArray text;
    QByteArray end; // "\r\n", "\n", or empty for a last line without one
};

struct FileLines {
    std::vector<Line> lines;
    QByteArray newline; // what the file ends its lines with; what new lines get
};

QByteArray PlatformNewline() {
#ifdef Q_OS_WIN
    return "\r\n";
#else
    return "\n";
#endif
}

FileLines Split(const QByteArray& data) {
    FileLines file;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype lf = data.indexOf('\n', start);
        if (lf < 0) {
            file.lines.push_back({data.mid(start), {}});
            break;
        }
        bool crlf = lf > start && data[lf - 1] == '\r';
        qsizetype textEnd = crlf ? lf - 1 : lf;
        file.lines.push_back({data.mid(start, textEnd - start), crlf ? "\r\n" : "\n"});
        start = lf + 1;
    }
    // The first line end decides, as a file edited by hand may mix them.
    file.newline = file.lines.empty() || file.lines.front().end.isEmpty() ? PlatformNewline()
                                                                          : file.lines.front().end;
    return file;
}

QByteArray Join(const FileLines& file) {
    QByteArray data;
    for (const Line& line : file.lines)
        data += line.text + line.end;
    return data;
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

// Where a key is, or where it would go, in the first section of the name.
struct Location {
    std::optional<size_t> section; // the section's header line
    std::optional<size_t> key;     // the key's line
    size_t lastKey = 0;            // the section's last key line, or its header when it has none
};

Location Find(const FileLines& file, const QByteArray& section, const QByteArray& key) {
    Location at;
    for (size_t i = 0; i < file.lines.size(); ++i) {
        Parsed line = Parse(file.lines[i].text);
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

std::optional<QByteArray> ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// A line break in a name or value would start a line of its own: a key or a section the caller
// never wrote.
QByteArray OneLine(QByteArray text) {
    return text.replace('\r', ' ').replace('\n', ' ');
}

// Names go through OneLine() as in a write, so that a read finds what a write of the same names
// wrote.
std::optional<QByteArray> Lookup(const QString& path, const QByteArray& section,
                                 const QByteArray& key) {
    std::optional<QByteArray> data = ReadFile(path);
    if (!data)
        return std::nullopt;
    FileLines file = Split(*data);
    Location at = Find(file, OneLine(section), OneLine(key));
    if (!at.key)
        return std::nullopt;
    QByteArray value = Parse(file.lines[*at.key].text).value;
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == '"' || value.front() == '\''))
        value = value.mid(1, value.size() - 2);
    return value;
}

void EndLastLine(FileLines& file) {
    if (!file.lines.empty() && file.lines.back().end.isEmpty())
        file.lines.back().end = file.newline;
}

} // namespace

ProfileFile::ProfileFile(QString path) : m_path(std::move(path)) {}

ProfileFile::~ProfileFile() = default;

QByteArray ProfileFile::GetString(const QByteArray& section, const QByteArray& key,
                                  const QByteArray& fallback) const {
    return Lookup(m_path, section, key).value_or(fallback);
}

int ProfileFile::GetInt(const QByteArray& section, const QByteArray& key, int fallback) const {
    std::optional<QByteArray> value = Lookup(m_path, section, key);
    if (!value)
        return fallback;
    // GetPrivateProfileInt is documented to give 0 for a value below zero; the Windows version
    // read the interval through it, so "-5" there meant 0, and so it does here. A number too
    // large for an int saturates.
    qsizetype at = 0;
    bool negative = false;
    if (at < value->size() && ((*value)[at] == '-' || (*value)[at] == '+'))
        negative = (*value)[at++] == '-';
    long long number = 0;
    for (; at < value->size() && (*value)[at] >= '0' && (*value)[at] <= '9'; ++at)
        number = std::min<long long>(number * 10 + ((*value)[at] - '0'), INT_MAX);
    return negative ? 0 : int(number);
}

bool ProfileFile::WriteString(const QByteArray& section, const QByteArray& key,
                              const QByteArray& value) {
    QByteArray sectionName = OneLine(section);
    QByteArray keyName = OneLine(key);
    QByteArray text = OneLine(value);

    QByteArray data;
    if (QFileInfo::exists(m_path)) {
        // Writing over a file that could not be read would lose everything else in it.
        std::optional<QByteArray> old = ReadFile(m_path);
        if (!old)
            return false;
        data = std::move(*old);
    }
    FileLines file = Split(data);
    Location at = Find(file, sectionName, keyName);
    if (at.key) {
        // The key keeps the spelling the file has, as the Windows functions keep it.
        Line& line = file.lines[*at.key];
        line.text = Parse(line.text).name + '=' + text;
    } else if (at.section) {
        // After the section's last key, so that blank lines and comments that close the section
        // stay behind it.
        size_t after = at.lastKey;
        if (file.lines[after].end.isEmpty())
            file.lines[after].end = file.newline;
        file.lines.insert(file.lines.begin() + std::ptrdiff_t(after + 1),
                          Line{keyName + '=' + text, file.newline});
    } else {
        EndLastLine(file);
        if (!file.lines.empty() && !file.lines.back().text.trimmed().isEmpty())
            file.lines.push_back({{}, file.newline});
        file.lines.push_back({'[' + sectionName + ']', file.newline});
        file.lines.push_back({keyName + '=' + text, file.newline});
    }

    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes = Join(file);
    // The flush is checked here because commit() (Qt 6.4) renames the temporary file over the old
    // one even when the flush inside it failed: a full disk would leave a cut-off settings file.
    // Without a commit the temporary file is removed.
    if (out.write(bytes) != bytes.size() || !out.flush())
        return false;
    return out.commit();
}

bool ProfileFile::WriteInt(const QByteArray& section, const QByteArray& key, int value) {
    return WriteString(section, key, QByteArray::number(value));
}
