// Files as the settings tests read them.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The text with the line ends a new settings file gets on this platform.
inline QByteArray Native(QByteArray text) {
#ifdef Q_OS_WIN
    text.replace("\n", "\r\n");
#endif
    return text;
}

inline const QByteArray kNoFile = "<no file>";

// A file's bytes, or kNoFile.
inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return kNoFile;
    return file.readAll();
}
