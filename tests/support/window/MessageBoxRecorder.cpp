// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageBoxRecorder.h"

#include "CRemoteApp.h"
#include "CRemoteDlg.h"
#include "framework/MessageBox.h"
#include "resources/resource.h"

#include <QLabel>

MessageBoxRecorder::MessageBoxRecorder() {
    fw::SetMessageBoxHook([this](fw::ShownMessageBox& box) {
        CRemoteDlg* main = AfxGetApp() ? AfxGetApp()->MainWindow() : nullptr;
        auto* status = main ? main->findChild<QLabel*>(QLatin1String(IDC_STATUS)) : nullptr;
        shown.append({box.caption, box.text, box.hasIcon, box.buttons, main && main->isVisible(),
                      box.width, box.font, status ? status->text() : QString(), box.details});
        if (whileOpen)
            whileOpen();
        box.answer = answer;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() {
    fw::SetMessageBoxHook({});
}

QStringList MessageBoxRecorder::Texts() const {
    QStringList texts;
    for (const Shown& box : shown)
        texts << box.text;
    return texts;
}
