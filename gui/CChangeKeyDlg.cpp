#include "CChangeKeyDlg.h"

#include "framework/DataExchange.h"
#include "resource.h"
#include "resources/Templates.h"

// After OK the members hold what the controls held; after Cancel nothing was read from the
// controls, so they are what the caller gave.
CChangeKeyDlg::CChangeKeyDlg(QByteArray keyName, QByteArray value, QWidget* parent)
    : fw::Dialog(kChangeKeyDialog, parent), m_strNewValue(std::move(value)),
      m_strKeyName(std::move(keyName)) {}

CChangeKeyDlg::~CChangeKeyDlg() {
    DisconnectControls();
}

void CChangeKeyDlg::DoDataExchange(fw::DataExchange& dx) {
    fw::Dialog::DoDataExchange(dx);
    dx.Text(IDC_NEW_VALUE, m_strNewValue);
    dx.Text(IDC_KEY_NAME, m_strKeyName);
}
