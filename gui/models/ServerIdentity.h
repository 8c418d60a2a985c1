// SPDX-License-Identifier: GPL-3.0-or-later
// Which server something belongs to: a list's rows, a password, an exchange. The window compares
// what its controls name with it, so that nothing reaches a server it was not meant for.
#pragma once

#include <QByteArray>

#include "base/Text.h"
#include "kestrun/core/CaseBlindOrder.h"
#include "kestrun/core/GameType.h"

struct ServerIdentity {
    QByteArray address; // as typed: a host name or a numeric address, without brackets
    quint16 port = 0;
    kestrun::core::GameType type = kestrun::core::GameType::Unknown; // Unknown: not known yet

    bool IsEmpty() const { return address.isEmpty() || port == 0; }

    // The same address (host names ignore case) and port: where a datagram goes.
    bool SameEndpoint(const ServerIdentity& other) const {
        return port == other.port &&
               kestrun::core::compareNoCase(fw::View(address), fw::View(other.address)) == 0;
    }

    // The same endpoint, and no game that contradicts the other's: a game not known yet (the
    // "Auto-detect" button) is any game.
    bool SameServer(const ServerIdentity& other) const {
        using kestrun::core::GameType;
        return SameEndpoint(other) &&
               (type == GameType::Unknown || other.type == GameType::Unknown || type == other.type);
    }
};
