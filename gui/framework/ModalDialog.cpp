// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ModalDialog.h"

#include <QDialog>
#include <QTimer>

namespace fw {
namespace {

std::function<void(QDialog&)>& Hook() {
    static std::function<void(QDialog&)> hook;
    return hook;
}

} // namespace

int RunModal(QDialog& dialog) {
    if (Hook()) {
        QTimer::singleShot(0, &dialog, [&dialog] { // runs once the dialog's loop runs
            if (std::function<void(QDialog&)> hook = Hook())
                hook(dialog);
            if (dialog.isVisible())
                dialog.close(); // as its close box does
        });
    }
    return dialog.exec();
}

void SetDialogHook(std::function<void(QDialog&)> hook) {
    Hook() = std::move(hook);
}

} // namespace fw
