// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/StepField.h"

#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionSpinBox>

StepField::StepField(QWidget* parent) : QAbstractSpinBox(parent) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setAccelerated(true);
}

void StepField::SetDigitsOnly() {
    lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
}

// As a spin box measures itself: its text's room, then the frame and arrows the style adds.
QSize StepField::sizeHint() const {
    ensurePolished();
    const int width = fontMetrics().horizontalAdvance(sample_ + QLatin1Char(' '));
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option,
                                     QSize(width, lineEdit()->sizeHint().height()), this);
}
