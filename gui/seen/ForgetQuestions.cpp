// SPDX-License-Identifier: GPL-3.0-or-later
#include "seen/ForgetQuestions.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "framework/MessageBox.h"
#include "framework/ModalDialog.h"
#include "seen/SeenNames.h"

bool confirmForgetServer(QWidget* owner, const QString& name) {
    return fw::Question(owner,
                        QStringLiteral("Forget every round and player session of %1 in the "
                                       "history? This cannot be undone.")
                            .arg(name),
                        QStringLiteral("Forget This Server"), QStringLiteral("&Forget"),
                        QStringLiteral("&Cancel"));
}

std::optional<int> askDaysToKeep(QWidget* owner) {
    QDialog dialog(owner);
    dialog.setObjectName(QLatin1String(seen::kForgetDaysDialog));
    dialog.setWindowTitle(QStringLiteral("Forget History Older Than"));
    auto* days = new QSpinBox(&dialog);
    days->setObjectName(QLatin1String(seen::kForgetDays));
    days->setRange(1, 3650);
    days->setValue(30);
    days->setSuffix(QStringLiteral(" days"));
    days->setAccessibleName(QStringLiteral("Days of history to keep"));
    auto* note = new QLabel(
        QStringLiteral("Rounds, points and sessions older than this are forgotten. This cannot "
                       "be undone."),
        &dialog);
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
    QPushButton* forget =
        buttons->addButton(QStringLiteral("&Forget"), QDialogButtonBox::AcceptRole);
    // Cancel is the default: Enter alone never forgets.
    buttons->button(QDialogButtonBox::Cancel)->setDefault(true);
    forget->setAutoDefault(false);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QFormLayout(&dialog);
    auto* label = new QLabel(QStringLiteral("&Keep the last:"), &dialog);
    label->setBuddy(days);
    layout->addRow(label, days);
    layout->addRow(note);
    layout->addRow(buttons);
    if (fw::RunModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return days->value();
}
