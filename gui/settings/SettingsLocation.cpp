// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString PortableSettingsPath(const QString& executablePath) {
    const QFileInfo executable(executablePath);
    const QString base = executable.suffix().isEmpty()
                             ? executable.filePath()
                             : executable.filePath().chopped(executable.suffix().size() + 1);
    return base + QStringLiteral(".INI");
}

QString UserSettingsPath() {
    // Read here rather than through QStandardPaths, whose answer depends on the application's name
    // and, in its test mode, on a folder of its own.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/kestrun/Kestrun.ini");
}

SettingsLocation ChooseSettingsLocation(const QString& portablePath, bool portableExists,
                                        bool portableWritable, const QString& userPath,
                                        bool userExists) {
    if (portableExists && portableWritable)
        return {portablePath, portablePath};
    // A read-only file beside the program seeds the user's file once; from then on that one holds
    // what the user changed.
    if (portableExists && !userExists)
        return {portablePath, userPath};
    return {userPath, userPath};
}

SettingsLocation FindSettingsLocation(const QString& executablePath) {
    const QString portable = PortableSettingsPath(executablePath);
    const QFileInfo file(portable);
    const QFileInfo folder(file.absolutePath());
    const QString user = UserSettingsPath();
    return ChooseSettingsLocation(portable, file.exists(), file.isWritable() && folder.isWritable(),
                                  user, QFileInfo::exists(user));
}
