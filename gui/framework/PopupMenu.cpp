// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/PopupMenu.h"

#include <QMenu>
#include <QTimer>

namespace fw {
namespace {

std::function<void(QMenu&)>& Hook() {
    static std::function<void(QMenu&)> hook;
    return hook;
}

} // namespace

QAction* PopupMenu(QMenu& menu, const QPoint& where) {
    if (Hook()) {
        QTimer::singleShot(0, &menu, [&menu] {
            if (std::function<void(QMenu&)> hook = Hook())
                hook(menu);
            if (menu.isVisible())
                menu.close();
        });
    }
    return menu.exec(where);
}

void SetPopupMenuHook(std::function<void(QMenu&)> hook) {
    Hook() = std::move(hook);
}

} // namespace fw
