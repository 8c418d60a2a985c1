// The settings file: an INI file read and written the way the Windows private-profile functions
// do it, so that a file written by the Windows version of Kestrun reads the same here.
#pragma once

#include <QByteArray>
#include <QString>

class ProfileFile {
public:
    explicit ProfileFile(QString path);
    virtual ~ProfileFile();

    const QString& Path() const { return m_path; }

    // The value of the first key of that name in the first section of that name (both compared
    // without regard to ASCII case), blanks trimmed and one pair of enclosing quotes removed;
    // `fallback` when the file, the section or the key is missing.
    QByteArray GetString(const QByteArray& section, const QByteArray& key,
                         const QByteArray& fallback = {}) const;

    // The leading decimal number of the value, `fallback` when the key is missing, 0 for a value
    // without digits or below zero.
    int GetInt(const QByteArray& section, const QByteArray& key, int fallback) const;

    // Sets the key's value and leaves every other byte of the file as it was. The file is replaced
    // as a whole through a temporary file in its folder, so a failed write leaves the old one.
    // Returns false when the file cannot be read or written. Virtual so that a test can make one
    // chosen write fail.
    virtual bool WriteString(const QByteArray& section, const QByteArray& key,
                             const QByteArray& value);
    bool WriteInt(const QByteArray& section, const QByteArray& key, int value);

private:
    QString m_path;
};
