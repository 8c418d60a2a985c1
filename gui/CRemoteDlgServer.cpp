// SPDX-License-Identifier: GPL-3.0-or-later
// Server selection and connection settings: the history entries, the type buttons and ports, the
// set-up of the server handle before every query, and what belongs to which server.
#include "CRemoteDlg.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "base/Text.h"
#include "base/Worker.h"
#include "binding/ServerBinding.h"
#include "kestrun/core/GameType.h"
#include "kestrun/core/Histories.h"
#include "kestrun/core/HostPort.h"
#include "kestrun/core/ServerEntry.h"
#include "models/ListRoles.h"
#include "views/StepField.h"
#include "watch/WatchedServers.h"

namespace {

namespace core = kestrun::core;
using core::GameType;

// strtol's reading: leading blanks and a sign, then digits; 0 without any.
long LeadingNumber(const QByteArray& text) {
    return std::strtol(text.constData(), nullptr, 10);
}

// Only a text that differs goes in, so that the cursor of someone typing there stays put.
void SetFieldText(QLineEdit* field, const QByteArray& text) {
    if (field->text() != fw::ToWidget(text))
        field->setText(fw::ToWidget(text));
}

// The radio button of a game; "Auto-detect" for Unknown.
QAbstractButton* TypeButtonOf(const MainDialogUi& ui, GameType type) {
    QAbstractButton* button = ui.typeButtons->button(int(type));
    return button != nullptr ? button : ui.typeButtons->button(int(GameType::Unknown));
}

} // namespace

// One button of the group is always checked; checking one clears the others.
void CRemoteDlg::CheckTypeButton(GameType type) {
    TypeButtonOf(m_ui, type)->setChecked(true);
}

void CRemoteDlg::OnServerControlsChanged(const ServerIdentity& named) {
    ForgetOtherServer(named);
    m_binding->ForgetOtherPassword(named);
    ForgetOtherCommands(named);
    m_completion->ForgetOtherServer(named);
    // "Watching 127.0.0.1:26001:DP." speaks of that server only.
    if (!m_watchStatus.isEmpty() && !m_watchStatusServer.sameServer(named)) {
        if (fw::FromWidget(m_ui.status->text()) == m_watchStatus)
            SetStatus("Ready.");
        m_watchStatus.clear();
    }
}

// So that nothing of the previous server stays under the new one's name, and no key edit or kick
// taken from a list can reach another server than the one it was filled from.
void CRemoteDlg::ForgetOtherServer(const ServerIdentity& named) {
    if (m_status.ForgetPlayers(named)) {
        m_ui.playersLabel->setText(m_status.PlayersLabel());
        m_session.ForgetStatus();
    }
    if (m_status.ForgetKeys(named)) {
        m_ui.keyFilter->clear(); // a filter typed for those keys would narrow the next server's
    }
}

bool CRemoteDlg::LoadServerEntry(const QByteArray& entry) {
    if (entry.isEmpty())
        return false;
    core::ServerEntryFields fields = core::scanServerEntry(fw::View(entry));
    if (!fields.address.empty())
        SetFieldText(m_addressBox->lineEdit(), fw::Bytes(fields.address));
    if (!fields.port.empty())
        SetFieldText(m_ui.port->Edit(), fw::Bytes(fields.port));
    if (!fields.type.empty()) {
        GameType type = core::gameTypeFromSettingsCode(fields.type);
        CheckTypeButton(type);
        m_cvarsAllowed = core::hasConsoleVariables(type);
        UpdateActions();
    }
    if (!fields.password.empty())
        m_binding->SetPassword(fw::Bytes(fields.password), m_binding->Named());
    return true;
}

// The timer stops before the box shows: a tick must not come while the failure is being told.
bool CRemoteDlg::FailSetup(const QByteArray& message, const QByteArray& cause) {
    KillTimer(AUTO_UPDATE_TIMER);
    ReportError(message, cause);
    return false;
}

fw::Task<bool> CRemoteDlg::SetupServer() {
    Exchange exchange(*this);
    if (!LoadServerEntry(fw::FromWidget(m_addressBox->currentText())))
        co_return FailSetup("No server address!");

    m_strAddress = fw::FromWidget(m_addressBox->currentText());
    m_strPort = fw::FromWidget(m_ui.port->text());
    if (m_strPort.isEmpty())
        co_return FailSetup("No server port!");
    // Never a port nobody typed: "70000" is not 4464, "-1" not 65535.
    std::optional<std::uint16_t> port = core::parsePort(fw::View(m_strPort));
    if (!port)
        co_return FailSetup("Bad server port! A port is a number from 1 to 65535.");

    ServerSession::Settings settings;
    settings.server = {std::string(fw::View(m_strAddress)), *port, m_binding->CheckedType()};
    m_binding->ClaimPassword(settings.server);
    m_strPassword = fw::FromWidget(m_ui.rconPassword->text());
    settings.password = m_strPassword;
    m_binding->SetApplied(settings.server);
    ForgetOtherServer(settings.server);
    // A watched server asked from here waits its next round, so that both together stay within
    // the rate its engine allows.
    m_watched->AskedElsewhere(settings.server);
    co_await m_session.Apply(settings); // a failed lookup shows as no reply to the query
    if (settings.server.type != GameType::Unknown)
        co_return true;

    co_await AutoDetectType(); // which leaves the handle set to the game it found
    GameType type = m_session.Type();
    if (type != GameType::Unknown) {
        ServerIdentity applied = m_binding->Applied();
        applied.type = type;
        m_binding->SetApplied(applied);
        // The user may have named another server meanwhile; the button then stays theirs.
        if (m_binding->StillNamed(applied))
            CheckTypeButton(type);
        co_return true;
    }
    CheckTypeButton(GameType::Unknown);
    co_return FailSetup("Unable to auto-detect server type.", m_session.WhyNoReply());
}

fw::Task<int> CRemoteDlg::AutoDetectType() {
    SetStatus("Auto-detecting server type...");

    GameType found = co_await m_session.DetectType();
    if (found == GameType::Unknown)
        KillTimer(AUTO_UPDATE_TIMER);
    co_return core::libraryCode(found);
}

void CRemoteDlg::RememberServer() {
    // An IPv6 address goes in brackets, which keep its colons apart from the entry's.
    const core::ServerAddress server{std::string(fw::View(m_strAddress)),
                                     m_session.Server().get_udp_port(), m_session.Type()};
    QByteArray key = fw::Bytes(server.storedForm());
    // The key ends with the type code, so this finds the server's earlier entry whatever its
    // password, and never an entry of a longer address.
    QByteArray entry = key + ':' + m_strPassword;

    // The field keeps what it holds, typed meanwhile or not: the list changes under it.
    const QString field = m_addressBox->currentText();
    const int cursor = m_addressBox->lineEdit()->cursorPosition();
    {
        QSignalBlocker quiet(m_addressBox);
        m_addressBox->setCurrentIndex(-1);
        m_session.servers.Remember(key, entry);
        m_addressBox->setEditText(field);
    }
    m_addressBox->lineEdit()->setCursorPosition(cursor);
}

void CRemoteDlg::OnSelEndOkServerAddress(int index) {
    if (index < 0)
        return;
    QByteArray entry = m_session.servers.index(index).data(ListRoles::Entry).toByteArray();
    // The entry's own password, or none: never the password of the server chosen before.
    m_binding->SetPassword({}, {});
    LoadServerEntry(entry);
    m_strAddress = fw::FromWidget(m_addressBox->currentText());
    // A whole server, not an address half typed: the next auto-update tick asks it.
    m_chosenServer = m_binding->Named();
    SetDefaultButton(m_ui.getStats);
}

void CRemoteDlg::OnDeltaPosPortSpin(int step) {
    m_strPort = fw::FromWidget(m_ui.port->text());
    // Within the ports there are; a number far outside counts as just outside.
    long value = std::clamp(std::clamp(LeadingNumber(m_strPort), 0L, 65536L) - step, 1L, 65535L);
    m_ui.port->Edit()->setText(QString::number(value));
}

void CRemoteDlg::ApplyTypeButton(GameType type) {
    m_strPort = fw::FromWidget(m_ui.port->text());
    if (m_ui.defaultPort->isChecked() || m_strPort.isEmpty())
        m_ui.port->Edit()->setText(QString::number(core::defaultPort(type)));
    m_cvarsAllowed = core::hasConsoleVariables(type);
    UpdateActions();
}

// A game's button takes its default port when asked; "Auto-detect" leaves the port alone.
void CRemoteDlg::OnType(GameType type) {
    if (type == GameType::Unknown) {
        m_cvarsAllowed = true;
        UpdateActions();
        return;
    }
    ApplyTypeButton(type);
}

// The buttons' handlers by their frozen names; the buttons themselves reach OnType by their id.
void CRemoteDlg::OnTypeQw() {
    OnType(GameType::QuakeWorld);
}

void CRemoteDlg::OnTypeQ2() {
    OnType(GameType::Quake2);
}

void CRemoteDlg::OnTypeQ3() {
    OnType(GameType::Quake3);
}

void CRemoteDlg::OnTypeDp() {
    OnType(GameType::DarkPlaces);
}

void CRemoteDlg::OnTypeAuto() {
    OnType(GameType::Unknown);
}

ServerIdentity CRemoteDlg::NamedServer() const {
    return m_binding->Named();
}

ServerIdentity CRemoteDlg::AppliedServer() const {
    return m_binding->Applied();
}
