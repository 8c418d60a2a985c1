// SPDX-License-Identifier: GPL-3.0-or-later
// The window on the desktop: where it was, how its splitters and its lists' columns were set, and
// its help.
#include "CRemoteDlg.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>

#include "CRemoteApp.h"
#include "HelpDialog.h"
#include "WindowStateFile.h"
#include "views/ReportView.h"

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
    if (!state.listsSplitter.isEmpty())
        m_ui.listsSplitter->setSizes(state.listsSplitter);
    if (!state.consoleSplitter.isEmpty())
        m_ui.consoleSplitter->setSizes(state.consoleSplitter);
    if (state.geometry.isValid()) {
        QRect place(state.geometry.topLeft(), state.geometry.size().expandedTo(minimumSizeHint()));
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
    state.listsSplitter = m_ui.listsSplitter->sizes();
    state.consoleSplitter = m_ui.consoleSplitter->sizes();
    return state;
}

void CRemoteDlg::OnHelp() {
    if (!m_help)
        m_help = new HelpDialog(this);
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}
