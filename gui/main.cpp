// SPDX-License-Identifier: GPL-3.0-or-later
// Kestrun: watch and administer a QuakeWorld, Quake 2 or Quake 3: Arena server.
#include <QApplication>

#include "CRemoteApp.h"
#include "SecretLabels.h"
#include "SecretStore.h"
#include "SettingsLocation.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrun"));
    // Docks and task switchers match the window with org.kestrun.Kestrun.desktop by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kestrun.Kestrun"));
    KeychainSecretStore secrets(QStringLiteral("Kestrun"), std::chrono::seconds(5),
                                RconPasswordLabel);
    CRemoteApp app(FindSettingsLocation(QApplication::applicationFilePath()), secrets);
    app.InitInstance();
    return 0;
}
