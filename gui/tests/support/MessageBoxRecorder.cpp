#include "MessageBoxRecorder.h"

#include "CRemoteApp.h"
#include "CRemoteDlg.h"
#include "framework/MessageBox.h"

MessageBoxRecorder::MessageBoxRecorder() {
    fw::SetMessageBoxHook([this](const fw::ShownMessageBox& box) {
        CRemoteDlg* main = AfxGetApp() ? AfxGetApp()->MainWindow() : nullptr;
        shown.append({box.caption, box.text, box.hasIcon, box.buttons, main && main->isVisible()});
        if (whileOpen)
            whileOpen();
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
