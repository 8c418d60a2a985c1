// SPDX-License-Identifier: GPL-3.0-or-later
#include "watch/SendDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/Text.h"

SendDialog::SendDialog(Kind kind, const QString& towards, int withoutPassword, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QLatin1String(kObjectName));
    const bool say = kind == Kind::Say;
    setWindowTitle(say ? QStringLiteral("Say") : QStringLiteral("Send Command"));
    auto* layout = new QFormLayout(this);
    auto* to = new QLabel(QStringLiteral("To %1.").arg(towards), this);
    to->setObjectName(QStringLiteral("sendTowards"));
    to->setWordWrap(true);
    layout->addRow(to);

    text_ = new QLineEdit(this);
    text_->setObjectName(QLatin1String(kTextName));
    text_->setAccessibleName(say ? QStringLiteral("Text to say") : QStringLiteral("Command"));
    auto* textLabel = new QLabel(say ? QStringLiteral("&Say:") : QStringLiteral("&Command:"), this);
    textLabel->setBuddy(text_);
    layout->addRow(textLabel, text_);

    password_ = new QLineEdit(this);
    password_->setObjectName(QLatin1String(kPasswordName));
    password_->setEchoMode(QLineEdit::Password);
    password_->setAccessibleName(QStringLiteral("Password for servers without one"));
    auto* passwordLabel =
        new QLabel(withoutPassword == 1 ? QStringLiteral("&Password for the server without one:")
                                        : QStringLiteral("&Password for servers without one:"),
                   this);
    passwordLabel->setBuddy(password_);
    layout->addRow(passwordLabel, password_);
    passwordLabel->setVisible(withoutPassword > 0);
    password_->setVisible(withoutPassword > 0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton* send = buttons->addButton(QStringLiteral("Send..."), QDialogButtonBox::AcceptRole);
    send->setObjectName(QStringLiteral("sendOk"));
    send->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
    // Nothing to send yet: nothing to go on with.
    send->setEnabled(false);
    connect(text_, &QLineEdit::textChanged, send,
            [send](const QString& text) { send->setEnabled(!text.trimmed().isEmpty()); });
}

QByteArray SendDialog::Text() const {
    return fw::FromWidget(text_->text());
}

QByteArray SendDialog::Password() const {
    return fw::FromWidget(password_->text());
}
