// SPDX-License-Identifier: GPL-3.0-or-later
// The status view: players and keys of the server, the players label, and the players' sort.
#include "CRemoteDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QTime>

#include "base/Text.h"
#include "base/Worker.h"
#include "binding/ServerBinding.h"
#include "framework/AnnouncedLabel.h"
#include "kestrun/core/ColourCodes.h"
#include "kestrun/core/PlayerNames.h"
#include "views/ReportView.h"

namespace {

namespace core = kestrun::core;
using kestrun::core::GameType;

} // namespace

fw::Task<int> CRemoteDlg::OnGetPublicStats() {
    Exchange exchange(*this);

    bool ready = co_await SetupServer();
    if (!ready) {
        KillTimer(AUTO_UPDATE_TIMER);
        co_return -1;
    }
    SetStatus("Getting server infos...");

    // One reply fills both tables: the players now, the keys further down.
    bool answered = co_await m_session.QueryStatus();
    if (!answered) {
        KillTimer(AUTO_UPDATE_TIMER);
        ReportError("Server did not respond.", m_session.WhyNoReply());
        co_return -1;
    }
    const ServerIdentity server = m_binding->Applied();

    // Every player line and every pair of the reply, whole; the handle's tables stay as the library
    // filled them. A copy (a cheap one), since the listing below waits for the network.
    const ServerSession::Status status = m_session.LastStatus();
    // Names and values keep their colour codes; the lists draw them, read as this server writes
    // them (its reply tells DarkPlaces from ioquake3).
    const core::ColourDialect colours = m_session.Colours();
    // The user may have named another server while the reply was on its way: it is not shown
    // under that one's name.
    bool shown = m_binding->StillNamed(server);
    if (shown) {
        QList<PlayerListModel::Row> rows;
        rows.reserve(status.players.size());
        for (const ServerSession::Player& player : status.players) {
            PlayerListModel::Row row{player, player.name, {}};
            if (!row.name.isEmpty()) {
                CleanPlayerName(row.name.data());
                row.name.truncate(qstrlen(row.name.constData())); // never past a zero byte
            }
            row.plainName = fw::Bytes(core::withoutColourCodes(fw::View(row.name), colours));
            rows << row;
        }
        m_status.ShowPlayers(server, colours, std::move(rows)); // kept in the active order
    }

    // The box is read whether or not it is enabled; QuakeWorld has no listing to show.
    bool variablesShown = false;
    const bool listVariables =
        m_ui.alwaysCvars->isChecked() ||
        (m_relistVariables && m_status.Keys().Shows() == KeyListModel::Content::ConsoleVariables);
    if (shown && listVariables && core::hasConsoleVariables(m_session.Type())) {
        int listed = co_await OnGetConsoleVars(true);
        variablesShown = listed == 0;
        shown = m_binding->StillNamed(server); // the listing waited for the network too
    }
    if (shown && !variablesShown) {
        QList<KeyListModel::Pair> keys;
        keys.reserve(status.keys.size());
        for (const ServerSession::Key& key : status.keys)
            keys << KeyListModel::Pair{key.key, key.value};
        m_status.ShowKeys(server, colours, std::move(keys));
    }

    // The limit comes from this reply, also when console variables are shown in place of its keys.
    if (shown) {
        m_status.ShowPlayerCount(status.players.size(), m_session.PlayerLimit());
        m_ui.playersLabel->setText(m_status.PlayersLabel());
    }

    RememberServer();
    SetStatus("Ready.");
    fw::SetAnnouncedText(m_ui.lastRefresh,
                         QStringLiteral("Last refresh: ") +
                             QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    co_return 0;
}

char* CRemoteDlg::CleanPlayerName(char* name) {
    return kestrun::core::cleanPlayerName(name, m_session.Type());
}

void CRemoteDlg::OnColumnClickPlayers(int column) {
    m_status.SortBy(column);
    ShowSortArrow();
}

void CRemoteDlg::ShowSortArrow() {
    m_playerList->SetSortArrow(m_status.SortColumn(), m_status.SortDirection());
}

int CRemoteDlg::CompareByName(int first, int second) const {
    return m_status.CompareByName(first, second);
}

int CRemoteDlg::CompareByPoints(int first, int second) const {
    return m_status.CompareByPoints(first, second);
}

int CRemoteDlg::CompareByPing(int first, int second) const {
    return m_status.CompareByPing(first, second);
}

// The key list's heading says what the list shows, keys or console variables, and how many of them
// the filter lets through.
void CRemoteDlg::ShowKeyListHeading() {
    const int all = m_status.Keys().Count();
    const int shown =
        m_status.KeyFilter().rowCount() - (m_status.Keys().rowCount() - all); // less a notice
    const QLocale locale;
    const QString count =
        shown == all ? locale.toString(all)
                     : locale.toString(shown) + QStringLiteral(" of ") + locale.toString(all);
    switch (m_status.Keys().Shows()) {
    case KeyListModel::Content::Nothing:
        m_ui.serverInfosLabel->setText(QStringLiteral("Server Infos:"));
        break;
    case KeyListModel::Content::Keys:
        m_ui.serverInfosLabel->setText(QStringLiteral("Server Infos (%1):").arg(count));
        break;
    case KeyListModel::Content::ConsoleVariables:
        m_ui.serverInfosLabel->setText(QStringLiteral("Console Variables (%1):").arg(count));
        break;
    }
}
