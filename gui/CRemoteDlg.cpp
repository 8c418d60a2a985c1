// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: construction, the wiring of its controls, initialisation, closing, error
// reports, the default button and what an exchange disables.
#include "CRemoteDlg.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include "CRemoteApp.h"
#include "base/Text.h"
#include "base/Worker.h"
#include "binding/ServerBinding.h"
#include "framework/AnnouncedLabel.h"
#include "framework/MessageBox.h"
#include "framework/ModalDialog.h"
#include "framework/WaitCursor.h"
#include "kestrun/core/Histories.h"
#include "resources/Resources.h"
#include "resources/resource.h"
#include "views/Console.h"
#include "views/FindBar.h"
#include "views/ReportView.h"
#include "views/SelectionFollowsRow.h"
#include "views/ServersPanel.h"
#include "views/StepField.h"
#include "watch/WatchedServers.h"

CRemoteDlg::Exchange::Exchange(CRemoteDlg& dlg) : dlg_(&dlg) {
    fw::BeginWaitCursor();
    if (dlg.m_exchanges++ == 0)
        dlg.UpdateActions();
}

CRemoteDlg::Exchange::~Exchange() {
    fw::EndWaitCursor();
    if (dlg_ && !dlg_->m_closing && --dlg_->m_exchanges == 0) {
        dlg_->UpdateActions();
        // Once the handler that ends here has gone, not from inside it.
        if (dlg_->m_remoteConsole->Waiting())
            QTimer::singleShot(0, dlg_, [dlg = dlg_] {
                if (dlg)
                    dlg->m_remoteConsole->SendNextWaiting();
            });
    }
}

CRemoteDlg::CRemoteDlg(QWidget* parent)
    : QDialog(parent), m_hIcon(LoadIcon(IDR_MAINFRAME)), m_autoUpdateTimer(new QTimer(this)),
      m_deferredTick(new QTimer(this)), m_saveSoon(new QTimer(this)) {
    m_autoUpdateTimer->setObjectName(QStringLiteral("autoUpdateTimer"));
    m_deferredTick->setSingleShot(true);
    m_saveSoon->setSingleShot(true);
    m_saveSoon->setInterval(kSaveDelayMs);
    connect(m_saveSoon, &QTimer::timeout, this, &CRemoteDlg::SaveNow);
    // A window of its own, which the desktop may resize and maximize.
    setWindowFlags(Qt::Window);
    setWindowTitle(QStringLiteral("Kestrun 1.02"));
    setWindowIcon(m_hIcon);
    m_session.setParent(this); // found by its object name
    m_ui.Build(this);
    m_watched = new WatchedServers(this);
    m_binding = new ServerBinding(
        {m_ui.serverAddress, m_ui.port->Edit(), m_ui.typeButtons, m_ui.rconPassword}, this);

    m_console = m_ui.console;
    m_commandBox = m_ui.rconCommand;
    m_remoteConsole =
        new RemoteConsole(this, m_console, m_commandBox, m_ui.rconPassword, m_session, *this);
    m_completion = new CommandCompletion(this, m_commandBox, *m_remoteConsole, m_session, *this);
    m_addressBox = m_ui.serverAddress;
    m_playerList = m_ui.players;
    m_keyList = m_ui.serverInfos;

    m_addressBox->setModel(&m_session.servers);
    m_commandBox->setModel(&m_session.commands);
    m_keyList->setModel(&m_status.KeyFilter());
    m_playerList->setModel(&m_status.PlayerOrder());
    SelectionFollowsRow(m_keyList, &m_status.Keys());
    SelectionFollowsRow(m_playerList, &m_status.Players());
    // The players' ids and addresses show only while "Details" is on.
    for (int column : {PlayerListModel::IdColumn, PlayerListModel::AddressColumn})
        m_playerList->setColumnHidden(column, true);
}

CRemoteDlg::~CRemoteDlg() {
    m_closing = true;
    // Controls still report (a lost focus, say) while they are being destroyed.
    for (QObject* child : findChildren<QObject*>()) {
        child->disconnect(this);
        child->disconnect(m_binding);
    }
    disconnect(qApp, nullptr, this, nullptr);
    m_session.Stop();
}

// Every notification the window handles, in one place, in the order of the message map.
// A handler that waits for the network goes on by itself once started: the signal that starts it
// leaves it running.
void CRemoteDlg::ConnectMessageMap() {
    auto start = [](auto task) { static_cast<void>(task); };
    connect(m_ui.getStats, &QPushButton::clicked, this,
            [=, this] { start(OnGetPublicStatsClicked()); });
    connect(m_ui.send, &QPushButton::clicked, this, [=, this] { start(OnSend()); });
    connect(m_keyList, &QWidget::customContextMenuRequested, this, [=, this](QPoint point) {
        start(OnRClickServerInfos(m_keyList->indexAt(point).row()));
    });
    connect(m_keyList, &QAbstractItemView::doubleClicked, this,
            [=, this](const QModelIndex& index) { start(OnDblClkServerInfos(index.row())); });
    connect(m_addressBox, &QComboBox::activated, this, &CRemoteDlg::OnSelEndOkServerAddress);
    connect(m_ui.rconStatus, &QPushButton::clicked, this, [=, this] { start(OnRconStatus()); });
    connect(m_ui.say, &QLineEdit::returnPressed, this, [=, this] { start(OnSay()); });
    connect(m_playerList->header(), &QHeaderView::sectionClicked, this,
            &CRemoteDlg::OnColumnClickPlayers);
    connect(m_ui.getCvars, &QPushButton::clicked, this, [=, this] { start(OnGetConsoleVars()); });
    connect(m_ui.port, &StepField::Stepped, this,
            [this](int steps) { OnDeltaPosPortSpin(-steps); });
    connect(m_ui.typeButtons, &QButtonGroup::idClicked, this,
            [this](int id) { OnType(kestrun::core::GameType(id)); });
    connect(m_playerList, &QWidget::customContextMenuRequested, this,
            [this](QPoint point) { OnRClickPlayers(m_playerList->indexAt(point).row(), point); });
    connect(m_ui.playerDetails, &QCheckBox::toggled, this,
            [=, this](bool on) { start(OnPlayerDetails(on)); });
    connect(m_ui.autoUpdateSeconds, &StepField::Stepped, this,
            [this](int steps) { OnDeltaPosAutoUpdateSpin(-steps); });
    connect(m_ui.autoUpdate, &QCheckBox::clicked, this, &CRemoteDlg::OnAutoUpdate);
    connect(m_ui.autoUpdateSeconds->Edit(), &QLineEdit::textChanged, this,
            &CRemoteDlg::OnChangeAutoUpdateSeconds);
    connect(m_autoUpdateTimer, &QTimer::timeout, this,
            [=, this] { start(OnTimer(AUTO_UPDATE_TIMER)); });
    connect(m_deferredTick, &QTimer::timeout, this, [=, this] {
        if (IsTimerRunning(AUTO_UPDATE_TIMER))
            start(OnTimer(AUTO_UPDATE_TIMER));
    });

    // Whatever makes the controls name another server, typing included.
    connect(m_binding, &ServerBinding::NamedChanged, this, &CRemoteDlg::OnServerControlsChanged);
    // A command typed is for the server the controls name as it is typed.
    connect(m_commandBox->lineEdit(), &QLineEdit::textEdited, this, [this] {
        ServerIdentity named = m_binding->Named();
        m_commandServer = named.isEmpty() ? ServerIdentity{} : named;
    });

    connect(&m_status.Keys(), &KeyListModel::ContentChanged, this, &CRemoteDlg::ShowKeyListHeading);
    // Console variables' names are longer than keys ("bot_ai_aimskill_order_filter_qpos"): the Key
    // column widens to them, leaving the Value column at least two fifths.
    connect(&m_status.Keys(), &KeyListModel::ContentChanged, this, [this] {
        if (m_status.Keys().Shows() == KeyListModel::Content::ConsoleVariables)
            m_keyList->WidenColumnToFit(KeyListModel::KeyColumn,
                                        m_keyList->viewport()->width() * 3 / 5);
    });
    connect(&m_status.KeyFilter(), &QAbstractItemModel::rowsInserted, this,
            &CRemoteDlg::ShowKeyListHeading);
    connect(&m_status.KeyFilter(), &QAbstractItemModel::rowsRemoved, this,
            &CRemoteDlg::ShowKeyListHeading);
    connect(m_ui.keyFilter, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_status.KeyFilter().setFilterFixedString(text);
        ShowKeyListHeading();
    });

    // The default button follows the field the user is in: Enter in the command field sends the
    // command, Enter in the say field only says, Enter in any other field of the window asks for
    // the server's status, so that a command never goes again from the port field (perhaps to
    // another server). A focused button is the default itself while it has the focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == nullptr || !isAncestorOf(now) || qobject_cast<QPushButton*>(now))
            return;
        if (now == m_commandBox || m_commandBox->isAncestorOf(now))
            OnSetFocusRconCommand();
        else if (now == m_ui.say)
            SetDefaultButton(nullptr);
        else
            OnSetFocusServerAddress();
    });

    // The menus do what the buttons do, and only when the buttons may.
    connect(m_ui.getStatsAction, &QAction::triggered, m_ui.getStats, &QPushButton::click);
    connect(m_ui.rconStatusAction, &QAction::triggered, m_ui.rconStatus, &QPushButton::click);
    connect(m_ui.getCvarsAction, &QAction::triggered, m_ui.getCvars, &QPushButton::click);
    connect(m_ui.quitAction, &QAction::triggered, this, &QWidget::close);
    connect(m_ui.findAction, &QAction::triggered, m_ui.findBar, &FindBar::Open);
    connect(m_ui.clearAction, &QAction::triggered, m_console, &Console::Clear);
    connect(m_remoteConsole, &RemoteConsole::WaitingChanged, this, &CRemoteDlg::UpdateActions);
    connect(m_ui.helpAction, &QAction::triggered, this, &CRemoteDlg::OnHelp);
    connect(m_ui.bansAction, &QAction::triggered, this, [this] { static_cast<void>(OnBans()); });
    connect(m_ui.mapsAction, &QAction::triggered, this, [this] { static_cast<void>(OnMaps()); });
}

int CRemoteDlg::DoModal() {
    Initialize();
    return fw::RunModal(*this);
}

void CRemoteDlg::Initialize() {
    if (OnInitDialog())
        m_addressBox->setFocus(Qt::TabFocusReason);
}

bool CRemoteDlg::OnInitDialog() {
    ConnectMessageMap();
    ConnectServersTab();
    ConnectHistory();

    m_keyList->FitColumnOnFirstFill(KeyListModel::KeyColumn); // "bot_interbreedbots" reads whole
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    m_keyList->setColumnWidth(KeyListModel::KeyColumn, digit * 18);
    m_playerList->setColumnWidth(PlayerListModel::NameColumn, digit * 26);
    m_playerList->setColumnWidth(PlayerListModel::PointsColumn, digit * 8);

    m_settings = AfxGetApp()->GetSettings();
    const Settings& settings = m_settings;
    m_session.servers.Load(settings.histories.servers.data(),
                           int(settings.histories.servers.size()));
    m_addressBox->setCurrentIndex(-1);
    if (!m_session.servers.Entries().isEmpty()) {
        LoadServerEntry(m_session.servers.Entries()[0]);
        // Before the window shows, as if it blocked: there is no window yet to keep answering.
        fw::Wait(SetupServer());
    } else {
        CheckTypeButton(kestrun::core::GameType::Unknown);
    }

    m_watched->Start(settings.watch, m_hIcon);
    m_ui.serversPanel->SetAlertSwitches(m_watched->Alerts());
    m_ui.serversPanel->SetInterval(m_watched->Interval());

    m_session.commands.Load(settings.histories.commands.data(),
                            int(settings.histories.commands.size()));
    // The list holds the history; the field waits for a command, not an old one for some server.
    m_commandBox->setCurrentIndex(-1);

    m_ui.autoUpdateSeconds->Edit()->setText(QString::number(settings.histories.autoUpdateTime));

    SetStatus("Ready.");
    m_ui.playersLabel->setText(QStringLiteral("Players Infos:"));
    ShowKeyListHeading();

    m_status.SortHighestPointsFirst();
    ShowSortArrow();

    m_ui.defaultPort->setChecked(true);
    UpdateActions();

    // However the window ends, a handler still waiting for the network does not go on.
    connect(this, &QDialog::finished, this, [this] { m_session.Stop(); });
    QCoreApplication::instance()->installEventFilter(this);
#ifndef QT_NO_SESSIONMANAGER
    // The session manager may end the program without a quit after this: save at once.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &CRemoteDlg::SaveNow);
#endif
    // From here on, what the user changes is saved soon after, not only at the end.
    for (HistoryModel* history : {&m_session.servers, &m_session.commands}) {
        connect(history, &QAbstractItemModel::rowsInserted, this, &CRemoteDlg::SaveSoon);
        connect(history, &QAbstractItemModel::rowsRemoved, this, &CRemoteDlg::SaveSoon);
        connect(history, &QAbstractItemModel::dataChanged, this, &CRemoteDlg::SaveSoon);
        connect(history, &QAbstractItemModel::modelReset, this, &CRemoteDlg::SaveSoon);
    }
    connect(m_ui.autoUpdateSeconds->Edit(), &QLineEdit::textChanged, this, &CRemoteDlg::SaveSoon);
    m_saveSoon->stop(); // the start-up's own changes are what the file holds

    // Room for a score of players with long names and for as many console lines, unless the
    // window was left otherwise.
    QSize roomy(fontMetrics().averageCharWidth() * 150, fontMetrics().height() * 48);
    if (const QScreen* shown = screen())
        roomy = roomy.boundedTo(shown->availableGeometry().size() * 9 / 10);
    resize(sizeHint().expandedTo(roomy));
    RestoreWindowState(settings.window);
    return true;
}

// The close box and Ctrl+Q.
void CRemoteDlg::OnClose() {
    done(QDialog::Accepted);
}

// However the window ends, the settings go back to be saved.
void CRemoteDlg::done(int result) {
    // Nothing goes out once the window has gone, however long a command has waited.
    m_remoteConsole->Forget();
    m_saveSoon->stop(); // the closing save follows, with everything
    HandBackSettings();
    QDialog::done(result);
}

void CRemoteDlg::closeEvent(QCloseEvent* event) {
    if (isVisible())
        OnClose();
    event->accept();
}

// Escape closes what is open over the window (a list, a menu, a dialog, the find bar), each of
// which takes it first; here it has nothing left to close, and the window stays.
void CRemoteDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Tab enters the type buttons at the checked one, as radio groups take the focus on the desktops;
// Qt would enter at the first.
bool CRemoteDlg::focusNextPrevChild(bool next) {
    const bool moved = QDialog::focusNextPrevChild(next);
    auto* button = qobject_cast<QAbstractButton*>(focusWidget());
    QAbstractButton* checked = m_ui.typeButtons->checkedButton();
    if (button && button->group() == m_ui.typeButtons && checked && button != checked)
        checked->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return moved;
}

void CRemoteDlg::reject() {
    // Only Escape asks for this; see keyPressEvent.
}

Settings CRemoteDlg::CurrentSettings() const {
    Settings settings = m_settings;
    // Item i goes into entry i; the entries past the list's end stay.
    auto overlay = [](const QList<QByteArray>& items, auto& entries) {
        std::copy_n(items.cbegin(), std::min(items.size(), qsizetype(entries.size())),
                    entries.begin());
    };
    overlay(m_session.servers.Entries(), settings.histories.servers);
    overlay(m_session.commands.Entries(), settings.histories.commands);
    settings.histories.autoUpdateTime =
        static_cast<int>(std::clamp(AutoUpdateSeconds(), 0L, long(INT_MAX)));
    settings.watch = m_watched->Settings();
    settings.window = CurrentWindowState();
    return settings;
}

CRemoteApp* CRemoteDlg::HandBackSettings() {
    CRemoteApp* app = AfxGetApp();
    if (app == nullptr || app->MainWindow() != this)
        return nullptr;
    m_settings = CurrentSettings();
    app->SetSettings(m_settings);
    return app;
}

void CRemoteDlg::SaveSoon() {
    if (!m_closing)
        m_saveSoon->start();
}

void CRemoteDlg::SaveNow() {
    // The secret store may wait in an event loop, where another change may fall due: it waits.
    if (m_saving) {
        m_saveSoon->start();
        return;
    }
    m_saving = true;
    if (CRemoteApp* app = HandBackSettings())
        app->SaveSettings();
    m_saving = false;
}

bool CRemoteDlg::eventFilter(QObject* watched, QEvent* event) {
    // The desktop's session manager ends the program with a quit: the window goes as through its
    // close box, and the quit stops there, so that the settings are then saved with every event
    // loop still working (the secret store waits in one).
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit && isVisible()) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CRemoteDlg::ReportError(QByteArray message, QByteArray cause) {
    if (!cause.isEmpty())
        SetStatus(cause);
    fw::MessageBox(this, fw::ToWidget(message), QStringLiteral("Kestrun: Error"));
    SetStatus(cause.isEmpty() ? QByteArray("Ready.") : cause);
}

void CRemoteDlg::SetStatus(const QByteArray& text) {
    fw::SetAnnouncedText(m_ui.status, fw::ToWidget(text));
}

void CRemoteDlg::UpdateActions() {
    const bool idle = !Busy();
    // What the greyed actions mean, readable by whoever holds the window (the tests do).
    setProperty("busy", !idle);
    QWidget* focus = focusWidget();
    m_ui.getStats->setEnabled(idle);
    m_ui.getCvars->setEnabled(idle && m_cvarsAllowed);
    // A console command given meanwhile waits its turn (SendCommand): Enter always takes it.
    m_ui.send->setEnabled(true);
    m_ui.rconStatus->setEnabled(true);
    m_ui.alwaysCvars->setEnabled(m_cvarsAllowed);
    m_ui.getStatsAction->setEnabled(idle);
    m_ui.rconStatusAction->setEnabled(true);
    m_ui.getCvarsAction->setEnabled(idle && m_cvarsAllowed);

    // A greyed button gives its focus away; pressed from the keyboard, it takes it back after.
    if (!idle && focus && !focus->isEnabled()) {
        m_focusBeforeExchange = focus;
        m_focusDuringExchange = focusWidget();
    } else if (idle && m_focusBeforeExchange) {
        if (focusWidget() == m_focusDuringExchange && m_focusBeforeExchange->isEnabled())
            m_focusBeforeExchange->setFocus(Qt::OtherFocusReason);
        m_focusBeforeExchange = nullptr;
    }
}

bool CRemoteDlg::SomethingOpen() const {
    QWidget* modal = QApplication::activeModalWidget(); // the window itself, when run modally
    return (modal != nullptr && modal != this) || QApplication::activePopupWidget() != nullptr;
}

void CRemoteDlg::SetDefaultButton(QPushButton* button) {
    for (QPushButton* candidate : {m_ui.getStats, m_ui.send})
        candidate->setDefault(candidate == button);
}

void CRemoteDlg::OnSetFocusServerAddress() {
    SetDefaultButton(m_ui.getStats);
}

void CRemoteDlg::OnSetFocusRconCommand() {
    SetDefaultButton(m_ui.send);
}
