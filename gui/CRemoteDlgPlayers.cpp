// SPDX-License-Identifier: GPL-3.0-or-later
// Who is who and acting on a player: the players' ids and addresses read from rcon status on
// demand, and the player menu's entries after "Kick!" (a kick with a reason, a ban, copying).
// Every kick and ban asks first, naming the server, the player and the exact command, and goes
// through SendCommand like any other command.
#include "CRemoteDlg.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QInputDialog>
#include <QMenu>

#include "base/Text.h"
#include "binding/ServerBinding.h"
#include "framework/MessageBox.h"
#include "framework/ModalDialog.h"
#include "kestrun/core/AdminReplies.h"
#include "resources/Resources.h"
#include "views/ReportView.h"

namespace core = kestrun::core;

namespace {

QByteArray Bytes(const std::string& text) {
    return QByteArray::fromStdString(text);
}

// A line of text the operator types; nothing when the dialog was cancelled.
std::optional<QByteArray> AskText(QWidget* owner, const QString& title, const QString& label) {
    QInputDialog dialog(owner);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::TextInput);
    if (fw::RunModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return fw::FromWidget(dialog.textValue());
}

QAction* AddEntry(QMenu& menu, const char* text, const std::string& refusal) {
    QAction* action = menu.addAction(QString::fromLatin1(text));
    if (!refusal.empty()) {
        action->setEnabled(false);
        action->setToolTip(fw::ToWidget(Bytes(refusal)));
    }
    return action;
}

} // namespace

QHash<QAction*, std::function<void()>> CRemoteDlg::AddPlayerActions(QMenu& menu) {
    const core::GameType type = m_status.Players().Source().type;
    const core::AdminAbilities can = core::adminAbilities(type);
    QHash<QAction*, std::function<void()>> actions;
    menu.setToolTipsVisible(true); // a disabled entry's tooltip says why

    const core::AdminCommand withReason = core::kickCommand(0, "player", "reason", type);
    actions.insert(AddEntry(menu, kPlayerMenuMore.kickWithReason,
                            can.kickWithReason ? "" : withReason.refusal),
                   [this] { static_cast<void>(OnKickWithReason()); });

    QMenu* ban = menu.addMenu(QString::fromLatin1(kPlayerMenuMore.ban));
    ban->setToolTipsVisible(true);
    if (!can.temporaryBans && !can.permanentBans) {
        ban->menuAction()->setEnabled(false);
        ban->menuAction()->setToolTip(
            fw::ToWidget(Bytes(core::banDurationRefusal(std::nullopt, type))));
    }
    using std::chrono::seconds;
    if (can.temporaryBans) {
        const std::pair<const char*, seconds> durations[] = {
            {kPlayerMenuMore.tenMinutes, seconds(600)},
            {kPlayerMenuMore.oneHour, seconds(3600)},
            {kPlayerMenuMore.oneDay, seconds(86400)}};
        for (const auto& [text, length] : durations)
            actions.insert(ban->addAction(QString::fromLatin1(text)),
                           [this, length] { static_cast<void>(OnBan(core::BanDuration(length))); });
        actions.insert(ban->addAction(QString::fromLatin1(kPlayerMenuMore.otherDuration)),
                       [this] { static_cast<void>(OnBan(std::nullopt)); });
    }
    if (can.permanentBans)
        actions.insert(ban->addAction(QString::fromLatin1(kPlayerMenuMore.permanent)),
                       [this] { static_cast<void>(OnBan(core::BanDuration())); });

    menu.addSeparator();
    actions.insert(menu.addAction(QString::fromLatin1(kPlayerMenuMore.copyName)),
                   [this] { OnCopyName(); });
    actions.insert(
        AddEntry(menu, kPlayerMenuMore.copyAddress, core::playerStatusCommand(type).refusal),
        [this] { static_cast<void>(OnCopyAddress()); });
    return actions;
}

fw::Task<bool> CRemoteDlg::ReadPlayerDetails() {
    const ServerIdentity server = m_status.Players().Source();
    if (server.isEmpty())
        co_return false;
    const core::AdminCommand status = core::playerStatusCommand(server.type);
    if (!status) {
        ReportError(Bytes(status.refusal));
        co_return false;
    }
    const std::optional<ServerSession::Reply> reply =
        co_await m_remoteConsole->Ask(Bytes(status.command), RemoteConsole::Shown::NotShown);
    // The details belong to the server they were read from, and to no other.
    if (!reply || !m_binding->StillNamed(server) || !m_status.Players().Source().sameServer(server))
        co_return false;
    m_status.ShowDetails(server, core::parsePlayerStatus(reply->text.toStdString(), server.type));
    co_return true;
}

// Ping, the last column until now, had the list's spare width, and the name may have had most of
// the rest: they give room up, so that the details show without scrolling sideways.
void CRemoteDlg::FitPlayerDetails() {
    using Column = PlayerListModel::Column;
    ReportView& list = *m_playerList;
    const int quarter = list.viewport()->width() / 4;
    for (Column column :
         {PlayerListModel::PingColumn, PlayerListModel::IdColumn, PlayerListModel::AddressColumn}) {
        list.setColumnWidth(column, 0);
        list.WidenColumnToFit(column, quarter);
    }
    const int room = list.viewport()->width() - list.columnWidth(PlayerListModel::PointsColumn) -
                     list.columnWidth(PlayerListModel::PingColumn) -
                     list.columnWidth(PlayerListModel::IdColumn) -
                     std::max(list.columnWidth(PlayerListModel::AddressColumn), quarter);
    if (list.columnWidth(PlayerListModel::NameColumn) > room)
        list.setColumnWidth(PlayerListModel::NameColumn, std::max(room, quarter));
}

fw::Task<void> CRemoteDlg::OnPlayerDetails(bool on) {
    for (int column : {PlayerListModel::IdColumn, PlayerListModel::AddressColumn})
        m_playerList->setColumnHidden(column, !on);
    if (on)
        FitPlayerDetails();
    if (on && !m_status.Players().Source().isEmpty())
        co_await ReadPlayerDetails();
}

fw::Task<void> CRemoteDlg::OnGetPublicStatsClicked() {
    const int result = co_await OnGetPublicStats();
    if (result == 0 && m_ui.playerDetails->isChecked())
        co_await ReadPlayerDetails();
}

fw::Task<std::optional<PlayerListModel::Details>> CRemoteDlg::MenuPlayerDetails() {
    const QByteArray key = kestrun::core::namesPlayersByUserid(m_status.Players().Source().type)
                               ? QByteArray::number(m_kickPlayer.player.userid)
                               : m_kickPlayer.player.name;
    auto known = [&]() -> std::optional<PlayerListModel::Details> {
        for (int row = 0; row < m_status.Players().Count(); ++row) {
            if (m_status.Players().KeyOf(row) != key)
                continue;
            if (const PlayerListModel::Details* details = m_status.Players().DetailsOf(row))
                return *details;
            break;
        }
        return std::nullopt;
    };
    // A player who joined after the last reading is read again rather than called absent.
    std::optional<PlayerListModel::Details> details = known();
    if (!details) {
        const bool read = co_await ReadPlayerDetails();
        if (!read)
            co_return std::nullopt;
        details = known();
    }
    if (!details)
        ReportError("The player \"" + m_kickTarget + "\" is not in the server's rcon status.");
    co_return details;
}

fw::Task<void> CRemoteDlg::OnKickWithReason() {
    const ServerIdentity server = m_status.Players().Source();
    if (m_kickPlayer.player.record < 0 || server.isEmpty())
        co_return;
    if (!core::adminAbilities(server.type).kickWithReason) {
        ReportError(Bytes(core::kickCommand(0, "player", "reason", server.type).refusal));
        co_return;
    }
    const std::optional<QByteArray> reason =
        AskText(this, QStringLiteral("Kick with Reason"),
                QStringLiteral("Why is %1 kicked?").arg(fw::ToWidget(m_kickTarget)));
    if (!reason)
        co_return;
    const std::optional<PlayerListModel::Details> details = co_await MenuPlayerDetails();
    if (!details)
        co_return;
    const core::AdminCommand kick = core::kickCommand(
        details->id, m_kickPlayer.player.name.toStdString(), reason->toStdString(), server.type);
    if (!kick) {
        ReportError(Bytes(kick.refusal));
        co_return;
    }
    const QByteArray question = "Kick " + m_kickPlayer.plainName + " from " +
                                Bytes(server.hostPort()) + "?\n\nCommand: " + Bytes(kick.command);
    if (!fw::Question(this, fw::ToWidget(question), windowTitle(), QStringLiteral("Kick"),
                      QStringLiteral("Cancel")))
        co_return;
    if (!m_binding->StillNamed(server) || !m_status.Players().Source().sameServer(server))
        co_return;
    if (!KickPlayerListed()) {
        ReportError("The player \"" + m_kickTarget + "\" has left the server; nobody was kicked.");
        co_return;
    }
    co_await SendCommand(Bytes(kick.command));
}

fw::Task<void> CRemoteDlg::OnBan(std::optional<core::BanDuration> duration) {
    const ServerIdentity server = m_status.Players().Source();
    if (m_kickPlayer.player.record < 0 || server.isEmpty())
        co_return;
    if (!duration) {
        const std::optional<QByteArray> typed =
            AskText(this, QStringLiteral("Ban"),
                    QStringLiteral("How long is %1 banned? (10m, 1h, 1d, 2w, or seconds)")
                        .arg(fw::ToWidget(m_kickTarget)));
        if (!typed)
            co_return;
        duration = core::parseBanDuration(typed->trimmed().toStdString());
        if (!duration) {
            ReportError("\"" + *typed +
                        "\" is no duration: give a number of minutes (10m), hours (1h), days "
                        "(1d), weeks (2w) or seconds.");
            co_return;
        }
    }
    // The engine's refusal comes before any reading of its status.
    if (const std::string why = core::banDurationRefusal(*duration, server.type); !why.empty()) {
        ReportError(Bytes(why));
        co_return;
    }
    const std::optional<PlayerListModel::Details> details = co_await MenuPlayerDetails();
    if (!details)
        co_return;
    const std::string address = core::banAddressOf(details->address.toStdString());
    if (address.empty()) {
        ReportError("The player \"" + m_kickTarget +
                    "\" has no address to ban (rcon status says \"" + details->address + "\").");
        co_return;
    }
    const core::AdminCommand ban = core::banCommand(address, *duration, server.type);
    if (!ban) {
        ReportError(Bytes(ban.refusal));
        co_return;
    }
    const QByteArray howLong = duration->has_value()
                                   ? "for " + Bytes(core::describeBanDuration(*duration))
                                   : "permanently";
    const QByteArray question = "Ban " + m_kickPlayer.plainName + " (" + Bytes(address) + ") on " +
                                Bytes(server.hostPort()) + " " + howLong +
                                "?\n\nCommand: " + Bytes(ban.command);
    if (!fw::Question(this, fw::ToWidget(question), windowTitle(), QStringLiteral("Ban"),
                      QStringLiteral("Cancel")))
        co_return;
    if (!m_binding->StillNamed(server) || !m_status.Players().Source().sameServer(server))
        co_return;
    if (!KickPlayerListed()) {
        ReportError("The player \"" + m_kickTarget + "\" has left the server; nobody was banned.");
        co_return;
    }
    co_await SendCommand(Bytes(ban.command));
}

void CRemoteDlg::OnCopyName() {
    QApplication::clipboard()->setText(fw::ToWidget(m_kickPlayer.plainName));
}

fw::Task<void> CRemoteDlg::OnCopyAddress() {
    if (m_kickPlayer.player.record < 0 || m_status.Players().Source().isEmpty())
        co_return;
    const std::optional<PlayerListModel::Details> details = co_await MenuPlayerDetails();
    if (details)
        QApplication::clipboard()->setText(fw::ToWidget(details->address));
}
