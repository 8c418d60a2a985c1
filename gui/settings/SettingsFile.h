// SPDX-License-Identifier: GPL-3.0-or-later
// What Kestrun remembers between runs: the server and command histories, the auto-update
// interval, the watched servers and which alerts to show, kept in the settings file, with the
// servers' rcon passwords in the secret store, and where the main window was. At start-up
// LoadSettings(file, secrets) gives it all as one Settings; SaveSettings(file, secrets, settings)
// writes it back in one commit. The
// watched servers live in a section of their own, "[watched]", a line each:
//
//     0=127.0.0.1:27960:Q3;My%20CTF;Clan%20%3DA%3D
//
// the stored form, then the name and the group as percent-encoded UTF-8, so that any character
// survives a file of bytes and lines; a line without them has neither. The alert switches are
// "alert_down", "alert_up", "alert_full" and "alert_empty" in "[options]", 1 or 0, 1 when missing;
// the seconds between two rounds of one server are "watch_interval", 10 when missing.
#pragma once

#include "ProfileFile.h"
#include "SecretStore.h"
#include "WatchList.h"
#include "WindowStateFile.h"

#include <QByteArray>
#include <QString>

#include <array>

#include "kestrun/core/Alerts.h"
#include "kestrun/core/Histories.h"

struct Histories {
    // whole entries, "address:port:type:password", or empty
    std::array<QByteArray, kestrun::core::kServerHistorySize> servers;
    std::array<QByteArray, kestrun::core::kCommandHistorySize> commands; // or empty
    int autoUpdateTime = 15;                                             // seconds
};

struct WatchSettings {
    QList<WatchedServer> servers;
    kestrun::core::AlertSwitches alerts;
    int interval = 10; // seconds between two rounds of one server ("watch_interval")
    // Days the history keeps whole rounds before they become 5-minute points
    // ("history_round_days", 1 to 30: past 30 days points are hourly)
    int historyRoundDays = 7;
};

// Everything the file holds, as one value: read once at start, handed to the main window, taken
// back from it and written in one save. The watch part stays a field of its own, for the owner of
// the watched servers.
struct Settings {
    Histories histories;
    WatchSettings watch;
    WindowState window;
};

struct LoadResult {
    Settings settings;
    bool secretStoreAsked = false; // false when no server needed a password from the store
    QString secretStoreError;      // empty when all went well
};

// Missing file, sections and keys read as empty histories and 15 s, no watched server and every
// alert on; the server entries get their passwords back from the store, except an entry whose
// line still carries one, and so do the watched servers. A watched line that is no server, or
// names one an earlier line named, is left out.
LoadResult LoadSettings(const ProfileFile& file, SecretStore& secrets);

struct SaveResult {
    bool settingsWritten = true; // false when the settings file could not be written
    QString secretStoreError;    // empty when all went well
};

// Writes each history up to its first empty entry, the servers without their passwords, the
// interval, the watched servers, the alert switches and where the window was, all in one write of
// the file: the save lands whole or leaves the old file as it was. Keys are never deleted, so
// lines behind the first empty entry stay. Once the file has landed, the passwords go to the
// store, and the servers the file held before and holds no more lose theirs; when it has not, the
// store is left alone. The servers it holds are the watched ones too: a server that left the
// history but is still watched keeps its password.
//
// The watched servers replace the file's whole list. A watched server's password is never filed:
// passwords reach the store through the history. A switch's key is written when it is off or the
// file has it already, the list's section when it holds a server or the file has it already, and
// of the window only what is known (WindowStateFile), so that a file of the defaults stays as
// before. A new file comes out "[servers]", "[commands]", "[watched]", "[options]", the interval
// first among the options and the window's keys last; a file that exists keeps its order, and
// what it lacks goes at its end.
SaveResult SaveSettings(ProfileFile& file, SecretStore& secrets, const Settings& settings);
