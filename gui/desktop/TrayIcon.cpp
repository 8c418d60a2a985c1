#include "TrayIcon.h"

#include <QWidget>

TrayIcon::TrayIcon(const QIcon& icon, QObject* parent) : QObject(parent), m_icon(icon) {
    m_icon.setToolTip(QStringLiteral("Kestrun"));
    // Some trays open the menu on any click and never report an activation: the menu opens too.
    m_menu.addAction(QStringLiteral("Open Kestrun"), this, &TrayIcon::Open);
    m_icon.setContextMenu(&m_menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    emit Open();
            });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_icon.show();
}

QString TrayIcon::CountsText(int up, int down) {
    return QStringLiteral("%1 up, %2 down").arg(up).arg(down);
}

void TrayIcon::SetCounts(int up, int down) {
    m_icon.setToolTip(CountsText(up, down));
}

void TrayIcon::ShowAndRaise(QWidget* window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
