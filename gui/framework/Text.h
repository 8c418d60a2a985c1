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

// The platform's case-blind order (_stricmp): bytes as unsigned values after folding A-Z to a-z,
// so that an underscore sorts before every letter and a prefix first.
inline int CompareNoCase(const QByteArray& left, const QByteArray& right) {
    auto fold = [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return (byte >= 'A' && byte <= 'Z') ? byte - 'A' + 'a' : int(byte);
    };
    for (qsizetype i = 0;; ++i) {
        int a = i < left.size() ? fold(left[i]) : 0;
        int b = i < right.size() ? fold(right[i]) : 0;
        if (a != b || a == 0)
            return a - b;
    }
}

} // namespace fw
