// Server selection and connection settings: the history entries, the type buttons and ports, and
// the set-up of the server handle before every query.
#include "CRemoteDlg.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include <QPlainTextEdit>
#include <QScrollBar>

#include "framework/ComboBox.h"
#include "framework/ReportList.h"
#include "framework/Text.h"
#include "framework/Worker.h"
#include "kestrun/core/GameType.h"
#include "kestrun/core/Histories.h"
#include "kestrun/core/HostPort.h"
#include "kestrun/core/ServerEntry.h"
#include "resource.h"

namespace {

namespace core = kestrun::core;
using core::GameType;

const int kTypeButtons[] = {IDC_TYPE_QW, IDC_TYPE_Q2, IDC_TYPE_Q3, IDC_TYPE_DP, IDC_TYPE_AUTO};

// The radio button of a game; "Auto-detect" for Unknown.
int TypeButton(GameType type) {
    switch (type) {
    case GameType::QuakeWorld:
        return IDC_TYPE_QW;
    case GameType::Quake2:
        return IDC_TYPE_Q2;
    case GameType::Quake3:
        return IDC_TYPE_Q3;
    case GameType::DarkPlaces:
        return IDC_TYPE_DP;
    case GameType::Unknown:
        break;
    }
    return IDC_TYPE_AUTO;
}

// strtol's reading: leading blanks and a sign, then digits; 0 without any.
long LeadingNumber(const QByteArray& text) {
    return std::strtol(text.constData(), nullptr, 10);
}

} // namespace

bool CRemoteDlg::LoadServerEntry(const QByteArray& entry) {
    if (entry.isEmpty())
        return false;
    core::ServerEntryFields fields = core::scanServerEntry(fw::View(entry));
    if (!fields.address.empty())
        SetDlgItemText(IDC_SERVER_ADDRESS, fw::Bytes(fields.address));
    if (!fields.port.empty())
        SetDlgItemText(IDC_PORT, fw::Bytes(fields.port));
    if (!fields.password.empty())
        SetDlgItemText(IDC_RCON_PASSWORD, fw::Bytes(fields.password));
    if (!fields.type.empty()) {
        for (int id : kTypeButtons)
            CheckDlgButton(id, false);
        GameType type = core::gameTypeFromSettingsCode(fields.type);
        CheckDlgButton(TypeButton(type), true);
        EnableItem(IDC_GET_CVARS, core::hasConsoleVariables(type));
        EnableItem(IDC_ALWAYS_CVARS, core::hasConsoleVariables(type));
    }
    return true;
}

// The timer stops before the box shows: a tick must not come while the failure is being told.
bool CRemoteDlg::FailSetup(const QByteArray& message) {
    KillTimer(AUTO_UPDATE_TIMER);
    ReportError(message);
    return false;
}

fw::Task<bool> CRemoteDlg::SetupServer() {
    m_strAddress = GetDlgItemText(IDC_SERVER_ADDRESS);
    if (!LoadServerEntry(m_strAddress))
        co_return FailSetup("No server address!");

    m_strAddress = GetDlgItemText(IDC_SERVER_ADDRESS);
    m_strPort = GetDlgItemText(IDC_PORT);
    m_strPassword = GetDlgItemText(IDC_RCON_PASSWORD);
    if (m_strPort.isEmpty())
        co_return FailSetup("No server port!");
    // Never a port nobody typed: "70000" is not 4464, "-1" not 65535.
    std::optional<std::uint16_t> port = core::parsePort(fw::View(m_strPort));
    if (!port)
        co_return FailSetup("Bad server port! A port is a number from 1 to 65535.");

    ServerSession::Settings settings;
    settings.address = m_strAddress;
    settings.port = *port;
    settings.password = m_strPassword;
    for (GameType type : core::knownGameTypes()) {
        if (IsDlgButtonChecked(TypeButton(type))) {
            settings.type = type;
            break;
        }
    }
    ForgetOtherServer(settings.address, settings.port, settings.type);
    co_await m_session.Apply(settings); // a failed lookup shows as no reply to the query
    if (settings.type != GameType::Unknown)
        co_return true;

    CheckDlgButton(IDC_TYPE_AUTO, false);
    co_await AutoDetectType(); // which leaves the handle set to the game it found
    GameType type = m_session.Type();
    if (type != GameType::Unknown) {
        ForgetOtherServer(settings.address, settings.port, type);
        CheckDlgButton(TypeButton(type), true);
        co_return true;
    }
    CheckDlgButton(IDC_TYPE_AUTO, true);
    co_return FailSetup("Unable to auto-detect server type.");
}

// So that a failed query leaves nothing of the previous server under the new one's address.
void CRemoteDlg::ForgetOtherServer(const QByteArray& address, unsigned short port, GameType type) {
    bool same = address == m_shownServer.address && port == m_shownServer.port &&
                (type == GameType::Unknown || type == m_shownServer.type);
    if (same)
        return;
    m_playerList->DeleteAllItems();
    m_keyList->DeleteAllItems();
    m_strPlayersLabel = "Players Infos:";
    SetDlgItemText(IDC_PLAYERS_LABEL, m_strPlayersLabel);
    m_session.ForgetStatus();
    m_shownServer = {address, port, type};
}

fw::Task<int> CRemoteDlg::AutoDetectType() {
    SetStatus("Auto-detecting server type...");

    GameType found = co_await m_session.DetectType();
    if (found == GameType::Unknown)
        KillTimer(AUTO_UPDATE_TIMER);
    co_return core::libraryCode(found);
}

void CRemoteDlg::RememberServer() {
    // An IPv6 address goes in brackets, which keep its colons apart from the entry's.
    QByteArray key = fw::Bytes(core::bracketedHost(fw::View(m_strAddress))) + ':' +
                     QByteArray::number(m_session.Server().get_udp_port()) + ':' +
                     fw::Bytes(core::settingsCode(m_session.Type()));
    // The key ends with the type code, so this finds the server's earlier entry whatever its
    // password, and never an entry of a longer address.
    QByteArray entry = key + ':' + m_strPassword;
    ShowRemembered(m_addressBox, m_session.servers.Remember(key, entry), entry, key,
                   core::kServerHistorySize); // the temporary entry stays the last item

    SetDlgItemText(IDC_SERVER_ADDRESS, m_strAddress);
}

void CRemoteDlg::OnSelEndOkServerAddress() {
    int sel = m_addressBox->GetCurSel();
    if (sel < 0)
        return;
    QByteArray entry = m_addressBox->GetLBText(sel);

    // A choice made while the temporary entry is still there (arrow keys on the closed list)
    // replaces it: at most one, always the last item.
    if (m_tempEntry) {
        m_addressBox->DeleteString(m_addressBox->GetCount() - 1);
        m_tempEntry = 0;
    }

    LoadServerEntry(entry);
    m_strAddress = GetDlgItemText(IDC_SERVER_ADDRESS);

    int temporary = m_addressBox->AddString(m_strAddress);
    m_addressBox->SetCurSel(temporary);
    m_tempEntry = 1;

    SetDefaultButton(IDC_GET_STATS);
}

void CRemoteDlg::OnDropDownServerAddress() {
    UpdateData(true);
    UpdateData(false);
    m_console->verticalScrollBar()->setValue(m_console->verticalScrollBar()->maximum());
    if (m_tempEntry) {
        m_addressBox->DeleteString(m_addressBox->GetCount() - 1);
        m_tempEntry = 0;
    }
}

void CRemoteDlg::OnDeltaPosPortSpin(int step) {
    m_strPort = GetDlgItemText(IDC_PORT);
    // Within the ports there are; a number far outside counts as just outside.
    long value = std::clamp(std::clamp(LeadingNumber(m_strPort), 0L, 65536L) - step, 1L, 65535L);
    SetDlgItemText(IDC_PORT, QByteArray::number(static_cast<qlonglong>(value)));
}

void CRemoteDlg::ApplyTypeButton(GameType type) {
    m_strPort = GetDlgItemText(IDC_PORT);
    if (IsDlgButtonChecked(IDC_DEFAULT_PORT) || m_strPort.isEmpty())
        SetDlgItemText(IDC_PORT, QByteArray::number(core::defaultPort(type)));
    EnableItem(IDC_GET_CVARS, core::hasConsoleVariables(type));
    EnableItem(IDC_ALWAYS_CVARS, core::hasConsoleVariables(type));
}

void CRemoteDlg::OnTypeQw() {
    ApplyTypeButton(GameType::QuakeWorld);
}

void CRemoteDlg::OnTypeQ2() {
    ApplyTypeButton(GameType::Quake2);
}

void CRemoteDlg::OnTypeQ3() {
    ApplyTypeButton(GameType::Quake3);
}

void CRemoteDlg::OnTypeDp() {
    ApplyTypeButton(GameType::DarkPlaces);
}

void CRemoteDlg::OnTypeAuto() {
    EnableItem(IDC_GET_CVARS, true);
    EnableItem(IDC_ALWAYS_CVARS, true);
}
