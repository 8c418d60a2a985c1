#include "CChangeKeyDlg.h"

#include "CRemoteApp.h"
#include "CRemoteDlg.h"
#include "framework/DataExchange.h"
#include "resource.h"
#include "resources/Templates.h"

namespace {

CRemoteDlg* MainWindow() {
    CRemoteApp* app = AfxGetApp();
    return app ? app->MainWindow() : nullptr;
}

} // namespace

CChangeKeyDlg::CChangeKeyDlg(QWidget* parent)
    : fw::Dialog(kChangeKeyDialog, parent ? parent : MainWindow()) {
    if (CRemoteDlg* main = MainWindow()) {
        m_strNewValue = main->m_editValue;
        m_strKeyName = main->m_editKey;
    }
    // Every way out ends in done(): OK after its exchange, Cancel and Escape without one.
    connect(this, &QDialog::finished, this, &CChangeKeyDlg::OnDestroy);
}

CChangeKeyDlg::~CChangeKeyDlg() {
    DisconnectControls();
}

void CChangeKeyDlg::DoDataExchange(fw::DataExchange& dx) {
    fw::Dialog::DoDataExchange(dx);
    dx.Text(IDC_NEW_VALUE, m_strNewValue);
    dx.Text(IDC_KEY_NAME, m_strKeyName);
}

// After Cancel nothing was read from the controls, so the main window gets back what it gave.
void CChangeKeyDlg::OnDestroy() {
    if (CRemoteDlg* main = MainWindow()) {
        main->m_editKey = m_strKeyName;
        main->m_editValue = m_strNewValue;
    }
}
