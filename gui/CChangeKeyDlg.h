// SPDX-License-Identifier: GPL-3.0-or-later
// "Change server key": asks for a new value of one server key or console variable. Its caller
// gives it the key and the value, and reads them back from it when it has closed.
#pragma once

#include <QByteArray>
#include <QDialog>

class QLabel;
class QLineEdit;

class CChangeKeyDlg : public QDialog {
    Q_OBJECT
public:
    CChangeKeyDlg(QByteArray keyName, QByteArray value, QWidget* parent = nullptr);

    // Shows the dialog until it closes; QDialog::Accepted after OK.
    int DoModal();

    // After OK, what the field held; after Cancel, what the caller gave.
    QByteArray m_strNewValue;
    QByteArray m_strKeyName;

protected:
    void accept() override;

private:
    QLabel* m_keyName;
    QLineEdit* m_newValue;
};
