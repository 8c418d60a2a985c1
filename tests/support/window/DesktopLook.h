// SPDX-License-Identifier: GPL-3.0-or-later
// A desktop's look for as long as a test needs it: a dark theme's palette, a style sheet.
#pragma once

#include <QApplication>
#include <QPalette>
#include <QString>

// The colours a desktop's dark theme gives its windows.
QPalette DarkPalette();

// The application's palette for as long as it lives.
class ScopedPalette {
public:
    explicit ScopedPalette(const QPalette& palette) : old_(QApplication::palette()) {
        QApplication::setPalette(palette);
    }
    ~ScopedPalette() { QApplication::setPalette(old_); }
    ScopedPalette(const ScopedPalette&) = delete;
    ScopedPalette& operator=(const ScopedPalette&) = delete;

private:
    QPalette old_;
};
