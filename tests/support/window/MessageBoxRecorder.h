// SPDX-License-Identifier: GPL-3.0-or-later
// Answers every message box that opens while it lives, and records what the user saw.
#pragma once

#include <functional>

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class MessageBoxRecorder {
public:
    struct Shown {
        QString caption;
        QString text;
        bool hasIcon;
        QStringList buttons;
        bool mainWindowVisible; // whether the main window was on screen behind it
        int width;
        QFont font;
        QString status; // the main window's status line while the box was open
        QString details;
    };

    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    QStringList Texts() const;
    QList<Shown> shown;

    // Runs inside each box while it is open, before it is answered (for example, to fire the
    // auto-update timer there).
    std::function<void()> whileOpen;
    // The button pressed in a box that asks, by its text; empty: the one Escape presses.
    QString answer;
};
