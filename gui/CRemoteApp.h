// SPDX-License-Identifier: GPL-3.0-or-later
// The application: start-up, the settings kept for the whole run as one value, the settings file,
// shut-down.
#pragma once

#include <memory>
#include <utility>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "SettingsFile.h"
#include "SettingsLocation.h"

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

    // The steps of InitInstance, for tests that drive the window themselves: the settings are
    // read into the run's value, which the main window takes when it opens and hands back, when
    // it closes and with each save, and which SaveSettings writes.
    void LoadSettings();
    bool SaveSettings(); // false when a write to the settings file failed
    const Settings& GetSettings() const { return m_settings; }
    void SetSettings(Settings settings) { m_settings = std::move(settings); }
    CRemoteDlg* CreateMainWindow();
    CRemoteDlg* MainWindow() const { return m_pMainWnd.get(); }
    // Where the settings are saved.
    const QString& SettingsPath() const { return m_location.writeTo; }

private:
    // The one line on standard error about the secret store: the first trouble of a run is told,
    // and what follows from the same trouble is not told again.
    void WarnOfSecretStore(const QString& line);
    void CloseOnSignal();

    Settings m_settings;
    SettingsLocation m_location;
    SecretStore& m_secrets;
    bool m_secretStoreWarned = false;
    QObject m_alive; // the context of answers that come while the run lasts
    std::unique_ptr<CRemoteDlg> m_pMainWnd;
};

// The one application object, as the dialogs reach it.
CRemoteApp* AfxGetApp();
