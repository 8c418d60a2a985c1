// SPDX-License-Identifier: GPL-3.0-or-later
// Kestrun's main window: the server's keys and players, the remote console, the server history.
// The implementation is split by concern: CRemoteDlg.cpp (the window), CRemoteDlgServer.cpp
// (server selection and connection settings), CRemoteDlgStatus.cpp (the status view),
// CRemoteDlgConsole.cpp (the remote console's handlers; its state and sending are
// console/RemoteConsole's), CRemoteDlgEdit.cpp (key editing and kick), CRemoteDlgAutoUpdate.cpp
// (the periodic refresh) and CRemoteDlgDesktop.cpp (the window on the desktop). Its controls and
// their layouts are built by MainDialogUi.
//
// The server, its histories and every network step belong to the session (m_session); the lists
// show models that know the server they were filled from. A handler that needs the network is a
// coroutine (fw::Task): it runs its steps in their order, and at each exchange it waits with
// co_await while the window's event loop goes on. Meanwhile only what would start a second
// exchange is disabled; the user types, selects and scrolls as ever.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QTime>

#include "MainDialogUi.h"
#include "SettingsFile.h"
#include "base/Task.h"
#include "console/CommandCompletion.h"
#include "console/ConsoleHost.h"
#include "console/RemoteConsole.h"
#include "kestrun/core/Administration.h"
#include "kestrun/core/GameType.h"
#include "models/KeyFilterProxy.h"
#include "models/KeyListModel.h"
#include "models/PlayerListModel.h"
#include "models/RowOrderProxy.h"
#include "models/ServerIdentity.h"
#include "models/StatusView.h"
#include "session/ServerSession.h"

class BansDialog;
class HelpDialog;
class MapsDialog;
class PlayersDialog;
class QAction;
class QComboBox;
class QMenu;
class QTimer;
class CRemoteApp;
class ServerBinding;
class WatchedServers;
struct WindowState;

// The window's only timer: the periodic status query.
inline constexpr int AUTO_UPDATE_TIMER = 1;
// How long after the last change of the settings they are saved.
inline constexpr int kSaveDelayMs = 1000;

class CRemoteDlg : public QDialog, private ConsoleHost {
    Q_OBJECT
public:
    explicit CRemoteDlg(QWidget* parent = nullptr);
    ~CRemoteDlg() override;

    // Initialises the window (OnInitDialog) and runs it until it closes.
    int DoModal();
    // The part of DoModal before the window shows.
    void Initialize();

    // Shows a failure: a message box with the text, then "Ready." in the status line; or, when
    // the failure has a `cause` ("Cannot resolve no.such.host"), the cause in the status line from
    // the moment the box opens.
    void ReportError(QByteArray message, QByteArray cause = {}) override;

    // Server selection and connection settings.
    fw::Task<bool> SetupServer() override;
    bool LoadServerEntry(const QByteArray& entry);
    fw::Task<int> AutoDetectType();
    void RememberServer();

    void OnSelEndOkServerAddress(int index);
    void OnDeltaPosPortSpin(int step);
    void OnTypeQw();
    void OnTypeQ2();
    void OnTypeQ3();
    void OnTypeDp();
    void OnTypeAuto();

    // The status view.
    fw::Task<int> OnGetPublicStats();
    char* CleanPlayerName(char* name);
    void OnColumnClickPlayers(int column);
    int CompareByName(int first, int second) const;
    int CompareByPoints(int first, int second) const;
    int CompareByPing(int first, int second) const;

    // The remote console (m_remoteConsole): the handlers read the controls and hand the command
    // to it.
    fw::Task<void> OnSend();
    fw::Task<void> OnRconStatus();
    // Enter in the say field: "say TEXT" to the server shown, like any command.
    fw::Task<void> OnSay();
    // `everyRefresh`: called by the refresh for "Always console vars", not by its button.
    fw::Task<int> OnGetConsoleVars(bool everyRefresh = false);
    int CompareVarNames(const KeyListModel::Pair& first, const KeyListModel::Pair& second) const;

    // Key editing and kick; `row` is the list's row as shown (-1: off the rows).
    fw::Task<void> OnRClickServerInfos(int row);
    fw::Task<void> OnDblClkServerInfos(int row);
    void OnRClickPlayers(int row, QPoint point);
    fw::Task<void> OnKick();
    // Who is who and acting on a player (CRemoteDlgPlayers.cpp), on the player of the menu.
    fw::Task<void> OnPlayerDetails(bool on);
    // The button's refresh, after which the details are read again while they are shown: a
    // manual refresh, never the timer's.
    fw::Task<void> OnGetPublicStatsClicked();
    fw::Task<void> OnKickWithReason();
    // No duration: asks for one.
    fw::Task<void> OnBan(std::optional<kestrun::core::BanDuration> duration);
    void OnCopyName();
    fw::Task<void> OnCopyAddress();

    // Auto-update.
    void OnAutoUpdate();
    void OnChangeAutoUpdateSeconds();
    void OnDeltaPosAutoUpdateSpin(int step);
    fw::Task<void> OnTimer(int id);
    void SetTimer(int id, int milliseconds);
    void KillTimer(int id);

    // Default-button switching.
    void OnSetFocusServerAddress();
    void OnSetFocusRconCommand();

    // The window's help.
    void OnHelp();

    // The server's bans and maps, each in a view beside the window (CRemoteDlgAdmin.cpp).
    fw::Task<void> OnBans();
    fw::Task<void> OnMaps();

    // The history (CRemoteDlgHistory.cpp): the players window, and forgetting.
    void OnFindPlayer();
    void OnPlayedToday();
    void OnForgetServer();
    void OnForgetOlder();
    // The server "this server" means now (seen/HistoryTarget.h); empty: none.
    QByteArray HistoryServer() const;

protected:
    virtual bool OnInitDialog();
    virtual void OnClose();
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    // Whether an exchange with the server runs, or console commands wait for their turn: then
    // nothing but another console command starts one. Every step on the session's worker runs
    // inside an Exchange. UpdateActions, which runs at each change, shows it as the "busy"
    // property.
    bool Busy() const { return m_exchanges > 0 || m_remoteConsole->Waiting(); }
    bool IsTimerRunning(int id) const;

    QByteArray m_strCommand; // the command the console last sent
    // The address and password the last set-up applied, which RememberServer records.
    QByteArray m_strPassword;
    QByteArray m_strAddress;

    // An exchange from its first step to its last: the actions that would start another one are
    // disabled, and the pointer tells the window is working.
    class Exchange : public ExchangeHold {
    public:
        explicit Exchange(CRemoteDlg& dlg);
        ~Exchange() override;
        Exchange(const Exchange&) = delete;
        Exchange& operator=(const Exchange&) = delete;

    private:
        QPointer<CRemoteDlg> dlg_;
    };

    // Sends one console command (typed, "rcon Status", a key edit, a kick) through the console.
    fw::Task<void> SendCommand(QByteArray command, AfterSend after = AfterSend::Refresh);
    // The controls name `named` now: a command sent to or typed for another server leaves the
    // field, and commands waiting for another server are dropped.
    void ForgetOtherCommands(const ServerIdentity& named);
    // What the console asks of the window for each command's exchange.
    bool Exchanging() const override { return m_exchanges > 0; }
    // What the address, port and type controls name now (the binding's word).
    ServerIdentity NamedServer() const override;
    std::unique_ptr<ExchangeHold> HoldExchange() override;
    void Sending(const QByteArray& command) override;
    void Answered() override;
    fw::Task<void> Refresh(AfterSend after) override;
    QByteArray AppliedAddress() const override { return m_strAddress; }
    ServerIdentity AppliedServer() const override;
    void CommandFieldFor(const ServerIdentity& server) override { m_commandServer = server; }

    void ConnectMessageMap();
    // The server the bans' and maps' views speak of, with its game; nothing when it cannot be
    // asked (the operator has been told why).
    fw::Task<std::optional<ServerIdentity>> AdminServer();
    // The player menu's entries after "Kick!", each with what it starts once the menu has gone.
    QHash<QAction*, std::function<void()>> AddPlayerActions(QMenu& menu);
    // Reads rcon status into the players' details; false when it could not.
    fw::Task<bool> ReadPlayerDetails();
    // Makes room in the players list for the details' columns.
    void FitPlayerDetails();
    // Whether the menu's player is still listed for the server the list shows.
    bool KickPlayerListed() const;
    // The menu's player's rcon status details, read first when none were; nothing when there are
    // none (the operator has been told why).
    fw::Task<std::optional<PlayerListModel::Details>> MenuPlayerDetails();
    void OnType(kestrun::core::GameType type);
    void ShowSortArrow();
    // The Servers tab: the watched servers (m_watched) as its controls and the main view edit and
    // open them.
    void OnWatchServer();
    void OnOpenWatched(const QByteArray& entry);
    void OnRemoveWatched(const QByteArray& entry);
    void OnRenameWatched(const QByteArray& entry);
    void OnGroupWatched(const QByteArray& entry);
    void OnImportHistory();
    void OnImportFile();
    // The window on the desktop: its place, splitters and columns.
    void RestoreWindowState(const WindowState& state);
    WindowState CurrentWindowState() const;
    void ConnectServersTab();
    void ConnectHistory();
    PlayersDialog* ShownPlayers();
    QByteArray NamedStoredForm() const;
    QByteArray WatchedPassword(const QByteArray& entry) const;
    void SetStatus(const QByteArray& text);
    // A status line about the server the controls name, which goes when they name another.
    void ShowWatchStatus(const QByteArray& text);
    bool FailSetup(const QByteArray& message, const QByteArray& cause = {});
    // Enables what may start an exchange: nothing while one runs, the console variables only for
    // a game that has them.
    void UpdateActions();
    // The controls changed and name `named` (m_binding): the lists and the label of another
    // server go at once, and so do a password filled in and commands given for another.
    void OnServerControlsChanged(const ServerIdentity& named);
    void ForgetOtherServer(const ServerIdentity& named);
    // Why an rcon command with the password of the controls cannot work; empty when it can.
    QByteArray
    RconRefusal(const QByteArray& command,
                kestrun::core::GameType type = kestrun::core::GameType::Unknown) const override;
    void ShowKeyListHeading();
    // The settings as the window has them now: what it shows over what it last took or gave.
    Settings CurrentSettings() const;
    // The settings go back to the application, however the window ends and at each save; the
    // application, or none when this is not its main window.
    CRemoteApp* HandBackSettings();
    // A change to keep: the whole settings are saved once the changes have paused a moment, so
    // that a logout or a crash loses at most that moment, and a burst of changes writes once.
    void SaveSoon();
    void SaveNow();
    long AutoUpdateSeconds() const;
    void ApplyTypeButton(kestrun::core::GameType type);
    void CheckTypeButton(kestrun::core::GameType type);
    // Whether a message box, the change-key dialog or the pop-up menu is open over the window.
    bool SomethingOpen() const;
    void SetDefaultButton(QPushButton* button);

    QByteArray m_editKey;
    QByteArray m_editValue;
    QComboBox* m_addressBox = nullptr;
    ReportView* m_playerList = nullptr;
    ReportView* m_keyList = nullptr;
    // The texts the last set-up applied to the handle.
    QByteArray m_strPort;
    QIcon m_hIcon;
    ServerSession m_session; // the server handle, the histories, the exchanges
    QByteArray m_kickTarget;
    PlayerListModel::Row m_kickPlayer; // the row m_kickTarget was taken from

    // What the lists show, and how: the players, the keys, their order and the players label.
    StatusView m_status;

    MainDialogUi m_ui;
    Console* m_console = nullptr;
    QComboBox* m_commandBox = nullptr;
    // The transcript, the waiting commands and the sending of each; a child, found by tests.
    RemoteConsole* m_remoteConsole;
    CommandCompletion* m_completion; // Tab in the command field
    // The watched servers, what their last rounds told, the rounds and their alerts.
    WatchedServers* m_watched;
    // Which server the controls name, the last set-up and the password belong to.
    ServerBinding* m_binding;
    QTimer* m_autoUpdateTimer;
    // A tick that has to wait for the server's rate limit comes back by this one-shot timer.
    QTimer* m_deferredTick;
    QTimer* m_saveSoon; // one-shot: restarted by each change, saves when it runs out
    bool m_saving = false;
    // What the application handed over, then what went back: a history entry past the list's end
    // goes back as it came.
    Settings m_settings;
    int m_exchanges = 0;
    bool m_cvarsAllowed = true; // by the last type chosen
    bool m_closing = false;
    ServerIdentity m_commandServer; // whom the command in its field is for; empty: not known
    ServerIdentity m_chosenServer;  // the whole server last chosen from a list, not typed
    // The status line's word about watching a server, and the server it speaks of.
    QByteArray m_watchStatus;
    ServerIdentity m_watchStatusServer;
    // The button that had the focus when an exchange greyed it, and where the focus went then: it
    // comes back once the exchange has ended, unless the user has moved it meanwhile.
    QPointer<QWidget> m_focusBeforeExchange;
    QPointer<QWidget> m_focusDuringExchange;
    QPointer<HelpDialog> m_help;
    QPointer<BansDialog> m_bans;
    QPointer<MapsDialog> m_maps;
    QPointer<PlayersDialog> m_players;
    // A key edit's refresh lists the console variables again when the list showed them.
    bool m_relistVariables = false;
};
