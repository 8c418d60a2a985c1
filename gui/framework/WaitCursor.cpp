// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/WaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace fw {
namespace {
int depth = 0;
}

void BeginWaitCursor() {
    if (depth++ == 0)
        QApplication::setOverrideCursor(Qt::BusyCursor); // the window still takes input
}

void EndWaitCursor() {
    if (depth > 0 && --depth == 0)
        QApplication::restoreOverrideCursor();
}

int WaitCursorDepth() {
    return depth;
}

} // namespace fw
