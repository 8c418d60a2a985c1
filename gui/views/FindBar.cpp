// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/FindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "views/Console.h"

FindBar::FindBar(Console* console, QWidget* parent)
    : QWidget(parent), console_(console), field_(new QLineEdit(this)), result_(new QLabel(this)) {
    setObjectName(QStringLiteral("consoleFindBar"));
    setAccessibleName(QStringLiteral("Find in console"));
    auto* label = new QLabel(QStringLiteral("&Find:"), this);
    label->setBuddy(field_);
    field_->setObjectName(QStringLiteral("consoleFind"));
    field_->setAccessibleName(QStringLiteral("Find in console output"));
    auto* previous = new QToolButton(this);
    previous->setArrowType(Qt::UpArrow);
    previous->setToolTip(QStringLiteral("Previous (Shift+F3)"));
    previous->setAccessibleName(QStringLiteral("Find previous"));
    auto* next = new QToolButton(this);
    next->setArrowType(Qt::DownArrow);
    next->setToolTip(QStringLiteral("Next (F3)"));
    next->setAccessibleName(QStringLiteral("Find next"));
    auto* close = new QToolButton(this);
    close->setText(QStringLiteral("\u2715"));
    close->setToolTip(QStringLiteral("Close (Escape)"));
    close->setAccessibleName(QStringLiteral("Close find bar"));
    result_->setObjectName(QStringLiteral("consoleFindResult"));
    result_->setAccessibleName(QStringLiteral("Find result"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(field_, 1);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(result_);
    layout->addWidget(close);

    connect(field_, &QLineEdit::textEdited, this, [this] {
        // As it is typed, from where the console's selection starts, so that the match grows.
        QTextCursor cursor = console_->textCursor();
        cursor.setPosition(cursor.selectionStart());
        console_->setTextCursor(cursor);
        FindNext();
    });
    connect(next, &QToolButton::clicked, this, [this] { FindNext(); });
    connect(previous, &QToolButton::clicked, this, [this] { FindNext(true); });
    connect(close, &QToolButton::clicked, this, [this] {
        hide();
        console_->setFocus();
    });
    field_->installEventFilter(this);
    hide();
}

void FindBar::Open() {
    show();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
}

void FindBar::FindNext(bool backwards) {
    const bool found = field_->text().isEmpty() || console_->Find(field_->text(), backwards);
    result_->setText(found ? QString() : QStringLiteral("Not found"));
}

// The field keeps Enter and Escape to itself: they belong to the search, not to the window's
// default button or to the window.
bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F3:
            FindNext(shift);
            return true;
        case Qt::Key_Escape:
            hide();
            console_->setFocus();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
