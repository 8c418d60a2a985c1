// The status view: players and keys of the server, the players label, and the players' sort.
#include "CRemoteDlg.h"

#include <cstdlib>

#include <QTime>

#include "framework/ReportList.h"
#include "framework/Text.h"
#include "framework/WaitCursor.h"
#include "framework/Worker.h"
#include "kestrun/core/ColourCodes.h"
#include "kestrun/core/PlayerNames.h"
#include "resource.h"

namespace {

namespace core = kestrun::core;
using kestrun::core::GameType;

int CompareNumbers(const QByteArray& left, const QByteArray& right) {
    long a = std::strtol(left.constData(), nullptr, 10);
    long b = std::strtol(right.constData(), nullptr, 10);
    return (a > b) - (a < b);
}

} // namespace

fw::Task<int> CRemoteDlg::OnGetPublicStats() {
    fw::WaitCursor wait;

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
        ReportError("Server did not respond.");
        co_return -1;
    }

    // Every player line and every pair of the reply, whole; the handle's tables stay as the library
    // filled them. A copy (a cheap one), since the listing below waits for the network.
    const ServerSession::Status status = m_session.LastStatus();
    // Names and values keep their colour codes; the lists draw them, read as this server writes
    // them (its reply tells DarkPlaces from ioquake3).
    m_playerList->SetColourDialect(m_session.Colours());
    m_keyList->SetColourDialect(m_playerList->GetColourDialect());
    m_keyList->SetQuakeWorldCharacters(m_session.Type() == GameType::QuakeWorld);
    m_playerList->DeleteAllItems();
    int players = 0;
    for (const ServerSession::Player& player : status.players) {
        QByteArray name = player.name;
        if (!name.isEmpty()) {
            CleanPlayerName(name.data());
            name.truncate(qstrlen(name.constData())); // shorter now, and never past a zero byte
        }
        int row = m_playerList->InsertItem(players, name);
        m_playerList->SetItemText(row, 1, QByteArray::number(player.score));
        m_playerList->SetItemText(row, 2, QByteArray::number(player.ping));
        m_playerList->SetItemData(row, players);
        m_playerList->SetItemTag(row, player.record); // the kick's target, wherever a sort puts it
        ++players;
    }

    if (m_sortPoints != 0)
        m_playerList->SortItems([this](long a, long b) { return CompareByPoints(a, b); });
    else if (m_sortPing != 0)
        m_playerList->SortItems([this](long a, long b) { return CompareByPing(a, b); });
    else if (m_sortName != 0)
        m_playerList->SortItems([this](long a, long b) { return CompareByName(a, b); });

    // The box is read whether or not it is enabled; QuakeWorld has no listing to show.
    bool variablesShown = false;
    if (IsDlgButtonChecked(IDC_ALWAYS_CVARS) && m_session.Type() != GameType::QuakeWorld) {
        int listed = co_await OnGetConsoleVars(true);
        variablesShown = listed == 0;
    }
    if (!variablesShown) {
        int top = m_keyList->GetTopIndex();
        m_keyList->DeleteAllItems();
        for (const ServerSession::Key& key : status.keys) {
            int row = m_keyList->InsertItem(m_keyList->GetItemCount(), key.key);
            m_keyList->SetItemText(row, 1, key.value);
        }
        m_keyList->ScrollRows(top); // the rows the operator had scrolled to stay in view
    }

    // The limit comes from this reply, also when console variables are shown in place of its keys.
    m_maxClients = m_session.PlayerLimit();
    m_strPlayersLabel = "Players (" + QByteArray::number(players) + "/" + m_maxClients + ") Infos:";
    SetDlgItemText(IDC_PLAYERS_LABEL, m_strPlayersLabel);

    RememberServer();
    SetStatus("Ready.");
    SetDlgItemText(IDC_LAST_REFRESH,
                   "Last refresh: " +
                       QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toLatin1());
    co_return 0;
}

char* CRemoteDlg::CleanPlayerName(char* name) {
    return kestrun::core::cleanPlayerName(name, m_session.Type());
}

void CRemoteDlg::OnColumnClickPlayers(int column) {
    for (int i = 0; i < m_playerList->GetItemCount(); ++i)
        m_playerList->SetItemData(i, i);

    // The first click on "Points" shows the highest first; on "Name" and "Ping", A to Z and the
    // lowest first. A new column starts afresh, since the others go back to 0.
    switch (column) {
    case 0:
        m_sortName = m_sortName > 0 ? -1 : 1;
        m_sortPoints = m_sortPing = 0;
        m_playerList->SortItems([this](long a, long b) { return CompareByName(a, b); });
        break;
    case 1:
        m_sortPoints = m_sortPoints < 0 ? 1 : -1;
        m_sortName = m_sortPing = 0;
        m_playerList->SortItems([this](long a, long b) { return CompareByPoints(a, b); });
        break;
    case 2:
        m_sortPing = m_sortPing > 0 ? -1 : 1;
        m_sortName = m_sortPoints = 0;
        m_playerList->SortItems([this](long a, long b) { return CompareByPing(a, b); });
        break;
    default:
        break;
    }
    ShowSortArrow();
}

void CRemoteDlg::ShowSortArrow() {
    if (m_sortPoints != 0)
        m_playerList->SetSortArrow(1, m_sortPoints);
    else if (m_sortPing != 0)
        m_playerList->SetSortArrow(2, m_sortPing);
    else
        m_playerList->SetSortArrow(0, m_sortName);
}

// Names sort as they read, "^1Zed" among the Z's.
int CRemoteDlg::CompareByName(long first, long second) {
    auto plain = [this](long data) {
        return fw::Bytes(core::withoutColourCodes(fw::View(m_playerList->ItemTextByData(data, 0)),
                                                  m_playerList->GetColourDialect()));
    };
    return fw::CompareNoCase(plain(first), plain(second)) * m_sortName;
}

int CRemoteDlg::CompareByPoints(long first, long second) {
    return CompareNumbers(m_playerList->ItemTextByData(first, 1),
                          m_playerList->ItemTextByData(second, 1)) *
           m_sortPoints;
}

int CRemoteDlg::CompareByPing(long first, long second) {
    return CompareNumbers(m_playerList->ItemTextByData(first, 2),
                          m_playerList->ItemTextByData(second, 2)) *
           m_sortPing;
}
