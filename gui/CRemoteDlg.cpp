// The main window: construction, data exchange, the message map, initialisation, closing,
// error reports and the default button.
#include "CRemoteDlg.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include <QApplication>
#include <QEvent>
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

void CRemoteDlg::ShowRemembered(fw::ComboBox* box, History::Change change, const QByteArray& entry,
                                const QByteArray& display, int limit) {
    if (change.removed >= 0)
        box->DeleteString(change.removed);
    box->InsertString(0, entry, display);
    if (change.dropped)
        box->DeleteString(limit);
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
// A handler that waits for the network goes on by itself once started: the signal that starts it
// leaves it running.
void CRemoteDlg::ConnectMessageMap() {
    auto clicked = [this](int id, auto handler) {
        connect(Item<QAbstractButton>(id), &QAbstractButton::clicked, this,
                [this, handler] { static_cast<void>((this->*handler)()); });
    };
    clicked(IDC_GET_STATS, &CRemoteDlg::OnGetPublicStats);
    clicked(IDC_SEND, &CRemoteDlg::OnSend);
    connect(m_keyList, &fw::ReportList::RightClick, this,
            [this](int row) { static_cast<void>(OnRClickServerInfos(row)); });
    connect(m_keyList, &fw::ReportList::DoubleClick, this,
            [this](int row) { static_cast<void>(OnDblClkServerInfos(row)); });
    connect(m_addressBox, &fw::ComboBox::SelEndOk, this, &CRemoteDlg::OnSelEndOkServerAddress);
    clicked(IDC_RCON_STATUS, &CRemoteDlg::OnRconStatus);
    connect(m_addressBox, &fw::ComboBox::DropDown, this, &CRemoteDlg::OnDropDownServerAddress);
    connect(m_playerList, &fw::ReportList::ColumnClick, this, &CRemoteDlg::OnColumnClickPlayers);
    connect(m_addressBox, &fw::ComboBox::SelEndCancel, this,
            &CRemoteDlg::OnSelEndCancelServerAddress);
    connect(Item<QAbstractButton>(IDC_GET_CVARS), &QAbstractButton::clicked, this,
            [this] { static_cast<void>(OnGetConsoleVars()); });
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
    clicked(IDC_TYPE_DP, &CRemoteDlg::OnTypeDp);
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
    m_session.servers.Load(app->m_servers, kestrun::core::kServerHistorySize);
    for (const QByteArray& entry : m_session.servers.Entries()) // never its password
        m_addressBox->AddString(entry, fw::Bytes(kestrun::core::storedForm(fw::View(entry))));
    if (!m_session.servers.Entries().isEmpty()) {
        m_strAddress = m_session.servers.Entries()[0];
        m_addressBox->SetWindowText(m_strAddress);
        // Before the window shows, as if it blocked: there is no window yet to keep answering.
        fw::Wait(SetupServer());
    } else {
        CheckDlgButton(IDC_TYPE_AUTO, true);
    }

    m_session.commands.Load(app->m_commands, kestrun::core::kCommandHistorySize);
    for (const QByteArray& command : m_session.commands.Entries())
        m_commandBox->AddString(command);
    if (!m_session.commands.Entries().isEmpty()) {
        m_strCommand = m_session.commands.Entries()[0];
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

    // However the window ends, a handler still waiting for the network does not go on, and the
    // histories go back to be saved: Escape ends it without OnClose.
    connect(this, &QDialog::finished, this, [this] {
        m_session.Stop();
        HandBackHistories();
    });
    QCoreApplication::instance()->installEventFilter(this);
#ifndef QT_NO_SESSIONMANAGER
    // The session manager may end the program without a quit after this: save at once.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] {
        HandBackHistories();
        if (CRemoteApp* app = AfxGetApp()) {
            app->m_windowState = CurrentWindowState();
            app->SaveSettings();
        }
    });
#endif

    ShowSortArrow();
    RestoreWindowState(app->m_windowState);
    return true;
}

void CRemoteDlg::OnClose() {
    if (m_tempEntry)
        m_addressBox->DeleteString(m_addressBox->GetCount() - 1);
    HandBackHistories();
    fw::Dialog::OnClose();
}

void CRemoteDlg::HandBackHistories() {
    // The lists show the histories, entry for entry.
    CRemoteApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    const QList<QByteArray>& servers = m_session.servers.Entries();
    for (int i = 0; i < kestrun::core::kServerHistorySize && i < servers.size(); ++i)
        app->m_servers[i] = servers[i];
    const QList<QByteArray>& commands = m_session.commands.Entries();
    for (int i = 0; i < kestrun::core::kCommandHistorySize && i < commands.size(); ++i)
        app->m_commands[i] = commands[i];
    long seconds = std::strtol(GetDlgItemText(IDC_AUTO_UPDATE_SECONDS).constData(), nullptr, 10);
    app->m_autoUpdateTime = static_cast<int>(std::clamp<long>(seconds, 0, INT_MAX));
}

bool CRemoteDlg::eventFilter(QObject* watched, QEvent* event) {
    // The desktop's session manager ends the program with a quit: the window goes as through its
    // close box, and the quit stops there, so that the settings are then saved with every event
    // loop still working (the secret store waits in one).
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit && isVisible()) {
        close();
        return true;
    }
    return fw::Dialog::eventFilter(watched, event);
}

void CRemoteDlg::ReportError(QByteArray message) {
    fw::MessageBox(this, fw::ToWidget(message), QStringLiteral("Kestrun: Error"));
    SetStatus("Ready.");
}

void CRemoteDlg::SetStatus(const QByteArray& text) {
    SetDlgItemText(IDC_STATUS, text);
}

bool CRemoteDlg::SomethingOpen() const {
    QWidget* modal = QApplication::activeModalWidget(); // the window itself, when run modally
    return (modal != nullptr && modal != this) || QApplication::activePopupWidget() != nullptr;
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
