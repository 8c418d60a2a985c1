// SPDX-License-Identifier: GPL-3.0-or-later
// The Servers tab: its controls attached to the watched servers (watch/WatchedServers), and what
// of the main view it uses: the server the controls name, and opening a watched one.
#include "CRemoteDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "base/Text.h"
#include "binding/ServerBinding.h"
#include "graphs/HistoryGraph.h"
#include "graphs/HistoryGraphWindow.h"
#include "kestrun/core/HostPort.h"
#include "kestrun/core/ServerEntry.h"
#include "session/ServerWatcher.h"
#include "views/ServersPanel.h"
#include "watch/WatchedServers.h"

namespace core = kestrun::core;

void CRemoteDlg::ConnectServersTab() {
    ServersPanel* panel = m_ui.serversPanel;
    panel->SetModel(m_watched->Model(), m_watched->Filter());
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
    connect(panel, &ServersPanel::IntervalChanged, m_watched, &WatchedServers::SetInterval);
    connect(m_watched, &WatchedServers::SentToServer, this,
            [this](const core::ServerAddress& server) { m_session.SentElsewhere(server); });
    m_watched->SetPasswordSource(
        [this](const QByteArray& entry) { return WatchedPassword(entry); });
    connect(panel, &ServersPanel::SendRequested, m_watched,
            [this](const QList<QByteArray>& entries, bool say, const QString& towards) {
                m_watched->SendToMany(
                    entries, say ? WatchedServers::Sending::Say : WatchedServers::Sending::Command,
                    towards);
            });
    connect(panel, &ServersPanel::AlertSwitchesChanged, m_watched,
            [this] { m_watched->SetAlertSwitches(m_ui.serversPanel->Alerts()); });

    connect(m_watched, &WatchedServers::Changed, this, &CRemoteDlg::SaveSoon);
    connect(m_watched, &WatchedServers::GroupsChanged, panel, &ServersPanel::SetGroups);
    connect(m_watched, &WatchedServers::SummaryChanged, panel,
            [panel](const QString& line) { panel->ShowSummary(line); });
    connect(m_watched, &WatchedServers::Reported, this, &CRemoteDlg::SetStatus);
    // A click on a notification opens its server in the main view, asked at once.
    connect(m_watched, &WatchedServers::OpenRequested, this, &CRemoteDlg::OnOpenWatched);
    connect(m_watched, &WatchedServers::ServersWanted, this,
            [this] { m_ui.mainTabs->setCurrentWidget(m_ui.serversPanel); });

    // The graph follows the current row, and each round of its server.
    auto* graph = new HistoryGraph(m_watched->Reader(), panel);
    panel->SetBelowList(graph);
    connect(panel, &ServersPanel::CurrentEntryChanged, graph, &HistoryGraph::SetServer);
    connect(m_watched->Watcher(), &ServerWatcher::Polled, graph,
            [graph](const WatchedStatus& status) { graph->RoundOf(status.entry); });
    connect(m_ui.historyGraphAction, &QAction::triggered, this, [this] {
        const QByteArray entry = NamedStoredForm();
        if (entry.isEmpty())
            ReportError("No server address!");
        else
            HistoryGraphWindow::ShowFor(this, m_watched->Reader(), entry);
    });
}

// The stored form of the server the controls name, as the history keeps it: "address:port:type",
// "??" for a game still to be detected.
QByteArray CRemoteDlg::NamedStoredForm() const {
    const ServerIdentity named = m_binding->Named();
    if (named.isEmpty())
        return {};
    return fw::Bytes(named.storedForm());
}

void CRemoteDlg::ShowWatchStatus(const QByteArray& text) {
    SetStatus(text);
    m_watchStatus = text;
    m_watchStatusServer = m_binding->Named();
}

void CRemoteDlg::OnWatchServer() {
    const QByteArray entry = NamedStoredForm();
    if (entry.isEmpty()) {
        SetStatus("Name a server first: its address and port.");
        return;
    }
    const bool ownPassword = m_binding->OwnsPassword();
    if (!m_watched->Watch(entry,
                          ownPassword ? fw::FromWidget(m_ui.rconPassword->text()) : QByteArray())) {
        ShowWatchStatus("Already watched: " + entry);
        return;
    }
    ShowWatchStatus("Watching " + entry + '.');
}

// The password to open a watched server with: the history's, which is the newest, else the one
// the secret store held for it.
QByteArray CRemoteDlg::WatchedPassword(const QByteArray& entry) const {
    for (const QByteArray& remembered : m_session.servers.Entries()) {
        if (core::storedForm(fw::View(remembered)) == fw::View(entry))
            return fw::Bytes(core::entryPassword(fw::View(remembered)));
    }
    return m_watched->StoredPassword(entry);
}

void CRemoteDlg::OnOpenWatched(const QByteArray& entry) {
    if (entry.isEmpty())
        return;
    const QByteArray password = WatchedPassword(entry);
    m_binding->SetPassword({}, {});
    LoadServerEntry(password.isEmpty() ? entry : entry + ':' + password);
    m_strAddress = fw::FromWidget(m_addressBox->currentText());
    m_ui.mainTabs->setCurrentIndex(0);
    SetDefaultButton(m_ui.getStats);
    // Its back-off ends; the window's own query comes first, the watcher's after the spacing.
    m_watched->AskSoon(entry);
    if (!Busy())
        static_cast<void>(OnGetPublicStats());
}

void CRemoteDlg::OnRemoveWatched(const QByteArray& entry) {
    m_watched->Remove(entry);
}

void CRemoteDlg::OnRenameWatched(const QByteArray& entry) {
    m_watched->Rename(entry);
}

void CRemoteDlg::OnGroupWatched(const QByteArray& entry) {
    m_watched->MoveToGroup(entry);
}

void CRemoteDlg::OnImportHistory() {
    m_watched->ImportHistory(m_session.servers.Entries());
}

void CRemoteDlg::OnImportFile() {
    m_watched->ChooseImportFile();
}
