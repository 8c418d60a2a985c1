#include "framework/MessageBox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace fw {
namespace {

std::function<void(const ShownMessageBox&)>& Hook() {
    static std::function<void(const ShownMessageBox&)> hook;
    return hook;
}

void Answer(QMessageBox& box) {
    ShownMessageBox shown;
    shown.caption = box.windowTitle();
    shown.text = box.text();
    shown.hasIcon = box.icon() != QMessageBox::NoIcon;
    for (QAbstractButton* button : box.buttons())
        shown.buttons << button->text().remove(QLatin1Char('&'));
    // A copy: the hook may replace itself, or open another box that calls it.
    if (std::function<void(const ShownMessageBox&)> hook = Hook())
        hook(shown);
    box.button(QMessageBox::Ok)->click();
}

} // namespace

void MessageBox(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    caption, text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText); // texts can hold what a server or a path holds
    if (Hook())
        QTimer::singleShot(0, &box, [&box] { Answer(box); }); // runs once the box's loop runs
    box.exec();
}

void SetMessageBoxHook(std::function<void(const ShownMessageBox&)> hook) {
    Hook() = std::move(hook);
}

} // namespace fw
