#include "MessageBoxRecorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "CRemoteApp.h"
#include "CRemoteDlg.h"

MessageBoxRecorder::MessageBoxRecorder() {
    // The timer fires inside the message box's own event loop, as any timer does.
    connect(&poll_, &QTimer::timeout, this, &MessageBoxRecorder::AnswerOpenBox);
    poll_.start(5);
}

QStringList MessageBoxRecorder::Texts() const {
    QStringList texts;
    for (const Shown& box : shown)
        texts << box.text;
    return texts;
}

void MessageBoxRecorder::AnswerOpenBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("recorded").toBool())
        return;
    box->setProperty("recorded", true);
    QStringList buttons;
    for (QAbstractButton* button : box->buttons())
        buttons << button->text().remove('&');
    CRemoteDlg* main = AfxGetApp() ? AfxGetApp()->MainWindow() : nullptr;
    shown.append({box->windowTitle(), box->text(), box->icon() != QMessageBox::NoIcon, buttons,
                  main && main->isVisible()});
    // Answered from a fresh event rather than from this timer's own slot: Qt does not fire a
    // timer again while its slot runs, so a box opened meanwhile would never be answered.
    QTimer::singleShot(0, this, [this, box = QPointer<QMessageBox>(box)] {
        if (whileOpen)
            whileOpen();
        if (box)
            box->button(QMessageBox::Ok)->click();
    });
}
