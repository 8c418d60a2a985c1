// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/MessageBox.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace fw {
namespace {

std::function<void(ShownMessageBox&)>& Hook() {
    static std::function<void(ShownMessageBox&)> hook;
    return hook;
}

void Answer(QMessageBox& box) {
    ShownMessageBox shown;
    shown.caption = box.windowTitle();
    shown.text = box.text();
    shown.hasIcon = box.icon() != QMessageBox::NoIcon;
    for (QAbstractButton* button : box.buttons())
        shown.buttons << button->text().remove(QLatin1Char('&'));
    shown.details = box.detailedText();
    shown.width = box.width();
    shown.font = box.font();
    // A copy: the hook may replace itself, or open another box that calls it.
    if (std::function<void(ShownMessageBox&)> hook = Hook())
        hook(shown);
    for (QAbstractButton* button : box.buttons()) {
        if (!shown.answer.isEmpty() && button->text().remove(QLatin1Char('&')) == shown.answer) {
            button->click();
            return;
        }
    }
    box.escapeButton()->click();
}

// The desktop draws the caption in the box's title bar beside its icon and up to three buttons,
// in a font often bold and a little larger than the box's; Qt sizes a box by its text alone and
// leaves a short message's title cut ("Kestr… Error").
int TitleBarWidth(const QMessageBox& box) {
    QFont title = box.font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.2);
    const QFontMetrics metrics(title);
    const int iconAndButtons = 4 * 2 * metrics.height() + 2 * metrics.height(); // and margins
    return metrics.horizontalAdvance(box.windowTitle()) + iconAndButtons;
}

// QMessageBox fixes its own size from its layout each time it shows, so the room goes into the
// layout: an empty row as wide as the title bar needs.
void MakeRoomForTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr)
        return;
    grid->addItem(new QSpacerItem(TitleBarWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

void Run(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText); // texts can hold what a server or a path holds
    MakeRoomForTitle(box);
    if (Hook())
        QTimer::singleShot(0, &box, [&box] { Answer(box); }); // runs once the box's loop runs
    box.exec();
}

} // namespace

void MessageBox(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    caption, text, QMessageBox::Ok, owner);
    box.setEscapeButton(QMessageBox::Ok);
    Run(box);
}

bool Question(QWidget* owner, const QString& text, const QString& caption, const QString& yes,
              const QString& no, const QString& details) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, owner);
    if (!details.isEmpty())
        box.setDetailedText(details);
    QPushButton* yesButton = box.addButton(yes, QMessageBox::AcceptRole);
    QPushButton* noButton = box.addButton(no, QMessageBox::RejectRole);
    box.setDefaultButton(noButton);
    box.setEscapeButton(noButton);
    Run(box);
    return box.clickedButton() == yesButton;
}

void SetMessageBoxHook(std::function<void(ShownMessageBox&)> hook) {
    Hook() = std::move(hook);
}

} // namespace fw
