// SPDX-License-Identifier: GPL-3.0-or-later
// The Servers tab: the watched servers, their rounds, their alerts, and the list's editing.
#include "CRemoteDlg.h"

#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "CRemoteApp.h"
#include "DesktopNotifier.h"
#include "TrayIcon.h"
#include "framework/MessageBox.h"
#include "framework/ModalDialog.h"
#include "framework/Text.h"
#include "kestrun/core/HostPort.h"
#include "kestrun/core/ServerEntry.h"
#include "models/ListRoles.h"
#include "views/ServersPanel.h"

namespace core = kestrun::core;

void CRemoteDlg::ConnectServersTab() {
    ServersPanel* panel = m_ui.serversPanel;
    panel->SetModel(&m_watchedModel);
    connect(m_ui.watchServer, &QPushButton::clicked, this, &CRemoteDlg::OnWatchServer);
    connect(m_ui.watchAction, &QAction::triggered, this, &CRemoteDlg::OnWatchServer);
    connect(m_ui.showServerAction, &QAction::triggered, this,
            [this] { m_ui.mainTabs->setCurrentIndex(0); });
    connect(m_ui.showServersAction, &QAction::triggered, this,
            [this] { m_ui.mainTabs->setCurrentWidget(m_ui.serversPanel); });
    connect(panel, &ServersPanel::OpenRequested, this, &CRemoteDlg::OnOpenWatched);
    connect(panel, &ServersPanel::RemoveRequested, this, &CRemoteDlg::OnRemoveWatched);
    connect(panel, &ServersPanel::RenameRequested, this, &CRemoteDlg::OnRenameWatched);
    connect(panel, &ServersPanel::GroupRequested, this, &CRemoteDlg::OnGroupWatched);
    connect(panel, &ServersPanel::ImportHistoryRequested, this, &CRemoteDlg::OnImportHistory);
    connect(panel, &ServersPanel::ImportFileRequested, this, &CRemoteDlg::OnImportFile);
    connect(panel, &ServersPanel::IntervalChanged, this, [this](int seconds) {
        m_watcher.SetInterval(seconds);
        SaveSoon();
    });
    connect(panel, &ServersPanel::AlertSwitchesChanged, this, [this] {
        m_alertSwitches = m_ui.serversPanel->Alerts();
        SaveSoon();
    });
    connect(&m_watcher, &ServerWatcher::Polled, this, &CRemoteDlg::OnWatchedPolled);

    // The desktop hears of alerts, and its tray shows the counts; without either, nothing lacks.
    m_notifier = new DesktopNotifier(this);
    m_tray = new TrayIcon(m_hIcon, this);
    connect(m_tray, &TrayIcon::Open, this, [this] {
        TrayIcon::ShowAndRaise(this);
        m_ui.mainTabs->setCurrentWidget(m_ui.serversPanel);
    });
    connect(m_tray, &TrayIcon::Quit, this, &QWidget::close);
    // A click on a notification opens its server in the main view, asked at once; one no longer
    // watched leaves the Servers tab.
    connect(m_notifier, &DesktopNotifier::OpenRequested, this, [this](const QString& address) {
        TrayIcon::ShowAndRaise(this);
        for (int row = 0; row < m_watchedModel.rowCount(); ++row) {
            if (m_watchedModel.index(row, WatchedServersModel::AddressColumn).data() == address) {
                OnOpenWatched(m_watchedModel.At(row).server.entry);
                return;
            }
        }
        m_ui.mainTabs->setCurrentWidget(m_ui.serversPanel);
    });
}

void CRemoteDlg::ApplyWatchList() {
    m_watchedModel.SetServers(m_watchList.Servers());
    QList<QByteArray> entries;
    for (const WatchedServer& server : m_watchList.Servers())
        entries.append(server.entry);
    m_watcher.SetServers(entries);
    m_ui.serversPanel->SetGroups(m_watchList.Groups());
    ShowWatchSummary();
    SaveSoon(); // every edit of the list, its names and groups comes through here
}

void CRemoteDlg::ShowWatchSummary() {
    const QString summary = QStringLiteral("%1 up, %2 down")
                                .arg(m_watchedModel.UpCount())
                                .arg(m_watchedModel.DownCount());
    m_ui.serversPanel->ShowSummary(m_watchList.Servers().isEmpty() ? QString() : summary);
    if (m_tray != nullptr)
        m_tray->SetCounts(m_watchedModel.UpCount(), m_watchedModel.DownCount());
    emit WatchSummaryChanged(summary, m_watchedModel.UpCount(), m_watchedModel.DownCount());
}

// The stored form of the server the controls name, as the history keeps it: "address:port:type",
// "??" for a game still to be detected.
QByteArray CRemoteDlg::NamedStoredForm() const {
    const ServerIdentity named = NamedServer();
    if (named.isEmpty())
        return {};
    return fw::Bytes(named.storedForm());
}

void CRemoteDlg::ShowWatchStatus(const QByteArray& text) {
    SetStatus(text);
    m_watchStatus = text;
    m_watchStatusServer = NamedServer();
}

void CRemoteDlg::OnWatchServer() {
    const QByteArray entry = NamedStoredForm();
    if (entry.isEmpty()) {
        SetStatus("Name a server first: its address and port.");
        return;
    }
    if (m_watchList.Contains(entry)) {
        ShowWatchStatus("Already watched: " + entry);
        return;
    }
    WatchedServer server;
    server.entry = entry;
    if (m_passwordServer.sameServer(NamedServer()))
        server.password = fw::FromWidget(m_ui.rconPassword->text());
    m_watchList.Add(server);
    ApplyWatchList();
    ShowWatchStatus("Watching " + entry + '.');
}

// The password to open a watched server with: the history's, which is the newest, else the one
// the secret store held for it.
QByteArray CRemoteDlg::WatchedPassword(const QByteArray& entry) const {
    for (const QByteArray& remembered : m_session.servers.Entries()) {
        if (core::storedForm(fw::View(remembered)) == fw::View(entry))
            return fw::Bytes(core::entryPassword(fw::View(remembered)));
    }
    const qsizetype at = m_watchList.IndexOf(entry);
    return at < 0 ? QByteArray() : m_watchList.Servers()[at].password;
}

void CRemoteDlg::OnOpenWatched(const QByteArray& entry) {
    if (entry.isEmpty())
        return;
    const QByteArray password = WatchedPassword(entry);
    SetPassword({}, {});
    LoadServerEntry(password.isEmpty() ? entry : entry + ':' + password);
    m_strAddress = fw::FromWidget(m_addressBox->currentText());
    m_ui.mainTabs->setCurrentIndex(0);
    SetDefaultButton(m_ui.getStats);
    // Its back-off ends; the window's own query comes first, the watcher's after the spacing.
    m_watcher.AskSoon(entry);
    if (!Busy())
        static_cast<void>(OnGetPublicStats());
}

void CRemoteDlg::OnRemoveWatched(const QByteArray& entry) {
    // What goes cannot come back with its name and group: the user says so first, seeing which.
    const int row = m_watchedModel.RowOf(entry);
    if (row < 0)
        return;
    const QString address =
        m_watchedModel.index(row, WatchedServersModel::AddressColumn).data().toString();
    const QString name = m_watchedModel.DisplayName(row);
    const QString which = name == address ? address : address + QStringLiteral(" (") + name + ')';
    if (!fw::Question(this, QStringLiteral("Stop watching %1?").arg(which),
                      QStringLiteral("Kestrun: Remove"), QStringLiteral("Remove"),
                      QStringLiteral("Cancel")))
        return;
    if (m_watchList.Remove(entry))
        ApplyWatchList();
}

// Asks for one line of text in a dialog the tests can answer; nothing when it is cancelled.
std::optional<QString> CRemoteDlg::AskText(const QString& title, const QString& label,
                                           const QString& text, const QStringList& choices) {
    QInputDialog dialog(this);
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

void CRemoteDlg::OnRenameWatched(const QByteArray& entry) {
    const int row = m_watchedModel.RowOf(entry);
    if (row < 0)
        return;
    // The name the row shows, the user's or the server's own, to be edited rather than retyped.
    const QString shown =
        m_watchedModel.index(row, WatchedServersModel::NameColumn).data().toString();
    std::optional<QString> name = AskText(
        QStringLiteral("Rename Server"),
        QStringLiteral("Name for %1 (empty: the server's own):").arg(fw::ToWidget(entry)), shown);
    // The server's own name taken as it was stays the server's: it follows the server's changes.
    if (name && m_watchedModel.At(row).server.name.isEmpty() && *name == shown.trimmed())
        return;
    if (name && m_watchList.Rename(entry, *name))
        ApplyWatchList();
}

void CRemoteDlg::OnGroupWatched(const QByteArray& entry) {
    const int row = m_watchedModel.RowOf(entry);
    if (row < 0)
        return;
    const std::optional<QString> group =
        AskText(QStringLiteral("Move to Group"),
                QStringLiteral("Group for %1 (empty: none):").arg(fw::ToWidget(entry)),
                m_watchedModel.At(row).server.group, m_watchList.Groups());
    if (group && m_watchList.MoveToGroup(entry, *group))
        ApplyWatchList();
}

void CRemoteDlg::OnImportHistory() {
    const int added = m_watchList.ImportHistory(m_session.servers.Entries());
    ApplyWatchList();
    SetStatus(QByteArray::number(added) + (added == 1 ? " server" : " servers") +
              " of the history added to the watched servers.");
}

void CRemoteDlg::OnImportFile() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Import Servers"), QString(),
                                     QStringLiteral("Server lists (*.txt *.lst);;All files (*)"));
    if (path.isEmpty())
        return;
    ImportWatchFile(path);
}

void CRemoteDlg::ImportWatchFile(const QString& path) {
    const WatchList::ImportReport report = m_watchList.ImportFile(path);
    ApplyWatchList();
    QByteArray said = QByteArray::number(report.added) + " added, " +
                      QByteArray::number(report.alreadyWatched) + " already watched";
    if (!report.errors.isEmpty())
        said += "; " + fw::FromWidget(report.errors.join(QStringLiteral("; ")));
    SetStatus(said + '.');
}

void CRemoteDlg::OnWatchedPolled(const WatchedStatus& status) {
    const std::vector<core::Alert> alerts = m_watchedModel.Update(status, m_alertSwitches);
    const int row = m_watchedModel.RowOf(status.entry);
    if (row >= 0) {
        const WatchedServersModel::Row& watched = m_watchedModel.At(row);
        for (core::Alert alert : alerts) {
            DesktopNotifier::ServerAlert said;
            said.kind = alert;
            said.server = m_watchedModel.DisplayName(row);
            said.address =
                m_watchedModel.index(row, WatchedServersModel::AddressColumn).data().toString();
            said.lastSeen = watched.silentSince;
            said.refused = status.state == kestrun::StatusSweep::refused;
            said.players = status.summary.players;
            said.maxPlayers = status.summary.maxPlayers;
            m_notifier->Notify(said);
            emit WatchAlert(alert, DesktopNotifier::Summary(said), DesktopNotifier::Body(said));
        }
    }
    ShowWatchSummary();
}
