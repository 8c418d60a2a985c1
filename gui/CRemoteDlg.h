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

#include "framework/BusyInput.h"
#include "framework/Dialog.h"
#include "framework/Task.h"
#include "kestrun/core/GameType.h"
#include "session/ServerSession.h"

class QPlainTextEdit;
namespace fw {
class ComboBox;
class ReportList;
} // namespace fw

// The window's only timer: the periodic status query.
inline constexpr int AUTO_UPDATE_TIMER = 1;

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

    QByteArray m_editKey;
    QByteArray m_editValue;
    int m_sortPing = 0;
    int m_sortName = 0;
    int m_sortPoints = 0;
    QPlainTextEdit* m_console = nullptr;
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
    fw::BusyInput m_busyInput{this, [this] { return m_session.Busy(); }};

protected:
    void DoDataExchange(fw::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnClose() override;
    fw::Task<void> OnTimer(int id) override;

private:
    void ConnectMessageMap();
    void SetStatus(const QByteArray& text);
    bool FailSetup(const QByteArray& message);
    long AutoUpdateSeconds() const;
    void ApplyTypeButton(kestrun::core::GameType type);
    // Whether a message box, the change-key dialog or the pop-up menu is open over the window.
    bool SomethingOpen() const;
    // The list follows what History::Remember did.
    static void ShowRemembered(fw::ComboBox* box, History::Change change, const QByteArray& entry,
                               const QByteArray& display, int limit);
};
