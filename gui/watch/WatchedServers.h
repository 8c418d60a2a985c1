// SPDX-License-Identifier: GPL-3.0-or-later
// The watched servers: the list and its edits, the rows the Servers tab shows and their filter,
// the rounds that ask the servers, the alerts those rounds raise and where they go (the
// desktop's notifications, the tray). It knows no view: the window attaches the Servers tab's
// controls to its calls and signals, and saves the settings soon after each Changed.
#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "kestrun/core/Alerts.h"
#include "models/ServerIdentity.h"
#include "models/WatchedServersFilter.h"
#include "models/WatchedServersModel.h"
#include "settings/SettingsFile.h"
#include "settings/WatchList.h"

class DesktopNotifier;
class FleetCommand;
class HistoryReader;
class HistoryRecorder;
class QIcon;
class QWidget;
class ServerWatcher;
class TrayIcon;
struct WatchedStatus;

class WatchedServers : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kObjectName = "watchedServers";

    // `window`: what its dialogs open over and the tray raises; also its parent.
    explicit WatchedServers(QWidget* window);
    ~WatchedServers() override;

    // Takes the watch settings and starts the rounds; once the window has drawn its first frame,
    // puts the tray and the notifications on the desktop. Settings gives them back as they are
    // now, to be saved.
    void Start(const WatchSettings& settings, const QIcon& icon);
    WatchSettings Settings() const;

    const WatchList& List() const { return list_; }
    WatchedServersModel* Model() { return &model_; }
    WatchedServersFilter* Filter() { return &filter_; }
    const kestrun::core::AlertSwitches& Alerts() const { return alerts_; }
    // The history's file: the watched rounds written into it, and read for the views.
    HistoryRecorder* Recorder() { return recorder_; }
    HistoryReader* Reader() { return reader_; }
    ServerWatcher* Watcher() { return watcher_; }
    int Interval() const;
    // The password stored with a watched server; empty when it has none or is not watched.
    QByteArray StoredPassword(const QByteArray& entry) const;

    // The edits of the list. Watch: false when the server is watched already. Remove asks the
    // user first; Rename and MoveToGroup ask for the new name or group.
    bool Watch(const QByteArray& entry, const QByteArray& password);
    void Remove(const QByteArray& entry);
    void Rename(const QByteArray& entry);
    void MoveToGroup(const QByteArray& entry);
    void ImportHistory(const QList<QByteArray>& historyEntries);
    void ChooseImportFile(); // asks for the file, then ImportFile
    void ImportFile(const QString& path);
    void SetInterval(int seconds);
    void SetAlertSwitches(const kestrun::core::AlertSwitches& switches);

    // The window's own requests, which the rounds keep their distance from.
    void AskedElsewhere(const ServerIdentity& asked);
    // A server about to be opened in the main view: its back-off ends.
    void AskSoon(const QByteArray& entry);

    // Where a watched server's password is kept: the window's history, newest, before the list.
    void SetPasswordSource(std::function<QByteArray(const QByteArray& entry)> passwordOf);
    // "say TEXT" or a console command to these watched servers (`towards` says which, as the
    // operator chose them: "the 3 selected servers"): asks for the text, and a password for those
    // without one, then asks first naming how many, then sends to each and shows what each did.
    enum class Sending { Say, Command };
    void SendToMany(const QList<QByteArray>& entries, Sending what, const QString& towards);

signals:
    // The list, its names or groups, the interval or the alerts changed: the settings to save.
    void Changed();
    void GroupsChanged(const QStringList& groups);
    // "7 up, 1 down" after every round and every change of the list; `line` is empty while no
    // server is watched.
    void SummaryChanged(const QString& line, int up, int down);
    // A round raised an alert, as the desktop's notification says it.
    void Alerted(kestrun::core::Alert alert, const QString& summary, const QString& body);
    // What an import did, for the status line.
    void Reported(const QByteArray& text);
    // A notification was clicked: open its server in the main view. None when the server is no
    // longer watched, and then ServersWanted.
    void OpenRequested(const QByteArray& entry);
    void ServersWanted(); // the tray's "open", or a notification of a server gone
    // A command sent to many went to this server: the window's own requests keep their distance.
    void SentToServer(const kestrun::core::ServerAddress& server);

private:
    // Every edit of the list, its names and groups comes through here.
    void Apply();
    void StartDesktop(const QIcon& icon);
    void ShowSummary();
    void OnWatchedPolled(const WatchedStatus& status);
    void OnNotificationClicked(const QString& address);
    std::optional<QString> AskText(const QString& title, const QString& label, const QString& text,
                                   const QStringList& choices = {});

    QWidget* window_;
    WatchList list_;
    WatchedServersModel model_;
    WatchedServersFilter filter_;
    ServerWatcher* watcher_; // a child, so that tests find it
    kestrun::core::AlertSwitches alerts_;
    DesktopNotifier* notifier_ = nullptr;
    TrayIcon* tray_ = nullptr;
    FleetCommand* fleet_;       // a child, so that tests find it
    HistoryRecorder* recorder_; // a child: closing the window closes the history's file
    HistoryReader* reader_;     // a child, likewise
    std::function<QByteArray(const QByteArray&)> passwordOf_;
    int historyRoundDays_ = WatchSettings{}.historyRoundDays;
};
