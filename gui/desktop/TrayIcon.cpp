// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrayIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

TrayIcon::TrayIcon(const QIcon& icon, QObject* parent)
    : QObject(parent), m_icon(icon), m_upIcon(icon), m_downIcon(WithDownBadge(icon)) {
    m_icon.setToolTip(QStringLiteral("Kestrun"));
    // Some trays open the menu on any click and never report an activation: the menu opens too.
    m_menu.addAction(QStringLiteral("Open Kestrun"), this, &TrayIcon::Open);
    m_menu.addAction(QStringLiteral("Quit"), this, &TrayIcon::Quit);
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
    // A down server is seen at a glance, without the pointer over the icon.
    m_icon.setIcon(down > 0 ? m_downIcon : m_upIcon);
}

QIcon TrayIcon::WithDownBadge(const QIcon& icon) {
    QIcon badged;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap = icon.pixmap(size);
        if (pixmap.isNull() || pixmap.size() != QSize(size, size)) {
            QPixmap fitted(size, size);
            fitted.fill(Qt::transparent);
            QPainter painter(&fitted);
            if (!pixmap.isNull())
                painter.drawPixmap(fitted.rect(), pixmap);
            pixmap = fitted;
        }
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal diameter = size * 0.55;
        const QRectF dot(size - diameter, size - diameter, diameter, diameter);
        painter.setPen(QPen(Qt::white, qMax(1.0, size / 16.0)));
        painter.setBrush(QColor(0xd0, 0x10, 0x10));
        painter.drawEllipse(dot.adjusted(0.5, 0.5, -0.5, -0.5));
        badged.addPixmap(pixmap);
    }
    return badged;
}

void TrayIcon::ShowAndRaise(QWidget* window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
