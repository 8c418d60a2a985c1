// SPDX-License-Identifier: GPL-3.0-or-later
// Kestrun's icon in the desktop's tray: its tooltip sums up the watched servers ("7 up, 1 down"),
// the icon itself wears a red badge while any of them is down, and a click on it, or its menu's
// "Open Kestrun", brings the window back to the front; the menu's "Quit" ends the program. Make
// one beside the main window and tell it the counts after each round:
//
//     auto* tray = new TrayIcon(windowIcon(), this);
//     connect(tray, &TrayIcon::Open, this, [this] { TrayIcon::ShowAndRaise(this); });
//     tray->SetCounts(up, down);
//
// Where the desktop has no tray the icon stays hidden and the rest works the same.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

class QWidget;

class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(const QIcon& icon, QObject* parent = nullptr);

    // "7 up, 1 down".
    static QString CountsText(int up, int down);
    // The tooltip, and the icon: the badged one while `down` is above 0.
    void SetCounts(int up, int down);
    // The icon with a red dot in its lower right corner, at the sizes trays draw.
    static QIcon WithDownBadge(const QIcon& icon);

    // Out of the taskbar or from behind other windows, in the size it had: a minimized window
    // comes back as it was before, maximized or not.
    static void ShowAndRaise(QWidget* window);

    // The icon itself, which shows only where QSystemTrayIcon::isSystemTrayAvailable().
    QSystemTrayIcon& Icon() { return m_icon; }
    QMenu& Menu() { return m_menu; }

signals:
    void Open();
    void Quit();

private:
    QMenu m_menu; // first, so that it outlives the icon that shows it
    QSystemTrayIcon m_icon;
    QIcon m_upIcon;
    QIcon m_downIcon;
};
