#include "SettingsFile.h"

#include <string_view>
#include <utility>

#include "kestrun/core/ServerEntry.h"

namespace {

namespace core = kestrun::core;

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArray StoredForm(const QByteArray& entry) {
    return Bytes(core::storedForm(View(entry)));
}

QByteArray Password(const QByteArray& entry) {
    return Bytes(core::entryPassword(View(entry)));
}

bool IsServer(const QByteArray& storedForm) {
    return core::isServerStoredForm(View(storedForm));
}

const QByteArray kServers = "servers";
const QByteArray kCommands = "commands";
const QByteArray kOptions = "options";
const QByteArray kAutoUpdateTime = "auto_update_time";

} // namespace

LoadResult LoadSettings(const ProfileFile& file, SecretStore& secrets) {
    LoadResult result;
    Histories& histories = result.histories;

    std::array<QByteArray, core::kServerHistorySize> lines;
    QList<QByteArray> wanted;
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i] = file.GetString(kServers, QByteArray::number(qulonglong(i)));
        QByteArray stored = StoredForm(lines[i]);
        // A line written by an older version still carries its password: that one is used.
        if (IsServer(stored) && Password(lines[i]).isEmpty())
            wanted.append(stored);
    }
    QHash<QByteArray, QByteArray> passwords;
    if (!wanted.isEmpty()) {
        passwords = secrets.ReadAll(wanted);
        result.secretStoreError = secrets.LastError();
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        QByteArray stored = StoredForm(lines[i]);
        QByteArray own = Password(lines[i]);
        histories.servers[i] = Bytes(core::joinServerEntry(
            View(stored), View(own.isEmpty() ? passwords.value(stored) : own)));
    }

    for (size_t i = 0; i < histories.commands.size(); ++i)
        histories.commands[i] = file.GetString(kCommands, QByteArray::number(qulonglong(i)));
    histories.autoUpdateTime = file.GetInt(kOptions, kAutoUpdateTime, 15);
    return result;
}

SaveResult SaveSettings(ProfileFile& file, SecretStore& secrets, const Histories& histories) {
    SaveResult result;

    // A password goes to the store only once its entry's line is in the file, so the store
    // never holds the password of a line the file lacks.
    bool serversWritten = true;
    QList<std::pair<QByteArray, QByteArray>> passwords;
    for (size_t i = 0; i < histories.servers.size(); ++i) {
        const QByteArray& entry = histories.servers[i];
        if (entry.isEmpty())
            break;
        QByteArray stored = StoredForm(entry);
        if (!file.WriteString(kServers, QByteArray::number(qulonglong(i)), stored)) {
            serversWritten = false;
            break;
        }
        if (IsServer(stored))
            passwords.append({stored, Password(entry)});
    }
    if (!passwords.isEmpty() && !secrets.WriteAll(passwords))
        result.secretStoreError = secrets.LastError();

    bool commandsWritten = true;
    if (serversWritten) {
        for (size_t i = 0; i < histories.commands.size(); ++i) {
            const QByteArray& command = histories.commands[i];
            if (command.isEmpty())
                break;
            if (!file.WriteString(kCommands, QByteArray::number(qulonglong(i)), command)) {
                commandsWritten = false;
                break;
            }
        }
    }

    bool intervalWritten = file.WriteInt(kOptions, kAutoUpdateTime, histories.autoUpdateTime);
    result.settingsWritten = serversWritten && commandsWritten && intervalWritten;
    return result;
}
