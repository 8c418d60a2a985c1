// The window on the desktop: where it was and how its lists' columns were laid out, its help, and
// the keys that reach what the mouse reaches.
#include "CRemoteDlg.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include "CRemoteApp.h"
#include "HelpDialog.h"
#include "WindowStateFile.h"
#include "framework/ReportList.h"
#include "resource.h"

namespace {

// Whether the window's title bar would be on some screen, where the mouse can take it.
bool OnAScreen(const QRect& place) {
    QRect titleBar(place.topLeft(), QSize(place.width(), 32));
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(titleBar))
            return true;
    }
    return false;
}

} // namespace

void CRemoteDlg::RestoreWindowState(const WindowState& state) {
    m_keyList->SetColumnWidths(state.serverInfosColumns);
    m_playerList->SetColumnWidths(state.playersColumns);
    if (state.geometry.isValid()) {
        QRect place(state.geometry.topLeft(), state.geometry.size().expandedTo(minimumSize()));
        // A window last seen on a screen that is gone comes back in the middle of this one.
        if (OnAScreen(place))
            setGeometry(place);
        else
            resize(place.size());
    }
    if (state.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

WindowState CRemoteDlg::CurrentWindowState() const {
    WindowState state;
    state.maximized = isMaximized();
    state.geometry = state.maximized && normalGeometry().isValid() ? normalGeometry() : geometry();
    state.serverInfosColumns = m_keyList->ColumnWidths();
    state.playersColumns = m_playerList->ColumnWidths();
    return state;
}

// Every way out, the close box, Escape and the session's end alike, hands the window's place
// back: it is the window's own, not part of what the close box alone saves.
void CRemoteDlg::done(int result) {
    if (CRemoteApp* app = AfxGetApp(); app && app->MainWindow() == this)
        app->m_windowState = CurrentWindowState();
    fw::Dialog::done(result);
}

void CRemoteDlg::ConnectShortcuts() {
    auto shortcut = [this](const QKeySequence& keys, auto handler) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, handler);
    };
    shortcut(QKeySequence::HelpContents, &CRemoteDlg::OnHelp);
    // A refresh from the keyboard is the button's click, so it does what the button does.
    shortcut(QKeySequence(Qt::Key_F5), [this] { Item<QPushButton>(IDC_GET_STATS)->click(); });
}

void CRemoteDlg::OnHelp() {
    if (!m_help)
        m_help = new HelpDialog(this);
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

HelpDialog* CRemoteDlg::Help() const {
    return m_help;
}
