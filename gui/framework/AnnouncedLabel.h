// SPDX-License-Identifier: GPL-3.0-or-later
// A label whose every new text reaches a screen reader: Qt 6.4's QLabel changes its accessible
// name with its text but tells assistive technology nothing, so a status line changed unheard.
#pragma once

class QLabel;
class QString;

namespace fw {

// Sets the text and, when it differs, announces it as the label's new accessible name.
void SetAnnouncedText(QLabel* label, const QString& text);

} // namespace fw
