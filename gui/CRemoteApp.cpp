// SPDX-License-Identifier: GPL-3.0-or-later
#include "CRemoteApp.h"

#include <cstdio>
#include <utility>

#include <QFileInfo>
#include <QTimer>

#include "CRemoteDlg.h"
#include "ProfileFile.h"
#include "SecretStore.h"
#include "SettingsFile.h"
#include "framework/FirstFrame.h"
#include "framework/MessageBox.h"
#include "framework/ShutdownSignals.h"
#include "resources/Resources.h"
#include "resources/resource.h"

#ifdef _WIN32
#include <winsock2.h>
#endif

namespace {

CRemoteApp* theApp = nullptr;

bool InitSockets() {
#ifdef _WIN32
    WSADATA data;
    // WSAStartup returns 0 on success; any other value is an error code.
    return WSAStartup(MAKEWORD(1, 1), &data) == 0;
#else
    return true; // BSD sockets need no start-up
#endif
}

void Warn(const QString& line) {
    std::fprintf(stderr, "Kestrun: %s\n", qPrintable(line));
}

} // namespace

CRemoteApp* AfxGetApp() {
    return theApp;
}

CRemoteApp::CRemoteApp(QString settingsPath, SecretStore& secrets)
    : CRemoteApp(SettingsLocation{settingsPath, settingsPath}, secrets) {}

CRemoteApp::CRemoteApp(SettingsLocation location, SecretStore& secrets)
    : m_location(std::move(location)), m_secrets(secrets) {
    theApp = this;
}

CRemoteApp::~CRemoteApp() {
    m_pMainWnd.reset();
    // An application object constructed later has taken the pointer over, and keeps it.
    if (theApp == this)
        theApp = nullptr;
}

QString CRemoteApp::SettingsPathFor(const QString& executablePath) {
    return PortableSettingsPath(executablePath);
}

bool CRemoteApp::InitInstance() {
    if (!InitSockets()) {
        fw::MessageBox(nullptr, QString::fromLatin1(LoadString(IDS_SOCKETS_INIT_FAILED)), "Kestrun",
                       fw::MessageIcon::Warning);
        return false;
    }
    CreateMainWindow();
    LoadSettings();
    // A logout's SIGTERM, Ctrl+C or a closed terminal close the window as its close box does,
    // so that the closing save below runs.
    fw::ShutdownSignals shutdown;
    QObject::connect(&shutdown, &fw::ShutdownSignals::Received, &m_alive,
                     [this] { CloseOnSignal(); });
    m_pMainWnd->DoModal();
    if (!SaveSettings()) {
        fw::MessageBox(nullptr,
                       "Kestrun could not save its settings to " + m_location.writeTo + ".",
                       "Kestrun", fw::MessageIcon::Warning);
    }
    m_pMainWnd.reset();
    return false;
}

void CRemoteApp::CloseOnSignal() {
    if (!m_pMainWnd)
        return;
    // Before the window shows, its start-up still runs: the close waits for the window.
    if (!m_pMainWnd->isVisible()) {
        QTimer::singleShot(100, &m_alive, [this] { CloseOnSignal(); });
        return;
    }
    m_pMainWnd->close();
}

CRemoteDlg* CRemoteApp::CreateMainWindow() {
    m_pMainWnd = std::make_unique<CRemoteDlg>();
    return m_pMainWnd.get();
}

void CRemoteApp::LoadSettings() {
    ProfileFile file(m_location.readFrom);
    LoadResult loaded = ::LoadSettings(file, m_secrets);
    m_settings = std::move(loaded.settings);
    if (!loaded.secretStoreError.isEmpty()) {
        WarnOfSecretStore("remembered servers come without their passwords: " +
                          loaded.secretStoreError);
    } else if (!loaded.secretStoreAsked) {
        // Nothing remembered needed the store; it is asked anyway, once the window has shown (its
        // library and the bus cost the first frame several milliseconds), so that a store that
        // is not there is told before a password is typed.
        auto check = [this] {
            m_secrets.CheckReachable(&m_alive, [this](const QString& error) {
                if (!error.isEmpty())
                    WarnOfSecretStore("rcon passwords will not be remembered: " + error);
            });
        };
        if (m_pMainWnd)
            fw::AfterFirstFrame(*m_pMainWnd, &m_alive, check);
        else
            check();
    }
}

void CRemoteApp::WarnOfSecretStore(const QString& line) {
    if (!std::exchange(m_secretStoreWarned, true))
        Warn(line);
}

bool CRemoteApp::SaveSettings() {
    // Until the first save has made the file to write, the lines to keep are those read.
    ProfileFile file(QFileInfo::exists(m_location.writeTo) ? m_location.writeTo
                                                           : m_location.readFrom,
                     m_location.writeTo);
    SaveResult saved = ::SaveSettings(file, m_secrets, m_settings);
    if (!saved.secretStoreError.isEmpty())
        WarnOfSecretStore("the passwords of remembered servers were not saved: " +
                          saved.secretStoreError);
    return saved.settingsWritten;
}
