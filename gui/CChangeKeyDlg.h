// "Change server key": asks for a new value of one server key or console variable. It takes the
// key and its value from the main window and hands them back there when it closes.
#pragma once

#include <QByteArray>

#include "framework/Dialog.h"

class CChangeKeyDlg : public fw::Dialog {
    Q_OBJECT
public:
    // Without a parent the dialog belongs to the application's main window.
    explicit CChangeKeyDlg(QWidget* parent = nullptr);
    ~CChangeKeyDlg() override;

    QByteArray m_strNewValue;
    QByteArray m_strKeyName;

protected:
    void DoDataExchange(fw::DataExchange& dx) override;
    void OnDestroy();
};
