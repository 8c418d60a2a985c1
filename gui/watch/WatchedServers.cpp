// SPDX-License-Identifier: GPL-3.0-or-later
#include "watch/WatchedServers.h"

#include <QFileDialog>
#include <QIcon>
#include <QInputDialog>
#include <QWidget>

#include <cstdint>

#include "base/Text.h"
#include "desktop/DesktopNotifier.h"
#include "desktop/TrayIcon.h"
#include "framework/FirstFrame.h"
#include "framework/MessageBox.h"
#include "framework/ModalDialog.h"
#include "history/HistoryReader.h"
#include "history/HistoryRecorder.h"
#include "kestrun/core/Administration.h"
#include "kestrun/core/HistoryQueries.h"
#include "kestrun/core/ServerList.h"
#include "session/FleetCommand.h"
#include "session/ServerWatcher.h"
#include "watch/SendDialog.h"
#include "watch/SendSummary.h"

namespace core = kestrun::core;

WatchedServers::WatchedServers(QWidget* window)
    : QObject(window), window_(window), watcher_(new ServerWatcher(this)),
      fleet_(new FleetCommand(this)), recorder_(new HistoryRecorder(this)),
      reader_(new HistoryReader(this)) {
    setObjectName(QLatin1String(kObjectName));
    filter_.setSourceModel(&model_);
    connect(watcher_, &ServerWatcher::Polled, this, &WatchedServers::OnWatchedPolled);
    // A command sent to many counts against each server's limit as the window's own requests do.
    connect(fleet_, &FleetCommand::Asked, watcher_, &ServerWatcher::AskedElsewhere);
    connect(fleet_, &FleetCommand::Asked, this, &WatchedServers::SentToServer);
    connect(recorder_, &HistoryRecorder::Stopped, this,
            [this](const QString& why) { emit Reported(why.toUtf8()); });
}

WatchedServers::~WatchedServers() = default;

void WatchedServers::Start(const WatchSettings& settings, const QIcon& icon) {
    list_ = WatchList(settings.servers);
    alerts_ = settings.alerts;
    watcher_->SetInterval(settings.interval);
    historyRoundDays_ = settings.historyRoundDays;
    recorder_->KeepRoundsFor(std::int64_t(historyRoundDays_) * kestrun::core::kDay);
    Apply();
    // The tray and the bus need not cost the window's first frame; the first round, which raises
    // no alert, comes later still.
    fw::AfterFirstFrame(*window_, this, [this, icon] { StartDesktop(icon); });
}

void WatchedServers::StartDesktop(const QIcon& icon) {
    // The desktop hears of alerts, and its tray shows the counts; without either, nothing lacks.
    notifier_ = new DesktopNotifier(this);
    tray_ = new TrayIcon(icon, this);
    connect(tray_, &TrayIcon::Open, this, [this] {
        TrayIcon::ShowAndRaise(window_);
        emit ServersWanted();
    });
    connect(tray_, &TrayIcon::Quit, window_, &QWidget::close);
    connect(notifier_, &DesktopNotifier::OpenRequested, this,
            &WatchedServers::OnNotificationClicked);
    tray_->SetCounts(model_.UpCount(), model_.DownCount());
}

WatchSettings WatchedServers::Settings() const {
    return {list_.Servers(), alerts_, watcher_->Interval(), historyRoundDays_};
}

int WatchedServers::Interval() const {
    return watcher_->Interval();
}

QByteArray WatchedServers::StoredPassword(const QByteArray& entry) const {
    const qsizetype at = list_.IndexOf(entry);
    return at < 0 ? QByteArray() : list_.Servers()[at].password;
}

void WatchedServers::Apply() {
    model_.SetServers(list_.Servers());
    QList<QByteArray> entries;
    for (const WatchedServer& server : list_.Servers())
        entries.append(server.entry);
    watcher_->SetServers(entries);
    emit GroupsChanged(list_.Groups());
    ShowSummary();
    emit Changed();
}

void WatchedServers::ShowSummary() {
    const int up = model_.UpCount();
    const int down = model_.DownCount();
    if (tray_ != nullptr)
        tray_->SetCounts(up, down);
    const QString line =
        list_.Servers().isEmpty() ? QString() : QStringLiteral("%1 up, %2 down").arg(up).arg(down);
    emit SummaryChanged(line, up, down);
}

bool WatchedServers::Watch(const QByteArray& entry, const QByteArray& password) {
    if (list_.Contains(entry))
        return false;
    WatchedServer server;
    server.entry = entry;
    server.password = password;
    list_.Add(server);
    Apply();
    return true;
}

void WatchedServers::Remove(const QByteArray& entry) {
    // What goes cannot come back with its name and group: the user says so first, seeing which.
    const int row = model_.RowOf(entry);
    if (row < 0)
        return;
    const QString address = model_.index(row, WatchedServersModel::AddressColumn).data().toString();
    const QString name = model_.DisplayName(row);
    const QString which = name == address ? address : address + QStringLiteral(" (") + name + ')';
    if (!fw::Question(window_, QStringLiteral("Stop watching %1?").arg(which),
                      QStringLiteral("Kestrun: Remove"), QStringLiteral("Remove"),
                      QStringLiteral("Cancel")))
        return;
    if (list_.Remove(entry))
        Apply();
}

// Asks for one line of text in a dialog the tests can answer; nothing when it is cancelled.
std::optional<QString> WatchedServers::AskText(const QString& title, const QString& label,
                                               const QString& text, const QStringList& choices) {
    QInputDialog dialog(window_);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    if (!choices.isEmpty()) {
        dialog.setComboBoxItems(choices);
        dialog.setComboBoxEditable(true);
    }
    dialog.setTextValue(text);
    if (fw::RunModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue().trimmed();
}

void WatchedServers::Rename(const QByteArray& entry) {
    const int row = model_.RowOf(entry);
    if (row < 0)
        return;
    // The name the row shows, the user's or the server's own, to be edited rather than retyped.
    const QString shown = model_.index(row, WatchedServersModel::NameColumn).data().toString();
    std::optional<QString> name = AskText(
        QStringLiteral("Rename Server"),
        QStringLiteral("Name for %1 (empty: the server's own):").arg(fw::ToWidget(entry)), shown);
    // The server's own name taken as it was stays the server's: it follows the server's changes.
    if (name && model_.At(row).server.name.isEmpty() && *name == shown.trimmed())
        return;
    if (name && list_.Rename(entry, *name))
        Apply();
}

void WatchedServers::MoveToGroup(const QByteArray& entry) {
    const int row = model_.RowOf(entry);
    if (row < 0)
        return;
    const std::optional<QString> group =
        AskText(QStringLiteral("Move to Group"),
                QStringLiteral("Group for %1 (empty: none):").arg(fw::ToWidget(entry)),
                model_.At(row).server.group, list_.Groups());
    if (group && list_.MoveToGroup(entry, *group))
        Apply();
}

void WatchedServers::ImportHistory(const QList<QByteArray>& historyEntries) {
    const int added = list_.ImportHistory(historyEntries);
    Apply();
    emit Reported(QByteArray::number(added) + (added == 1 ? " server" : " servers") +
                  " of the history added to the watched servers.");
}

void WatchedServers::ChooseImportFile() {
    const QString path =
        QFileDialog::getOpenFileName(window_, QStringLiteral("Import Servers"), QString(),
                                     QStringLiteral("Server lists (*.txt *.lst);;All files (*)"));
    if (!path.isEmpty())
        ImportFile(path);
}

void WatchedServers::ImportFile(const QString& path) {
    const WatchList::ImportReport report = list_.ImportFile(path);
    Apply();
    QByteArray said = QByteArray::number(report.added) + " added, " +
                      QByteArray::number(report.alreadyWatched) + " already watched";
    if (!report.errors.isEmpty())
        said += "; " + fw::FromWidget(report.errors.join(QStringLiteral("; ")));
    emit Reported(said + '.');
}

void WatchedServers::SetInterval(int seconds) {
    watcher_->SetInterval(seconds);
    emit Changed();
}

void WatchedServers::SetAlertSwitches(const core::AlertSwitches& switches) {
    alerts_ = switches;
    emit Changed();
}

void WatchedServers::AskedElsewhere(const ServerIdentity& asked) {
    watcher_->AskedElsewhere(asked);
    // The window may not know the game yet; the watched server's own says whose limit counts.
    bool watched = false;
    for (const WatchedServer& server : list_.Servers()) {
        const core::ServerAddressResult parsed = core::parseServerAddress(fw::View(server.entry));
        if (parsed.ok && parsed.server.sameEndpoint(asked)) {
            fleet_->AskedElsewhere(parsed.server);
            watched = true;
        }
    }
    if (!watched)
        fleet_->AskedElsewhere(asked);
}

void WatchedServers::SetPasswordSource(std::function<QByteArray(const QByteArray&)> passwordOf) {
    passwordOf_ = std::move(passwordOf);
}

void WatchedServers::SendToMany(const QList<QByteArray>& entries, Sending what,
                                const QString& towards) {
    QList<FleetTarget> targets;
    QList<SendSummary::Server> shown;
    int withoutPassword = 0;
    for (const QByteArray& entry : entries) {
        const int row = model_.RowOf(entry);
        const core::ServerAddressResult parsed = core::parseServerAddress(fw::View(entry));
        if (row < 0 || !parsed.ok)
            continue;
        FleetTarget target{entry, parsed.server, {}, {}};
        // A server watched before its game was known plays the game its answers showed.
        const WatchedServersModel::Row& watched = model_.At(row);
        if (target.server.type == core::GameType::Unknown && watched.lastAnswer)
            target.server.type = watched.lastAnswer->summary.type;
        target.password = passwordOf_ ? passwordOf_(entry) : StoredPassword(entry);
        withoutPassword += target.password.isEmpty() ? 1 : 0;
        targets.append(target);
        const QString address =
            model_.index(row, WatchedServersModel::AddressColumn).data().toString();
        const QString name = model_.DisplayName(row);
        shown.append(
            {entry, name == address ? address : name + QStringLiteral(" (") + address + ')'});
    }
    if (targets.isEmpty())
        return;

    SendDialog dialog(what == Sending::Say ? SendDialog::Kind::Say : SendDialog::Kind::Command,
                      towards, withoutPassword, window_);
    if (fw::RunModal(dialog) != QDialog::Accepted)
        return;
    const QByteArray text = dialog.Text();
    const QByteArray password = dialog.Password();
    QByteArray shownCommand = text;
    for (FleetTarget& target : targets) {
        if (target.password.isEmpty())
            target.password = password;
        target.command = text;
        if (what != Sending::Say || target.server.type == core::GameType::Unknown)
            continue;
        const core::AdminCommand say = core::sayCommand(fw::View(text), target.server.type);
        if (!say) {
            fw::MessageBox(window_, QString::fromStdString(say.refusal),
                           QStringLiteral("Kestrun: Say"), fw::MessageIcon::Warning);
            return;
        }
        target.command = fw::Bytes(say.command);
        shownCommand = target.command;
    }
    if (what == Sending::Say && shownCommand == text)
        shownCommand = "say " + text; // only servers of games not known yet: none will get it

    QStringList names;
    for (const SendSummary::Server& server : shown)
        names << server.shown;
    const qsizetype count = targets.size();
    const QString question =
        QStringLiteral("Send “%1” to %2?")
            .arg(fw::ToWidget(shownCommand),
                 count == 1 ? QStringLiteral("1 server") : QStringLiteral("%1 servers").arg(count));
    if (!fw::Question(window_, question, QStringLiteral("Kestrun: Send to Servers"),
                      QStringLiteral("Send"), QStringLiteral("Cancel"),
                      names.join(QLatin1Char('\n'))))
        return;

    const int send = fleet_->Send(targets);
    auto* summary = new SendSummary(send, shownCommand, shown, window_);
    connect(fleet_, &FleetCommand::Outcome, summary,
            [summary](int from, const FleetOutcome& outcome) {
                if (from == summary->Send())
                    summary->Show(outcome);
            });
    connect(fleet_, &FleetCommand::Finished, summary, [summary](int from) {
        if (from == summary->Send())
            summary->Finish();
    });
    summary->show();
}

void WatchedServers::AskSoon(const QByteArray& entry) {
    watcher_->AskSoon(entry);
}

void WatchedServers::OnWatchedPolled(const WatchedStatus& status) {
    recorder_->Record(status);
    const std::vector<core::Alert> alerts = model_.Update(status, alerts_);
    const int row = model_.RowOf(status.entry);
    if (row >= 0) {
        const WatchedServersModel::Row& watched = model_.At(row);
        for (core::Alert alert : alerts) {
            DesktopNotifier::ServerAlert said;
            said.kind = alert;
            said.server = model_.DisplayName(row);
            said.address = model_.index(row, WatchedServersModel::AddressColumn).data().toString();
            said.lastSeen = watched.silentSince;
            said.refused = status.state == kestrun::StatusSweep::refused;
            said.players = core::humansOf(status.summary);
            said.maxPlayers = status.summary.maxPlayers;
            said.bots = status.summary.bots.value_or(0);
            if (notifier_ != nullptr)
                notifier_->Notify(said);
            emit Alerted(alert, DesktopNotifier::Summary(said), DesktopNotifier::Body(said));
        }
    }
    ShowSummary();
}

// The window comes up either way; a server no longer watched leaves the Servers tab.
void WatchedServers::OnNotificationClicked(const QString& address) {
    TrayIcon::ShowAndRaise(window_);
    for (int row = 0; row < model_.rowCount(); ++row) {
        if (model_.index(row, WatchedServersModel::AddressColumn).data() == address) {
            emit OpenRequested(model_.At(row).server.entry);
            return;
        }
    }
    emit ServersWanted();
}
