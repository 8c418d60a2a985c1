// SPDX-License-Identifier: GPL-3.0-or-later
// The application: start-up, the histories kept for the whole run, the settings file, shut-down.
#pragma once

#include <memory>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "SettingsFile.h"
#include "SettingsLocation.h"
#include "WindowStateFile.h"
#include "kestrun/core/Histories.h"

class CRemoteDlg;
class SecretStore;

class CRemoteApp {
public:
    // The settings file and the secret store are given, so that tests use their own: one path,
    // or where the settings are read from and where they are written to.
    CRemoteApp(QString settingsPath, SecretStore& secrets);
    CRemoteApp(SettingsLocation location, SecretStore& secrets);
    ~CRemoteApp();
    CRemoteApp(const CRemoteApp&) = delete;
    CRemoteApp& operator=(const CRemoteApp&) = delete;

    // The executable's path with its suffix replaced by ".INI": the portable settings file.
    static QString SettingsPathFor(const QString& executablePath);

    // The whole life of the program: start-up, the main window, shut-down. Always false: the
    // program ends when it returns.
    bool InitInstance();

    // The steps of InitInstance, for tests that drive the window themselves.
    void LoadSettings();
    bool SaveSettings(); // false when a write to the settings file failed
    CRemoteDlg* CreateMainWindow();
    CRemoteDlg* MainWindow() const { return m_pMainWnd.get(); }
    // Where the settings are saved.
    const QString& SettingsPath() const { return m_location.writeTo; }

    QByteArray m_servers[kestrun::core::kServerHistorySize];
    QByteArray m_commands[kestrun::core::kCommandHistorySize];
    int m_autoUpdateTime = 0;
    WindowState m_windowState; // the main window hands its own back on every way out
    WatchSettings m_watch;     // the watched servers and the alerts, handed back likewise

private:
    // The one line on standard error about the secret store: the first trouble of a run is told,
    // and what follows from the same trouble is not told again.
    void WarnOfSecretStore(const QString& line);
    void CloseOnSignal();

    SettingsLocation m_location;
    SecretStore& m_secrets;
    bool m_secretStoreWarned = false;
    QObject m_alive; // the context of answers that come while the run lasts
    std::unique_ptr<CRemoteDlg> m_pMainWnd;
};

// The one application object, as the dialogs reach it.
CRemoteApp* AfxGetApp();
