// SPDX-License-Identifier: GPL-3.0-or-later
// What to send to many servers: the text to say or the command, which servers it goes to, and a
// password for those that have none of their own.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

class QLineEdit;

class SendDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kObjectName = "sendDialog";
    static constexpr const char* kTextName = "sendText";
    static constexpr const char* kPasswordName = "sendPassword";

    enum class Kind { Say, Command };
    // `towards`: which servers, as the operator chose them ("the 3 selected servers"); the
    // password field shows only when `withoutPassword` of them have none.
    SendDialog(Kind kind, const QString& towards, int withoutPassword, QWidget* parent);

    QByteArray Text() const;
    QByteArray Password() const;

private:
    QLineEdit* text_;
    QLineEdit* password_;
};
