// SPDX-License-Identifier: GPL-3.0-or-later
// Texts inside the program are 8-bit byte strings, as servers send them; they become QString only
// at the widget boundary, one byte to one Latin-1 character, so every byte survives the trip to the
// screen and back (a kick target, a key value sent back to the server).
#pragma once

#include <string_view>

#include <QByteArray>
#include <QString>

#include "kestrun/core/CaseBlindOrder.h"

namespace fw {

inline QString ToWidget(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

// Characters beyond Latin-1 (pasted or typed) have no byte; they become '?'.
inline QByteArray FromWidget(const QString& text) {
    return text.toLatin1();
}

// The core speaks standard strings; the window's texts cross to it and back as the same bytes.
inline std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

inline QByteArray Bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The one case-blind order of names (see kestrun::core::compareNoCase).
inline int CompareNoCase(const QByteArray& left, const QByteArray& right) {
    return kestrun::core::compareNoCase(View(left), View(right));
}

} // namespace fw
