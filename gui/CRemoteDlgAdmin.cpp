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

// Shows a view beside the window and closes it when the controls name another server: it only
// ever speaks of its own.
template <typename View>
void ShowFor(View* view, ServerBinding* binding) {
    QObject::connect(binding, &ServerBinding::NamedChanged, view,
                     [view](const ServerIdentity& named) {
                         if (!view->Server().sameServer(named))
                             view->reject();
                     });
    view->show();
    view->raise();
    view->activateWindow();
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
    if (!m_bans || !m_bans->Server().sameServer(*server)) {
        if (m_bans)
            m_bans->deleteLater();
        m_bans = new BansDialog(*m_remoteConsole, *server, this);
        ShowFor(m_bans.data(), m_binding);
    }
    m_bans->show();
    m_bans->raise();
    co_await m_bans->OnRefresh();
}

fw::Task<void> CRemoteDlg::OnMaps() {
    std::optional<ServerIdentity> server = co_await AdminServer();
    if (!server)
        co_return;
    if (!m_maps || !m_maps->Server().sameServer(*server)) {
        if (m_maps)
            m_maps->deleteLater();
        m_maps = new MapsDialog(*m_remoteConsole, *server, this);
        ShowFor(m_maps.data(), m_binding);
    }
    m_maps->show();
    m_maps->raise();
    co_await m_maps->OnRefresh();
}
