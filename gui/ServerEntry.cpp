/*
 * Takes history entries apart in two ways. Scan reads the fields with width limits and stops at a
 * blank in the password; StoredForm and Password split at the third colon without any limit, and
 * Join puts their two halves together again.
 */
#include "ServerEntry.h"

namespace ServerEntry {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A run of at most `width` characters that are not ':'; false when it is empty.
bool TakeField(const QByteArray& text, qsizetype& at, qsizetype width, QByteArray& field) {
    // On return `at` stands on the first character not taken, even after a failure.
    qsizetype start = at;
    while (at < text.size() && at - start < width && text[at] != ':')
        ++at;
    field = text.mid(start, at - start);
    return !field.isEmpty();
}

bool TakeColon(const QByteArray& text, qsizetype& at) {
    if (at >= text.size() || text[at] != ':')
        return false;
    ++at;
    return true;
}

qsizetype ThirdColon(const QByteArray& entry) {
    // Starting at -1 makes the first search begin at index 0.
    qsizetype at = -1;
    for (int i = 0; i < 3; ++i) {
        at = entry.indexOf(':', at + 1);
        if (at < 0)
            return -1;
    }
    return at;
}

} // namespace

Fields Scan(const QByteArray& entry) {
    Fields fields;
    qsizetype at = 0;
    // The chain stops at the first failure but keeps what it has read: an address of 64 characters
    // gives its first 63, then the missing colon leaves port, type and password empty.
    if (!TakeField(entry, at, 63, fields.address) || !TakeColon(entry, at) ||
        !TakeField(entry, at, 5, fields.port) || !TakeColon(entry, at) ||
        !TakeField(entry, at, 2, fields.type) || !TakeColon(entry, at))
        return fields;
    while (at < entry.size() && IsBlank(entry[at]))
        ++at;
    qsizetype start = at;
    while (at < entry.size() && at - start < 63 && !IsBlank(entry[at]))
        ++at;
    fields.password = entry.mid(start, at - start);
    return fields;
}

QByteArray TypeCode(int type) {
    switch (type) {
    case 1:
        return "QW";
    case 2:
        return "Q2";
    case 3:
        return "Q3";
    default:
        return "??";
    }
}

QByteArray StoredForm(const QByteArray& entry) {
    qsizetype colon = ThirdColon(entry);
    return colon < 0 ? entry : entry.left(colon);
}

QByteArray Password(const QByteArray& entry) {
    qsizetype colon = ThirdColon(entry);
    // Later colons belong to the password: "a:1:Q3:x:y" gives "x:y", and its stored form is
    // "a:1:Q3".
    return colon < 0 ? QByteArray() : entry.mid(colon + 1);
}

bool IsServer(const QByteArray& storedForm) {
    return storedForm.count(':') == 2;
}

QByteArray Join(const QByteArray& storedForm, const QByteArray& password) {
    if (!IsServer(storedForm))
        return storedForm; // not the three fields of a remembered server: the line as it was
    // The colon is added even for an empty password: "a:1:Q3" becomes "a:1:Q3:".
    return storedForm + ':' + password;
}

} // namespace ServerEntry
