// "Change server key": asks for a new value of one server key or console variable. Its caller
// gives it the key and the value, and reads them back from it when it has closed.
#pragma once

#include <QByteArray>

#include "framework/Dialog.h"

class CChangeKeyDlg : public fw::Dialog {
    Q_OBJECT
public:
    CChangeKeyDlg(QByteArray keyName, QByteArray value, QWidget* parent = nullptr);
    ~CChangeKeyDlg() override;

    QByteArray m_strNewValue;
    QByteArray m_strKeyName;

protected:
    void DoDataExchange(fw::DataExchange& dx) override;
};
