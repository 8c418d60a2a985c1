// What Kestrun remembers between runs: the server and command histories and the auto-update
// interval, kept in the settings file, with the servers' rcon passwords in the secret store.
#pragma once

#include "ProfileFile.h"
#include "SecretStore.h"

#include <QByteArray>
#include <QString>

#include <array>

#include "kestrun/core/Histories.h"

struct Histories {
    // whole entries, "address:port:type:password", or empty
    std::array<QByteArray, kestrun::core::kServerHistorySize> servers;
    std::array<QByteArray, kestrun::core::kCommandHistorySize> commands; // or empty
    int autoUpdateTime = 15;                                             // seconds
};

struct LoadResult {
    Histories histories;
    QString secretStoreError; // empty when all went well
};

// Missing file, sections and keys read as empty histories and 15 s; the server entries get their
// passwords back from the store, except an entry whose line still carries one.
LoadResult LoadSettings(const ProfileFile& file, SecretStore& secrets);

struct SaveResult {
    bool settingsWritten = true; // false when the settings file could not be written
    QString secretStoreError;    // empty when all went well
};

// Writes each history up to its first empty entry, the servers without their passwords, and the
// interval, all in one write of the file: the save lands whole or leaves the old file as it was.
// Keys are never deleted, so lines behind the first empty entry stay. Once the file has landed,
// the passwords go to the store, and the servers the file held before and holds no more lose
// theirs; when it has not, the store is left alone.
SaveResult SaveSettings(ProfileFile& file, SecretStore& secrets, const Histories& histories);
