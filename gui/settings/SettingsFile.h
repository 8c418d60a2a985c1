// SPDX-License-Identifier: GPL-3.0-or-later
// What Kestrun remembers between runs: the server and command histories, the auto-update
// interval, the watched servers and which alerts to show, kept in the settings file, with the
// servers' rcon passwords in the secret store. At start-up LoadSettings(file, secrets) gives it
// all; at the end SaveSettings(file, secrets, histories, watch) writes it in one commit. The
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

#include <QByteArray>
#include <QString>

#include <array>

#include "kestrun/core/Alerts.h"
#include "kestrun/core/Histories.h"

struct WindowState;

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
};

struct LoadResult {
    Histories histories;
    bool secretStoreAsked = false; // false when no server needed a password from the store
    QString secretStoreError;      // empty when all went well
    WatchSettings watch;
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

// Writes each history up to its first empty entry, the servers without their passwords, and the
// interval, all in one write of the file: the save lands whole or leaves the old file as it was.
// Keys are never deleted, so lines behind the first empty entry stay. Once the file has landed,
// the passwords go to the store, and the servers the file held before and holds no more lose
// theirs; when it has not, the store is left alone. The servers it holds are the watched ones
// too: a server that left the history but is still watched keeps its password. The watched
// servers and the alert switches stay as the file has them.
SaveResult SaveSettings(ProfileFile& file, SecretStore& secrets, const Histories& histories);

// The same, with the watched servers, which replace the file's whole list, and the alert
// switches. A watched server's password is never filed: passwords reach the store through the
// history. A switch's key is written when it is off or the file has it already, and the list's
// section when it holds a server or the file has it already, so that a file of the defaults
// stays as before.
SaveResult SaveSettings(ProfileFile& file, SecretStore& secrets, const Histories& histories,
                        const WatchSettings& watch);

// The same, with where the window was (WindowStateFile) in the same write. A new file comes out
// "[servers]", "[commands]", "[watched]", "[options]", the interval first among the options and
// the window's keys last; a file that exists keeps its order, and what it lacks goes at its end.
struct WindowState;
SaveResult SaveSettings(ProfileFile& file, SecretStore& secrets, const Histories& histories,
                        const WatchSettings& watch, const WindowState& window);
