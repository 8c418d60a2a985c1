// SPDX-License-Identifier: GPL-3.0-or-later
#include "admin/DialogButton.h"

#include <QPushButton>

namespace admin {

QPushButton* DialogButton(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(QString(text).remove(QLatin1Char('&')).remove(QStringLiteral("...")));
    button->setAutoDefault(false);
    return button;
}

} // namespace admin
