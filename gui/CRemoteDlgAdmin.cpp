// SPDX-License-Identifier: GPL-3.0-or-later
// The server's bans and maps: the window opens their views (admin/) for the server its controls
// name, once its game is known, and lets them go when the controls name another server.
#include "CRemoteDlg.h"

#include <optional>

#include <QLineEdit>

#include "admin/BansDialog.h"
#include "admin/MapsDialog.h"
#include "binding/ServerBinding.h"

namespace core = kestrun::core;

namespace {

// The view of `server`: the one open when it speaks of that server, else a new one shown beside
// the window, which closes when the controls name another server: it only ever speaks of its own.
template <typename View>
View* ViewOf(QPointer<View>& view, const ServerIdentity& server, RemoteConsole& console,
             ServerBinding* binding, QWidget* parent) {
    const bool made = !view || !view->Server().sameServer(server);
    if (made) {
        if (view)
            view->deleteLater();
        view = new View(console, server, parent);
        View* shown = view.data();
        QObject::connect(binding, &ServerBinding::NamedChanged, shown,
                         [shown](const ServerIdentity& named) {
                             if (!shown->Server().sameServer(named))
                                 shown->reject();
                         });
    }
    view->show();
    view->raise();
    if (made)
        view->activateWindow();
    return view.data();
}

} // namespace

// The commands of both views depend on the game: an auto-detected server is asked first.
fw::Task<std::optional<ServerIdentity>> CRemoteDlg::AdminServer() {
    // The refresh sets the server up: the entry's password in its field, its game detected.
    const ServerIdentity applied = m_binding->Applied();
    if (applied.isEmpty() || !m_binding->StillNamed(applied) ||
        m_session.Type() == core::GameType::Unknown) {
        if (co_await OnGetPublicStats() < 0)
            co_return std::nullopt;
    }
    ServerIdentity server = m_binding->Applied();
    if (server.isEmpty() || !m_binding->StillNamed(server) ||
        m_session.Type() == core::GameType::Unknown)
        co_return std::nullopt;
    if (m_ui.rconPassword->text().isEmpty()) {
        ReportError("No rcon password!");
        co_return std::nullopt;
    }
    server.type = m_session.Type();
    co_return server;
}

fw::Task<void> CRemoteDlg::OnBans() {
    std::optional<ServerIdentity> server = co_await AdminServer();
    if (!server)
        co_return;
    co_await ViewOf(m_bans, *server, *m_remoteConsole, m_binding, this)->OnRefresh();
}

fw::Task<void> CRemoteDlg::OnMaps() {
    std::optional<ServerIdentity> server = co_await AdminServer();
    if (!server)
        co_return;
    co_await ViewOf(m_maps, *server, *m_remoteConsole, m_binding, this)->OnRefresh();
}
