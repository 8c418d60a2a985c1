// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/ServerAddress.h"

#include "kestrun/core/CaseBlindOrder.h"
#include "kestrun/core/HostPort.h"
#include "kestrun/core/ServerEntry.h"

namespace kestrun::core {

std::string ServerAddress::storedForm() const {
    return hostPort() + ':' + std::string(settingsCode(type));
}

std::string ServerAddress::hostPort() const {
    return bracketedHost(address) + ':' + std::to_string(port);
}

bool ServerAddress::sameEndpoint(const ServerAddress& other) const {
    return port == other.port && compareNoCase(address, other.address) == 0;
}

bool ServerAddress::sameServer(const ServerAddress& other) const {
    return sameEndpoint(other) &&
           (type == GameType::Unknown || other.type == GameType::Unknown || type == other.type);
}

std::optional<ServerAddress> serverFromStoredForm(std::string_view text) {
    const ServerEntryFields fields = scanServerEntry(text);
    const std::optional<std::uint16_t> port = parsePort(fields.port);
    if (fields.address.empty() || !isHostText(fields.address) || !port || fields.type.size() != 2)
        return std::nullopt;
    // The scan stops short of what it cannot take (a third type letter, a password), so the
    // fields must give the whole text back.
    if (bracketedHost(fields.address) + ':' + fields.port + ':' + fields.type != text)
        return std::nullopt;
    return ServerAddress{fields.address, *port, gameTypeFromSettingsCode(fields.type)};
}

} // namespace kestrun::core
