// The main window: construction, data exchange, the message map, initialisation, closing,
// error reports and the default button.
#include "CRemoteDlg.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "CRemoteApp.h"
#include "framework/ComboBox.h"
#include "framework/DataExchange.h"
#include "framework/MessageBox.h"
#include "framework/ReportList.h"
#include "framework/Text.h"
#include "framework/UpDown.h"
#include "kestrun/core/Histories.h"
#include "kestrun/core/ServerEntry.h"
#include "resource.h"
#include "resources/Templates.h"

CRemoteDlg::CRemoteDlg(QWidget* parent)
    : fw::Dialog(kMainDialog, parent), m_hIcon(LoadIcon(IDR_MAINFRAME)) {}

CRemoteDlg::~CRemoteDlg() {
    DisconnectControls();
}

void CRemoteDlg::DoDataExchange(fw::DataExchange& dx) {
    fw::Dialog::DoDataExchange(dx);
    dx.Control(IDC_CONSOLE, m_console);
    dx.Control(IDC_RCON_COMMAND, m_commandBox);
    dx.Control(IDC_SERVER_ADDRESS, m_addressBox);
    dx.Control(IDC_PLAYERS, m_playerList);
    dx.Control(IDC_SERVER_INFOS, m_keyList);
    dx.TextMaxChars(IDC_PORT, m_strPort, 5);
    dx.Text(IDC_STATUS, m_strStatus);
    dx.Text(IDC_RCON_COMMAND, m_strCommand);
    dx.Text(IDC_RCON_PASSWORD, m_strPassword);
    dx.Text(IDC_PLAYERS_LABEL, m_strPlayersLabel);
    dx.ComboString(IDC_SERVER_ADDRESS, m_strAddress);
    dx.Text(IDC_CONSOLE, m_strConsole);
}

// Every control notification the window handles, in one place, in the order of the message map.
// The close box and the timer arrive through OnClose and OnTimer.
void CRemoteDlg::ConnectMessageMap() {
    auto clicked = [this](int id, auto handler) {
        connect(Item<QAbstractButton>(id), &QAbstractButton::clicked, this, handler);
    };
    clicked(IDC_GET_STATS, &CRemoteDlg::OnGetPublicStats);
    clicked(IDC_SEND, &CRemoteDlg::OnSend);
    connect(m_keyList, &fw::ReportList::RightClick, this,
            [this](int row) { OnRClickServerInfos(row); });
    connect(m_keyList, &fw::ReportList::DoubleClick, this, &CRemoteDlg::OnDblClkServerInfos);
    connect(m_addressBox, &fw::ComboBox::SelEndOk, this, &CRemoteDlg::OnSelEndOkServerAddress);
    clicked(IDC_RCON_STATUS, &CRemoteDlg::OnRconStatus);
    connect(m_addressBox, &fw::ComboBox::DropDown, this, &CRemoteDlg::OnDropDownServerAddress);
    connect(m_playerList, &fw::ReportList::ColumnClick, this, &CRemoteDlg::OnColumnClickPlayers);
    connect(m_addressBox, &fw::ComboBox::SelEndCancel, this,
            &CRemoteDlg::OnSelEndCancelServerAddress);
    clicked(IDC_GET_CVARS, &CRemoteDlg::OnGetConsoleVars);
    connect(Item<fw::UpDown>(IDC_PORT_SPIN), &fw::UpDown::DeltaPos, this,
            &CRemoteDlg::OnDeltaPosPortSpin);
    connect(m_addressBox, &fw::ComboBox::SetFocus, this, &CRemoteDlg::OnSetFocusServerAddress);
    connect(m_commandBox, &fw::ComboBox::SetFocus, this, &CRemoteDlg::OnSetFocusRconCommand);
    clicked(IDC_TYPE_QW, &CRemoteDlg::OnTypeQw);
    clicked(IDC_TYPE_Q2, &CRemoteDlg::OnTypeQ2);
    clicked(IDC_TYPE_Q3, &CRemoteDlg::OnTypeQ3);
    // ID_PLAYER_KICK comes from the pop-up menu that OnRClickPlayers runs.
    connect(m_playerList, &fw::ReportList::RightClick, this, &CRemoteDlg::OnRClickPlayers);
    connect(Item<fw::UpDown>(IDC_AUTO_UPDATE_SPIN), &fw::UpDown::DeltaPos, this,
            &CRemoteDlg::OnDeltaPosAutoUpdateSpin);
    clicked(IDC_AUTO_UPDATE, &CRemoteDlg::OnAutoUpdate);
    connect(Item<QLineEdit>(IDC_AUTO_UPDATE_SECONDS), &QLineEdit::textChanged, this,
            &CRemoteDlg::OnChangeAutoUpdateSeconds);
    clicked(IDC_TYPE_AUTO, &CRemoteDlg::OnTypeAuto);
}

bool CRemoteDlg::OnInitDialog() {
    fw::Dialog::OnInitDialog();
    ConnectMessageMap();
    ConnectShortcuts();

    setWindowIcon(m_hIcon);

    QFont console(QStringLiteral("Courier New"), 9);
    if (QFontInfo(console).family() != console.family()) {
        console = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        console.setPointSize(9);
    }
    m_console->setFont(console);

    m_keyList->InsertColumn(0, "Key", 87);
    m_keyList->InsertColumn(1, "Value", 183);
    m_playerList->InsertColumn(0, "Name", 155);
    m_playerList->InsertColumn(1, "Points", 45);
    m_playerList->InsertColumn(2, "Ping", 45);
    m_keyList->FitColumnOnFirstFill(0); // "bot_interbreedbots" and its kin read whole

    CRemoteApp* app = AfxGetApp();
    int servers = 0;
    for (; servers < kestrun::core::kServerHistorySize && !app->m_servers[servers].isEmpty();
         ++servers) {
        const QByteArray& entry = app->m_servers[servers];
        // never its password
        m_addressBox->AddString(entry, fw::Bytes(kestrun::core::storedForm(fw::View(entry))));
    }
    if (servers > 0) {
        m_strAddress = app->m_servers[0];
        m_addressBox->SetWindowText(m_strAddress);
        SetupServer();
    } else {
        CheckDlgButton(IDC_TYPE_AUTO, true);
    }

    int commands = 0;
    for (; commands < kestrun::core::kCommandHistorySize && !app->m_commands[commands].isEmpty();
         ++commands)
        m_commandBox->AddString(app->m_commands[commands]);
    if (commands > 0) {
        m_strCommand = app->m_commands[0];
        m_commandBox->SetWindowText(m_strCommand);
    }

    SetDlgItemText(IDC_AUTO_UPDATE_SECONDS, QByteArray::number(app->m_autoUpdateTime));

    SetStatus("Ready.");
    m_strPlayersLabel = "Players Infos:";
    SetDlgItemText(IDC_PLAYERS_LABEL, m_strPlayersLabel);

    m_tempEntry = 0;
    m_sortName = 0;
    m_sortPing = 0;
    m_sortPoints = -1; // highest points first

    CheckDlgButton(IDC_DEFAULT_PORT, true);

    ShowSortArrow();
    RestoreWindowState(app->m_windowState);
    return true;
}

void CRemoteDlg::OnClose() {
    if (m_tempEntry)
        m_addressBox->DeleteString(m_addressBox->GetCount() - 1);

    CRemoteApp* app = AfxGetApp();
    for (int i = 0; i < kestrun::core::kServerHistorySize && i < m_addressBox->GetCount(); ++i)
        app->m_servers[i] = m_addressBox->GetLBText(i);
    for (int i = 0; i < kestrun::core::kCommandHistorySize && i < m_commandBox->GetCount(); ++i)
        app->m_commands[i] = m_commandBox->GetLBText(i);
    long seconds = std::strtol(GetDlgItemText(IDC_AUTO_UPDATE_SECONDS).constData(), nullptr, 10);
    app->m_autoUpdateTime = static_cast<int>(std::clamp<long>(seconds, 0, INT_MAX));

    fw::Dialog::OnClose();
}

void CRemoteDlg::ReportError(QByteArray message) {
    fw::MessageBox(this, fw::ToWidget(message), QStringLiteral("Kestrun: Error"));
    SetStatus("Ready.");
}

void CRemoteDlg::SetStatus(const QByteArray& text) {
    SetDlgItemText(IDC_STATUS, text);
}

void CRemoteDlg::OnSelEndCancelServerAddress() {
    SetDefaultButton(IDC_GET_STATS);
}

void CRemoteDlg::OnSetFocusServerAddress() {
    SetDefaultButton(IDC_GET_STATS);
}

void CRemoteDlg::OnSetFocusRconCommand() {
    SetDefaultButton(IDC_SEND);
}
