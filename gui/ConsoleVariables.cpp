#include "ConsoleVariables.h"

namespace ConsoleVariables {
namespace {

constexpr qsizetype kHeaderLength = 10;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The games print a column per flag in front of the name, 4 in Quake 2, 7 in Quake 3 1.32 and 9
// in ioquake3, which marks a variable made at the console with '?'. Taking the last word before
// the quote gives the name in all of them, since a name never holds a blank.
QByteArray NameBefore(const QByteArray& line, qsizetype quote) {
    qsizetype end = quote;
    while (end > 0 && IsBlank(line[end - 1]))
        --end;
    qsizetype start = end;
    while (start > 0 && !IsBlank(line[start - 1]))
        --start;
    return line.mid(start, end - start);
}

} // namespace

QList<Row> Parse(const QByteArray& reply) {
    QList<Row> rows;
    if (reply.size() <= kHeaderLength)
        return rows;
    for (const QByteArray& line : reply.mid(kHeaderLength).split('\n')) {
        qsizetype quote = line.indexOf('"');
        if (quote < 0)
            continue; // also the empty lines
        QByteArray name = NameBefore(line, quote);
        if (name.isEmpty())
            continue;
        // A listing cut at the reply's size limit can end inside a value: it shows empty.
        qsizetype closing = line.indexOf('"', quote + 1);
        QByteArray value = closing < 0 ? QByteArray() : line.mid(quote + 1, closing - quote - 1);
        rows.append({name, value});
    }
    return rows;
}

} // namespace ConsoleVariables
