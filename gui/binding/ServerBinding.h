// SPDX-License-Identifier: GPL-3.0-or-later
// Which server the window's controls, lists and password belong to. The address, port and type
// controls name one server: a whole entry typed in the address field names the entry's server,
// and "Auto-detect" is any game. At each change of them the binding says what they name now, so
// that the window lets go of what belongs to another. The password field has an owner too: the
// server named when it was typed, or the history entry it came from.
#pragma once

#include <QByteArray>
#include <QObject>

#include "kestrun/core/GameType.h"
#include "models/ServerIdentity.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;

class ServerBinding : public QObject {
    Q_OBJECT
public:
    // The controls that name the server (the type buttons by their GameType ids), and the
    // password field.
    struct Controls {
        QComboBox* address = nullptr;
        QLineEdit* port = nullptr;
        QButtonGroup* types = nullptr;
        QLineEdit* password = nullptr;
    };
    ServerBinding(const Controls& controls, QObject* parent);

    // The server the controls name now.
    ServerIdentity Named() const;
    // Whether the controls still name `server`: an exchange's result is shown only then.
    bool StillNamed(const ServerIdentity& server) const;
    // The game whose button is checked; Unknown for "Auto-detect".
    kestrun::core::GameType CheckedType() const;

    // What the last set-up applied to the handle.
    const ServerIdentity& Applied() const { return applied_; }
    void SetApplied(const ServerIdentity& server) { applied_ = server; }

    // Fills the password field with a password for `owner` (empty: not known).
    void SetPassword(const QByteArray& password, const ServerIdentity& owner);
    // A password typed before any server was named is for the one it now goes to.
    void ClaimPassword(const ServerIdentity& server);
    // Whether the password in its field is for the server the controls name.
    bool OwnsPassword() const;
    // A password goes only to the server it was typed or remembered for: when `named` is at
    // another address or port, the field empties.
    void ForgetOtherPassword(const ServerIdentity& named);

signals:
    // The controls changed (typing included); `named` is what they name now, perhaps another
    // server.
    void NamedChanged(const ServerIdentity& named);

private:
    Controls controls_;
    ServerIdentity applied_;
    ServerIdentity passwordOwner_; // whom the password in its field is for; empty: not known
};
