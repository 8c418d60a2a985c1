// SPDX-License-Identifier: GPL-3.0-or-later
#include "binding/ServerBinding.h"

#include <string>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>

#include "base/Text.h"
#include "kestrun/core/HostPort.h"
#include "kestrun/core/ServerEntry.h"

namespace core = kestrun::core;
using core::GameType;

ServerBinding::ServerBinding(const Controls& controls, QObject* parent)
    : QObject(parent), controls_(controls) {
    setObjectName(QStringLiteral("serverBinding"));
    auto changed = [this] { emit NamedChanged(Named()); };
    connect(controls_.address, &QComboBox::editTextChanged, this, changed);
    connect(controls_.port, &QLineEdit::textChanged, this, changed);
    connect(controls_.types, &QButtonGroup::buttonToggled, this, changed);
    // A password typed is for the server the controls name as it is typed.
    connect(controls_.password, &QLineEdit::textEdited, this, [this] {
        ServerIdentity named = Named();
        passwordOwner_ = named.isEmpty() ? ServerIdentity{} : named;
    });
}

ServerIdentity ServerBinding::Named() const {
    const QByteArray text = fw::FromWidget(controls_.address->currentText());
    core::ServerEntryFields fields = core::scanServerEntry(fw::View(text));
    ServerIdentity named;
    // A bare IPv6 address is no entry: the field's text is the address, as SetupServer takes it.
    named.address = fields.address.empty() ? std::string(fw::View(text)) : fields.address;
    const QByteArray port =
        fields.port.empty() ? fw::FromWidget(controls_.port->text()) : fw::Bytes(fields.port);
    named.port = core::parsePort(fw::View(port)).value_or(0);
    named.type = fields.type.empty() ? CheckedType() : core::gameTypeFromSettingsCode(fields.type);
    return named;
}

bool ServerBinding::StillNamed(const ServerIdentity& server) const {
    return Named().sameServer(server);
}

GameType ServerBinding::CheckedType() const {
    for (GameType type : core::knownGameTypes()) {
        QAbstractButton* button = controls_.types->button(int(type));
        if (button != nullptr && button->isChecked())
            return type;
    }
    return GameType::Unknown;
}

void ServerBinding::SetPassword(const QByteArray& password, const ServerIdentity& owner) {
    controls_.password->setText(fw::ToWidget(password));
    passwordOwner_ = owner;
}

void ServerBinding::ClaimPassword(const ServerIdentity& server) {
    if (passwordOwner_.isEmpty() && !controls_.password->text().isEmpty())
        passwordOwner_ = server;
}

bool ServerBinding::OwnsPassword() const {
    return passwordOwner_.sameServer(Named());
}

void ServerBinding::ForgetOtherPassword(const ServerIdentity& named) {
    if (passwordOwner_.isEmpty() || passwordOwner_.sameEndpoint(named))
        return;
    controls_.password->clear();
    passwordOwner_ = {};
}
