// The status view: players and keys of the server, the players label, and the players' sort.
#include "CRemoteDlg.h"

#include <cstdlib>

#include "framework/ReportList.h"
#include "framework/Text.h"
#include "framework/WaitCursor.h"
#include "kestrun/core/ColourCodes.h"
#include "kestrun/core/PlayerNames.h"
#include "resource.h"

namespace {

namespace core = kestrun::core;

int CompareNumbers(const QByteArray& left, const QByteArray& right) {
    long a = std::strtol(left.constData(), nullptr, 10);
    long b = std::strtol(right.constData(), nullptr, 10);
    return (a > b) - (a < b);
}

} // namespace

int CRemoteDlg::OnGetPublicStats() {
    fw::WaitCursor wait;

    if (!SetupServer()) {
        KillTimer(AUTO_UPDATE_TIMER);
        return -1;
    }
    SetStatus("Getting server infos...");

    if (m_server.get_players() == -1) {
        KillTimer(AUTO_UPDATE_TIMER);
        ReportError("Server did not respond.");
        return -1;
    }

    // The names keep their colour codes; the lists draw them, read as the server writes them.
    m_playerList->SetColourDialect(core::colourDialectOf(m_server));
    m_playerList->DeleteAllItems();
    int players = 0;
    for (; players < 64 && m_server.players[players].name[0] != '\0'; ++players) {
        PlayerRecord& record = m_server.players[players];
        CleanPlayerName(record.name);
        int row = m_playerList->InsertItem(players, record.name);
        m_playerList->SetItemText(row, 1, QByteArray::number(record.score));
        m_playerList->SetItemText(row, 2, QByteArray::number(record.ping));
        m_playerList->SetItemData(row, players);
    }

    if (m_sortPoints != 0)
        m_playerList->SortItems([this](long a, long b) { return CompareByPoints(a, b); });
    else if (m_sortPing != 0)
        m_playerList->SortItems([this](long a, long b) { return CompareByPing(a, b); });
    else if (m_sortName != 0)
        m_playerList->SortItems([this](long a, long b) { return CompareByName(a, b); });

    // The box is read whether or not it is enabled; QuakeWorld has no listing to show.
    bool variablesShown =
        IsDlgButtonChecked(IDC_ALWAYS_CVARS) && m_server.get_type() != 1 && OnGetConsoleVars() == 0;
    if (!variablesShown && m_server.get_keys() != -1) {
        int top = m_keyList->GetTopIndex();
        m_keyList->DeleteAllItems();
        for (int i = 0; i < 32 && m_server.keys[i].key[0] != '\0'; ++i) {
            int row = m_keyList->InsertItem(i, m_server.keys[i].key);
            m_keyList->SetItemText(row, 1, m_server.keys[i].value);
        }
        m_keyList->ScrollRows(top); // the rows the operator had scrolled to stay in view
    }
    // The keys just read may tell a DarkPlaces server from an ioquake3 one.
    m_playerList->SetColourDialect(core::colourDialectOf(m_server));
    m_keyList->SetColourDialect(m_playerList->GetColourDialect());

    // The limit comes from the key table as it now is, even when this refresh did not fill it.
    const char* limit = "0";
    switch (m_server.get_type()) {
    case 1:
    case 2:
        limit = m_server.get_key("maxclients");
        break;
    case 3:
        limit = m_server.get_key("sv_maxclients");
        break;
    }
    m_maxClients = limit ? QByteArray(limit) : QByteArray();
    m_strPlayersLabel = "Players (" + QByteArray::number(players) + "/" + m_maxClients + ") Infos:";
    SetDlgItemText(IDC_PLAYERS_LABEL, m_strPlayersLabel);

    RememberServer();
    SetStatus("Ready.");
    return 0;
}

char* CRemoteDlg::CleanPlayerName(char* name) {
    return kestrun::core::cleanPlayerName(
        name, kestrun::core::gameTypeFromLibraryCode(m_server.get_type()));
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
