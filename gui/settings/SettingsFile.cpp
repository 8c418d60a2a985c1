// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsFile.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <string_view>
#include <utility>

#include "WindowStateFile.h"
#include "base/Text.h"
#include "kestrun/core/ServerEntry.h"

namespace {

namespace core = kestrun::core;

using fw::Bytes;
using fw::View;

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
const QByteArray kWatched = "watched";

constexpr char kWatchInterval[] = "watch_interval";
constexpr char kHistoryRoundDays[] = "history_round_days";

struct AlertKey {
    QByteArray key;
    bool kestrun::core::AlertSwitches::*on;
};
const AlertKey kAlertKeys[] = {
    {"alert_down", &core::AlertSwitches::wentDown},
    {"alert_up", &core::AlertSwitches::cameBack},
    {"alert_full", &core::AlertSwitches::becameFull},
    {"alert_empty", &core::AlertSwitches::becameEmpty},
};

// The stored form keeps its colons and brackets readable; anything else that could end the field
// or the line, or be read otherwise (';', '%', blanks, quotes, bytes above 127), is encoded.
QByteArray WatchedLine(const WatchedServer& server) {
    QByteArray line = server.entry.toPercentEncoding(":[]");
    if (!server.name.isEmpty() || !server.group.isEmpty())
        line += ';' + server.name.toUtf8().toPercentEncoding();
    if (!server.group.isEmpty())
        line += ';' + server.group.toUtf8().toPercentEncoding();
    return line;
}

// Qt decodes any "%" and the two characters behind it, hex digits or not; a field with a "%" that
// is no escape was typed into the file by hand and is meant as it stands.
QByteArray Unescaped(const QByteArray& field) {
    static const QRegularExpression kStrayPercent(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
    if (QString::fromLatin1(field).contains(kStrayPercent))
        return field;
    return QByteArray::fromPercentEncoding(field);
}

// UTF-8 as written; a name typed into the file by hand in Latin-1 reads as that.
QString DecodedText(const QByteArray& field) {
    QByteArray bytes = Unescaped(field);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

WatchedServer WatchedFromLine(const QByteArray& line) {
    const QList<QByteArray> fields = line.split(';');
    return {QByteArray::fromPercentEncoding(fields.value(0)),
            DecodedText(fields.value(1)),
            DecodedText(fields.value(2)),
            {}};
}

// The watched servers as the file has them; what LoadSettings makes of the lines.
WatchList WatchedServers(const ProfileFile& file) {
    WatchList list;
    for (const auto& [key, value] : file.Section(kWatched))
        list.Add(WatchedFromLine(value));
    return list;
}

// The stored forms of the servers the file holds, each once: the history's, behind the first
// empty key too, as a line there is read at the next start like any other, and the watched ones.
QList<QByteArray> ServerNames(const ProfileFile& file) {
    QList<QByteArray> names;
    QSet<QByteArray> seen;
    auto add = [&](const QByteArray& stored) {
        if (!seen.contains(stored)) {
            seen.insert(stored);
            names.append(stored);
        }
    };
    for (size_t i = 0; i < core::kServerHistorySize; ++i) {
        QByteArray stored = StoredForm(file.GetString(kServers, QByteArray::number(qulonglong(i))));
        if (IsServer(stored))
            add(stored);
    }
    const WatchList watched = WatchedServers(file);
    for (const WatchedServer& server : watched.Servers())
        add(server.entry);
    return names;
}

} // namespace

LoadResult LoadSettings(const ProfileFile& file, SecretStore& secrets) {
    LoadResult result;
    Histories& histories = result.settings.histories;
    WatchSettings& watch = result.settings.watch;

    std::array<QByteArray, core::kServerHistorySize> lines;
    QList<QByteArray> wanted;
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i] = file.GetString(kServers, QByteArray::number(qulonglong(i)));
        QByteArray stored = StoredForm(lines[i]);
        // A line written by an older version still carries its password: that one is used.
        if (IsServer(stored) && Password(lines[i]).isEmpty())
            wanted.append(stored);
    }
    QList<WatchedServer> watched = WatchedServers(file).Servers();
    // One wake of the secret service for all of them.
    const QSet<QByteArray> historyWanted(wanted.cbegin(), wanted.cend());
    for (const WatchedServer& server : watched) {
        if (!historyWanted.contains(server.entry))
            wanted.append(server.entry);
    }
    QHash<QByteArray, QByteArray> passwords;
    if (!wanted.isEmpty()) {
        passwords = secrets.ReadAll(wanted);
        result.secretStoreAsked = true;
        result.secretStoreError = secrets.LastError();
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        QByteArray stored = StoredForm(lines[i]);
        QByteArray own = Password(lines[i]);
        if (IsServer(stored) && !own.isEmpty())
            passwords.insert(stored, own); // what the history shows, the watch list shows too
        histories.servers[i] = Bytes(core::joinServerEntry(
            View(stored), View(own.isEmpty() ? passwords.value(stored) : own)));
    }
    for (WatchedServer& server : watched)
        server.password = passwords.value(server.entry);
    watch.servers = watched;

    for (size_t i = 0; i < histories.commands.size(); ++i)
        histories.commands[i] = file.GetString(kCommands, QByteArray::number(qulonglong(i)));
    histories.autoUpdateTime = file.GetInt(kOptions, kAutoUpdateTime, 15);
    for (const AlertKey& alert : kAlertKeys)
        watch.alerts.*alert.on = file.GetInt(kOptions, alert.key, 1) != 0;
    watch.interval = file.GetInt(kOptions, kWatchInterval, watch.interval);
    // A value that is no number keeps the week: read as 0, it would age rounds after one day.
    bool number = false;
    const int days = file.GetString(kOptions, kHistoryRoundDays, {}).trimmed().toInt(&number);
    if (number)
        watch.historyRoundDays = std::clamp(days, 1, 30);
    result.settings.window = LoadWindowState(file);
    return result;
}

SaveResult SaveSettings(ProfileFile& file, SecretStore& secrets, const Settings& settings) {
    const Histories& histories = settings.histories;
    const WatchSettings& watch = settings.watch;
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
    // A section or key the file lacks goes to its end: in this order, a new file reads as the
    // window does, its servers first and the window's own keys last.
    ProfileFile::KeyValues lines;
    for (const WatchedServer& server : watch.servers)
        lines.append({QByteArray::number(lines.size()), WatchedLine(server)});
    // An empty list replaces a list the file has, and adds no section to a file without one.
    file.ReplaceSection(kWatched, lines);
    file.WriteInt(kOptions, kAutoUpdateTime, histories.autoUpdateTime);
    for (const AlertKey& alert : kAlertKeys) {
        bool on = watch.alerts.*alert.on;
        if (!on || file.HasKey(kOptions, alert.key))
            file.WriteInt(kOptions, alert.key, on ? 1 : 0);
    }
    if (watch.interval != WatchSettings{}.interval || file.HasKey(kOptions, kWatchInterval))
        file.WriteInt(kOptions, kWatchInterval, watch.interval);
    if (watch.historyRoundDays != WatchSettings{}.historyRoundDays ||
        file.HasKey(kOptions, kHistoryRoundDays))
        file.WriteInt(kOptions, kHistoryRoundDays, watch.historyRoundDays);
    SaveWindowState(file, settings.window);

    // The store follows the file only once the file has landed, so it never gains the password
    // of a line the file did not get, nor loses that of a line the file keeps.
    result.settingsWritten = file.Commit();
    if (!result.settingsWritten)
        return result;

    // The servers gone from the file take their passwords with them. Their deletes go first: in a
    // store that compares names without regard to case, a delete behind the write of an entry
    // whose address changed only in case would take the new password.
    const QList<QByteArray> afterNames = ServerNames(file);
    const QSet<QByteArray> after(afterNames.cbegin(), afterNames.cend());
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
