// SPDX-License-Identifier: GPL-3.0-or-later
// Modal message boxes owned by a window.
#pragma once

#include <functional>

#include <QFont>
#include <QString>
#include <QStringList>

class QWidget;

namespace fw {

enum class MessageIcon { None, Warning };

// Shows `text` with an OK button and waits until the user dismisses it. The box runs its own
// event loop, so timers keep firing meanwhile.
void MessageBox(QWidget* owner, const QString& text, const QString& caption,
                MessageIcon icon = MessageIcon::None);

// Asks `text` with two buttons and waits for the answer: true when the user pressed `yes`. The
// other, `no`, is the default and what Escape presses, since `yes` is what cannot be undone.
// `details`, when given, is what the box's "Show Details..." opens (a list of what it acts on).
bool Question(QWidget* owner, const QString& text, const QString& caption, const QString& yes,
              const QString& no, const QString& details = {});

// What a box showed, as a test sees it.
struct ShownMessageBox {
    QString caption;
    QString text;
    bool hasIcon = false;
    QStringList buttons;
    QString details; // the detailed text, empty when none
    int width = 0;   // as shown
    QFont font;      // the box's own
    // The button the hook presses, by its text (without '&'); empty: the one Escape presses.
    QString answer;
};

// Answers boxes instead of the user, for tests: each box, once open, calls the hook from inside
// its own event loop, then closes with the button the hook chose. An empty hook leaves boxes to
// the user again.
void SetMessageBoxHook(std::function<void(ShownMessageBox&)> hook);

} // namespace fw
