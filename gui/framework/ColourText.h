// SPDX-License-Identifier: GPL-3.0-or-later
// Texts with the games' colour codes as the window draws them: in runs of one colour each, every
// colour made readable on the background it is drawn on, whatever the desktop's palette.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

#include "kestrun/core/ColourCodes.h"

namespace fw {

using ColourDialect = kestrun::core::ColourDialect;

// A stretch of drawn text. An invalid colour stands for the widget's own text colour.
struct ColouredText {
    QString text;
    QColor colour;
};

// `colour`, blended over `background` by its alpha, with its lightness moved away from the
// background's as little as it takes to read well there (a contrast ratio of 4.5). Hue and
// saturation stay, so a name keeps the colours its player chose.
QColor ReadableOn(const QColor& colour, const QColor& background);

// The contrast ratio of two opaque colours, from 1 (the same) to 21 (black on white).
double ContrastRatio(const QColor& one, const QColor& other);

// `text`, bytes as a server sent them, in its runs with their colours readable on `background`.
QList<ColouredText> ColouredRuns(const QByteArray& text, ColourDialect dialect,
                                 const QColor& background);

// `text` without its colour codes, as the game shows it.
QString PlainText(const QByteArray& text, ColourDialect dialect);

} // namespace fw
