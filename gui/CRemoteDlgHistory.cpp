// SPDX-License-Identifier: GPL-3.0-or-later
// The History menu: the players window (seen/PlayersDialog) over the history's reader, opened for
// every server or for one server's day, and forgetting, which the recorder does on its thread.
#include "CRemoteDlg.h"

#include <QDateTime>
#include <QTabWidget>

#include "base/Text.h"
#include "binding/ServerBinding.h"
#include "history/HistoryRecorder.h"
#include "kestrun/core/HistoryQueries.h"
#include "seen/ForgetQuestions.h"
#include "seen/HistoryTarget.h"
#include "seen/PlayersDialog.h"
#include "views/ServersPanel.h"
#include "watch/WatchedServers.h"

namespace core = kestrun::core;

void CRemoteDlg::ConnectHistory() {
    connect(m_ui.findPlayerAction, &QAction::triggered, this, &CRemoteDlg::OnFindPlayer);
    connect(m_ui.playedTodayAction, &QAction::triggered, this, &CRemoteDlg::OnPlayedToday);
    connect(m_ui.forgetServerAction, &QAction::triggered, this, &CRemoteDlg::OnForgetServer);
    connect(m_ui.forgetOlderAction, &QAction::triggered, this, &CRemoteDlg::OnForgetOlder);
    connect(m_watched->Recorder(), &HistoryRecorder::Forgot, this, [this](const QString& sentence) {
        SetStatus(fw::FromWidget(sentence));
        // What the players window shows may be gone now.
        if (m_players && m_players->isVisible())
            static_cast<void>(m_players->Search());
    });
}

QByteArray CRemoteDlg::HistoryServer() const {
    QList<QByteArray> watched;
    for (const WatchedServer& server : m_watched->List().Servers())
        watched.push_back(server.entry);
    return historyTarget(m_ui.mainTabs->currentWidget() == m_ui.serversPanel,
                         m_ui.serversPanel->CurrentEntry(), NamedStoredForm(), watched);
}

// The one players window, shown beside this one.
PlayersDialog* CRemoteDlg::ShownPlayers() {
    if (!m_players) {
        m_players = new PlayersDialog(*m_watched->Reader(), *m_watched->Model(), this);
        connect(m_players, &PlayersDialog::OpenRequested, this, &CRemoteDlg::OnOpenWatched);
    }
    m_players->show();
    m_players->raise();
    m_players->activateWindow();
    return m_players;
}

void CRemoteDlg::OnFindPlayer() {
    PlayersDialog* players = ShownPlayers();
    players->ShowEverywhere();
    static_cast<void>(players->Search());
}

void CRemoteDlg::OnPlayedToday() {
    const QByteArray server = HistoryServer();
    if (server.isEmpty()) {
        SetStatus("Choose a server first.");
        return;
    }
    PlayersDialog* players = ShownPlayers();
    players->ShowPlayedToday(server, historyServerName(*m_watched->Model(), server));
    static_cast<void>(players->Search());
}

void CRemoteDlg::OnForgetServer() {
    const QByteArray server = HistoryServer();
    if (server.isEmpty()) {
        SetStatus("Choose a server first.");
        return;
    }
    const QString name = historyServerName(*m_watched->Model(), server);
    if (!confirmForgetServer(this, name))
        return;
    m_watched->Recorder()->ForgetServer(server, name);
}

void CRemoteDlg::OnForgetOlder() {
    const std::optional<int> days = askDaysToKeep(this);
    if (!days)
        return;
    const std::int64_t before = QDateTime::currentSecsSinceEpoch() - *days * core::kDay;
    m_watched->Recorder()->ForgetOlderThan(
        before, *days == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(*days));
}
