// SPDX-License-Identifier: GPL-3.0-or-later
// A text field with arrows beside it that step its number. The arrows, the Up and Down keys and
// the wheel report each step and leave the text alone: the window's handler reads the number and
// writes the new text, so that any text can stand in the field, as typed.
#pragma once

#include <QAbstractSpinBox>
#include <QLineEdit>

class StepField : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit StepField(QWidget* parent = nullptr);

    QLineEdit* Edit() const { return lineEdit(); }
    // Only digits can be typed.
    void SetDigitsOnly();
    // The field is wide enough for `sample` and its arrows.
    void SetWidthFor(const QString& sample) {
        sample_ = sample;
        updateGeometry();
    }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    void stepBy(int steps) override { emit Stepped(steps); }

signals:
    // +1 for each step up, -1 for each step down.
    void Stepped(int steps);

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    QString sample_ = QStringLiteral("00000");
};
