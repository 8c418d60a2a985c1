// Kestrun's main window: the server's keys and players, the remote console, the server history.
// The implementation is split by concern: CRemoteDlg.cpp (the window), CRemoteDlgServer.cpp
// (server selection and connection settings), CRemoteDlgStatus.cpp (the status view),
// CRemoteDlgConsole.cpp (the remote console), CRemoteDlgEdit.cpp (key editing and kick) and
// CRemoteDlgAutoUpdate.cpp (the periodic refresh).
//
// The server, its histories and every network step belong to the session (m_session). A handler
// that needs the network is a coroutine (fw::Task): it runs its steps in their order, and at each
// exchange it waits with co_await while the window's event loop goes on; meanwhile the window takes
// no input (fw::BusyInput) and auto-update ticks are skipped.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QPointer>
#include <QTime>

#include "framework/BusyInput.h"
#include "framework/Console.h"
#include "framework/Dialog.h"
#include "framework/Task.h"
#include "kestrun/core/GameType.h"
#include "session/ServerSession.h"

class HelpDialog;
struct WindowState;
namespace fw {
class ComboBox;
class ReportList;
} // namespace fw

// The window's only timer: the periodic status query.
inline constexpr int AUTO_UPDATE_TIMER = 1;

// The console's line ahead of the first output of a server: "---- 127.0.0.1:27960 (Quake 3:
// Arena), 14:03:22 ----".
QByteArray SeparatorLine(const QByteArray& server, kestrun::core::GameType game, QTime time);

class CRemoteDlg : public fw::Dialog {
    Q_OBJECT
public:
    explicit CRemoteDlg(QWidget* parent = nullptr);
    ~CRemoteDlg() override;

    // Shows a failure: a message box with the text, then "Ready." in the status line.
    void ReportError(QByteArray message);

    // Server selection and connection settings.
    fw::Task<bool> SetupServer();
    bool LoadServerEntry(const QByteArray& entry);
    fw::Task<int> AutoDetectType();
    void RememberServer();

    void OnSelEndOkServerAddress();
    void OnDropDownServerAddress();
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
    int CompareByName(long first, long second);
    int CompareByPoints(long first, long second);
    int CompareByPing(long first, long second);
    void ShowSortArrow();

    // The remote console.
    fw::Task<void> OnSend();
    fw::Task<void> OnRconStatus();
    // `everyRefresh`: called by the refresh for "Always console vars", not by its button.
    fw::Task<int> OnGetConsoleVars(bool everyRefresh = false);
    int CompareVarNames(long first, long second);
    void RememberCommand(const QByteArray& command);

    // Key editing and kick.
    fw::Task<void> OnRClickServerInfos(int row);
    fw::Task<void> OnDblClkServerInfos(int row);
    void OnRClickPlayers(int row, QPoint point);
    fw::Task<void> OnKick();

    // Auto-update.
    void OnAutoUpdate();
    void OnChangeAutoUpdateSeconds();
    void OnDeltaPosAutoUpdateSpin(int step);

    // Default-button switching.
    void OnSelEndCancelServerAddress();
    void OnSetFocusServerAddress();
    void OnSetFocusRconCommand();

    // The window on the desktop: its place and columns, its help, its keys.
    void RestoreWindowState(const WindowState& state);
    WindowState CurrentWindowState() const;
    void OnHelp();
    HelpDialog* Help() const;

    QByteArray m_editKey;
    QByteArray m_editValue;
    int m_sortPing = 0;
    int m_sortName = 0;
    int m_sortPoints = 0;
    fw::Console* m_console = nullptr;
    fw::ComboBox* m_commandBox = nullptr;
    fw::ComboBox* m_addressBox = nullptr;
    fw::ReportList* m_playerList = nullptr;
    fw::ReportList* m_keyList = nullptr;
    QByteArray m_strPort;
    QByteArray m_strStatus;
    QByteArray m_strCommand;
    QByteArray m_strPassword;
    QByteArray m_strPlayersLabel;
    QByteArray m_strAddress;
    QByteArray m_strConsole;
    QIcon m_hIcon;
    QByteArray m_maxClients;
    ServerSession m_session; // the server handle, the histories, the exchanges
    int m_tempEntry = 0;
    QByteArray m_kickTarget;
    ServerSession::Player m_kickPlayer; // the player of the row m_kickTarget was taken from
    fw::BusyInput m_busyInput{this, [this] { return m_session.Busy(); }};
    QPointer<HelpDialog> m_help;
    QByteArray m_consoleServer; // "address:port" of the server whose output the console last got

protected:
    void DoDataExchange(fw::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnClose() override;
    fw::Task<void> OnTimer(int id) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    // The server whose players and keys the lists show.
    struct ShownServer {
        QByteArray address;
        unsigned short port = 0;
        kestrun::core::GameType type = kestrun::core::GameType::Unknown;
    };

    void ConnectMessageMap();
    void ConnectShortcuts();
    void SetStatus(const QByteArray& text);
    bool FailSetup(const QByteArray& message);
    // Empties the lists and the label when the controls name another server than theirs; a type
    // not known yet (Unknown) differs from none.
    void ForgetOtherServer(const QByteArray& address, unsigned short port,
                           kestrun::core::GameType type);
    // Why an rcon command with the password of the controls cannot work; empty when it can.
    QByteArray RconRefusal(const QByteArray& command,
                           kestrun::core::GameType type = kestrun::core::GameType::Unknown) const;
    // The histories and the interval go back to the application, however the window ends.
    void HandBackHistories();
    long AutoUpdateSeconds() const;
    void ApplyTypeButton(kestrun::core::GameType type);
    // Whether a message box, the change-key dialog or the pop-up menu is open over the window.
    bool SomethingOpen() const;
    // The list follows what History::Remember did.
    static void ShowRemembered(fw::ComboBox* box, History::Change change, const QByteArray& entry,
                               const QByteArray& display, int limit);

    ShownServer m_shownServer;
};
