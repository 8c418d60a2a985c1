// Texts inside the program are 8-bit byte strings, as servers send them; they become QString only
// at the widget boundary, one byte to one Latin-1 character, so every byte survives the trip to the
// screen and back (a kick target, a key value sent back to the server).
#pragma once

#include <QByteArray>
#include <QString>

namespace fw {

inline QString ToWidget(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

// Characters beyond Latin-1 (pasted or typed) have no byte; they become '?'.
inline QByteArray FromWidget(const QString& text) {
    return text.toLatin1();
}

} // namespace fw
