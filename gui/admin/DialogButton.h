// SPDX-License-Identifier: GPL-3.0-or-later
// A button of the admin views: found by its object name, read by its text without the mnemonic
// or an ellipsis, and never the dialog's default, so that Enter in a field sends nothing.
#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace admin {

QPushButton* DialogButton(const QString& text, const char* name, QWidget* parent);

} // namespace admin
