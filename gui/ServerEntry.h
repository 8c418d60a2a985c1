// The text form of one server history entry: "address:port:type:password".
#pragma once

#include <QByteArray>

namespace ServerEntry {

struct Fields {
    QByteArray address;
    QByteArray port;
    QByteArray type;
    QByteArray password;
};

// Reads an entry field by field as the formatted scan "%63[^:]:%5[^:]:%2[^:]:%63s" does: each
// field a bounded run of non-colons, the password a run of non-blanks after leading blanks. The
// scan stops at the first rule that fails, and the fields behind that point stay empty.
Fields Scan(const QByteArray& entry);

// "QW", "Q2", "Q3" for the server types 1 to 3, "??" for anything else.
QByteArray TypeCode(int type);

// The entry as the settings file keeps it, its first three fields, and the password filed in the
// secret store under that text. The password is whatever follows the third colon.
QByteArray StoredForm(const QByteArray& entry);
QByteArray Password(const QByteArray& entry);

// Whether a stored form is the three fields of a remembered server, the only kind of line that
// has a password in the secret store.
bool IsServer(const QByteArray& storedForm);

// Joins a stored form and its password again into a whole entry.
QByteArray Join(const QByteArray& storedForm, const QByteArray& password);

} // namespace ServerEntry
