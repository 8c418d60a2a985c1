// SPDX-License-Identifier: GPL-3.0-or-later
// Where the settings file is read from and written to. Linux programs keep a user's settings under
// the user's home, in $XDG_CONFIG_HOME/kestrun/Kestrun.ini (~/.config/kestrun/Kestrun.ini when the
// variable is unset or empty), since the folder a program is installed in is not the user's to
// write. A settings file beside the executable is still honoured: used when it is there and
// writable (a portable copy, and the layout of the Windows version), and read once when it is there
// but not writable, its settings then saved to the user's file.
#pragma once

#include <QString>

struct SettingsLocation {
    QString readFrom; // where the settings come from at start-up
    QString writeTo;  // where they go at the end
};

// The file beside the executable: its path with the suffix replaced by ".INI".
QString PortableSettingsPath(const QString& executablePath);

// $XDG_CONFIG_HOME/kestrun/Kestrun.ini, or $HOME/.config/kestrun/Kestrun.ini.
QString UserSettingsPath();

// The rules, on what is there: the file beside the executable, whether it may be written (it and
// its folder, where a save puts its temporary file), and whether the user's file exists yet.
SettingsLocation ChooseSettingsLocation(const QString& portablePath, bool portableExists,
                                        bool portableWritable, const QString& userPath,
                                        bool userExists);

// The same, looking at the files.
SettingsLocation FindSettingsLocation(const QString& executablePath);
