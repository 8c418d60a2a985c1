// Server selection and connection settings: the history entries, the type buttons and ports, and
// the set-up of the server handle before every query.
#include "CRemoteDlg.h"

#include <cstdlib>
#include <cstring>

#include <QPlainTextEdit>
#include <QScrollBar>

#include "ServerEntry.h"
#include "framework/ComboBox.h"
#include "resource.h"

namespace {

const int kTypeButtons[] = {IDC_TYPE_QW, IDC_TYPE_Q2, IDC_TYPE_Q3, IDC_TYPE_AUTO};

// strtol's reading: leading blanks and a sign, then digits; 0 without any.
long LeadingNumber(const QByteArray& text) {
    return std::strtol(text.constData(), nullptr, 10);
}

} // namespace

bool CRemoteDlg::LoadServerEntry(const QByteArray& entry) {
    if (entry.isEmpty())
        return false;
    ServerEntry::Fields fields = ServerEntry::Scan(entry);
    if (!fields.address.isEmpty())
        SetDlgItemText(IDC_SERVER_ADDRESS, fields.address);
    if (!fields.port.isEmpty())
        SetDlgItemText(IDC_PORT, fields.port);
    if (!fields.password.isEmpty())
        SetDlgItemText(IDC_RCON_PASSWORD, fields.password);
    if (!fields.type.isEmpty()) {
        for (int id : kTypeButtons)
            CheckDlgButton(id, false);
        char code = fields.type.size() > 1 ? fields.type[1] : '\0';
        int selected = code == 'W'   ? IDC_TYPE_QW
                       : code == '2' ? IDC_TYPE_Q2
                       : code == '3' ? IDC_TYPE_Q3
                                     : IDC_TYPE_AUTO;
        CheckDlgButton(selected, true);
        EnableItem(IDC_GET_CVARS, selected != IDC_TYPE_QW);
        EnableItem(IDC_ALWAYS_CVARS, selected != IDC_TYPE_QW);
    }
    return true;
}

bool CRemoteDlg::SetupServer() {
    auto fail = [this](const QByteArray& message) {
        ReportError(message);
        KillTimer(AUTO_UPDATE_TIMER);
        return false;
    };

    m_strAddress = GetDlgItemText(IDC_SERVER_ADDRESS);
    if (!LoadServerEntry(m_strAddress))
        return fail("No server address!");

    m_strAddress = GetDlgItemText(IDC_SERVER_ADDRESS);
    m_strPort = GetDlgItemText(IDC_PORT);
    m_strPassword = GetDlgItemText(IDC_RCON_PASSWORD);
    if (m_strPort.isEmpty())
        return fail("No server port!");

    m_server.set_address(m_strAddress.constData()); // a failure shows as no reply to the query
    m_server.set_udp_port(static_cast<unsigned short>(LeadingNumber(m_strPort) & 0xFFFF));
    m_server.set_rcon_password(m_strPassword.constData());

    for (int type = 1; type <= 3; ++type) {
        if (IsDlgButtonChecked(kTypeButtons[type - 1])) {
            m_server.set_type(type);
            return true;
        }
    }

    CheckDlgButton(IDC_TYPE_AUTO, false);
    m_server.set_type(AutoDetectType());
    int type = m_server.get_type();
    if (type >= 1 && type <= 3) {
        CheckDlgButton(kTypeButtons[type - 1], true);
        return true;
    }
    CheckDlgButton(IDC_TYPE_AUTO, true);
    return fail("Unable to auto-detect server type.");
}

int CRemoteDlg::AutoDetectType() {
    SetStatus("Auto-detecting server type...");

    m_server.set_type(3);
    if (m_server.status() != nullptr)
        return 3;

    m_server.set_type(2);
    if (const char* reply = m_server.status()) {
        // Quake 2 answers "print", QuakeWorld a one-letter code, right after the four 0xFF bytes.
        return std::strlen(reply) > 4 && reply[4] == 'p' ? 2 : 1;
    }

    m_server.set_type(0);
    KillTimer(AUTO_UPDATE_TIMER);
    return 0;
}

void CRemoteDlg::RememberServer() {
    QByteArray key = m_strAddress + ':' + QByteArray::number(m_server.get_udp_port()) + ':' +
                     ServerEntry::TypeCode(m_server.get_type());
    // The key ends with the type code, so this finds the server's earlier entry whatever its
    // password, and never an entry of a longer address.
    int earlier = m_addressBox->FindString(-1, key);
    if (earlier >= 0)
        m_addressBox->DeleteString(earlier);

    m_addressBox->InsertString(0, key + ':' + m_strPassword, key);
    if (m_addressBox->GetCount() - m_tempEntry > 10)
        m_addressBox->DeleteString(10);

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
    long value = LeadingNumber(m_strPort) - step;
    SetDlgItemText(IDC_PORT, QByteArray::number(static_cast<qlonglong>(value)));
}

void CRemoteDlg::ApplyTypeButton(const char* defaultPort, bool consoleVars) {
    m_strPort = GetDlgItemText(IDC_PORT);
    if (IsDlgButtonChecked(IDC_DEFAULT_PORT) || m_strPort.isEmpty())
        SetDlgItemText(IDC_PORT, defaultPort);
    EnableItem(IDC_GET_CVARS, consoleVars);
    EnableItem(IDC_ALWAYS_CVARS, consoleVars);
}

void CRemoteDlg::OnTypeQw() {
    ApplyTypeButton("27500", false);
}

void CRemoteDlg::OnTypeQ2() {
    ApplyTypeButton("27910", true);
}

void CRemoteDlg::OnTypeQ3() {
    ApplyTypeButton("27960", true);
}

void CRemoteDlg::OnTypeAuto() {
    EnableItem(IDC_GET_CVARS, true);
    EnableItem(IDC_ALWAYS_CVARS, true);
}
