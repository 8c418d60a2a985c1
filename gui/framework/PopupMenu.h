// SPDX-License-Identifier: GPL-3.0-or-later
// A pop-up menu at a point of the screen, run modally until an item is chosen or it is dismissed.
#pragma once

#include <functional>

class QAction;
class QMenu;
class QPoint;

namespace fw {

// Returns the chosen item, or null.
QAction* PopupMenu(QMenu& menu, const QPoint& where);

// Chooses instead of the user, for tests: each menu, once open, calls the hook from inside its
// own event loop; the hook chooses an item as a user would, and a menu still open afterwards is
// dismissed. An empty hook leaves menus to the user again.
void SetPopupMenuHook(std::function<void(QMenu&)> hook);

} // namespace fw
