// SPDX-License-Identifier: GPL-3.0-or-later
// One server: where it is and which game it runs. Both programs name servers with it: the
// window's lists, history and watch list, kestrun-query's command line and files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kestrun/core/GameType.h"

namespace kestrun::core {

struct ServerAddress {
    std::string address; // as given: a host name or a numeric address, an IPv6 one unbracketed
    std::uint16_t port = 0;
    GameType type = GameType::Unknown; // Unknown: not known yet, learnt from the reply

    bool isEmpty() const { return address.empty() || port == 0; }

    // "address:port:TYPE" with the settings file's code, "??" for Unknown, an IPv6 address in
    // brackets ("[::1]:26000:DP"): how the history and the watch list keep a server.
    std::string storedForm() const;

    // "127.0.0.1:27960", "[::1]:26000": the server as a person reads it, where a datagram goes.
    std::string hostPort() const;

    // The same address (host names ignore case, as name lookups do) and port.
    bool sameEndpoint(const ServerAddress& other) const;

    // The same endpoint, and no game that contradicts the other's: a game not known yet (the
    // window's "Auto-detect") is any game.
    bool sameServer(const ServerAddress& other) const;

    friend bool operator==(const ServerAddress&, const ServerAddress&) = default;
};

// Exactly a stored form: a host, a port from 1 to 65535 and a two-letter type code, read as the
// window reads the code; nothing for any other text (a password behind it included).
std::optional<ServerAddress> serverFromStoredForm(std::string_view text);

} // namespace kestrun::core
