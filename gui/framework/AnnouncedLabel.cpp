// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/AnnouncedLabel.h"

#include <QAccessible>
#include <QLabel>

namespace fw {

void SetAnnouncedText(QLabel* label, const QString& text) {
    if (label->text() == text)
        return;
    label->setText(text);
    // Sent only after setText, so that a screen reader asking for the name in response gets the
    // new text.
    QAccessibleEvent changed(label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

} // namespace fw
