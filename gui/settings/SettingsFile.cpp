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

// The stored forms of the servers the file holds, each once, behind the first empty key too: a
// line there is read at the next start like any other.
QList<QByteArray> ServerNames(const ProfileFile& file) {
    QList<QByteArray> names;
    for (size_t i = 0; i < core::kServerHistorySize; ++i) {
        QByteArray stored = StoredForm(file.GetString(kServers, QByteArray::number(qulonglong(i))));
        if (IsServer(stored) && !names.contains(stored))
            names.append(stored);
    }
    return names;
}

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
    const QList<QByteArray> before = ServerNames(file);

    QList<std::pair<QByteArray, QByteArray>> passwords;
    for (size_t i = 0; i < histories.servers.size(); ++i) {
        const QByteArray& entry = histories.servers[i];
        if (entry.isEmpty())
            break;
        QByteArray key = QByteArray::number(qulonglong(i));
        file.WriteString(kServers, key, StoredForm(entry));
        // Filed under the name the next start reads from the line, which the file trims.
        QByteArray name = StoredForm(file.GetString(kServers, key));
        if (IsServer(name))
            passwords.append({name, Password(entry)});
    }
    for (size_t i = 0; i < histories.commands.size(); ++i) {
        const QByteArray& command = histories.commands[i];
        if (command.isEmpty())
            break;
        file.WriteString(kCommands, QByteArray::number(qulonglong(i)), command);
    }
    file.WriteInt(kOptions, kAutoUpdateTime, histories.autoUpdateTime);

    // The store follows the file only once the file has landed, so it never gains the password
    // of a line the file did not get, nor loses that of a line the file keeps.
    result.settingsWritten = file.Commit();
    if (!result.settingsWritten)
        return result;

    // The servers gone from the file take their passwords with them. Their deletes go first: in a
    // store that compares names without regard to case, a delete behind the write of an entry
    // whose address changed only in case would take the new password.
    const QList<QByteArray> after = ServerNames(file);
    QList<std::pair<QByteArray, QByteArray>> changes;
    for (const QByteArray& name : before) {
        if (!after.contains(name))
            changes.append({name, {}});
    }
    changes.append(passwords);
    if (!changes.isEmpty() && !secrets.WriteAll(changes))
        result.secretStoreError = secrets.LastError();
    return result;
}
