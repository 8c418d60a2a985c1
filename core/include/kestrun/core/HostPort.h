// SPDX-License-Identifier: GPL-3.0-or-later
// Where a server is: a host and a port, as an operator types them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrun::core {

// A port as decimal digits only, 1 to 65535; nothing for anything else (a sign, blanks, 0,
// 70000), so that no typed text ever reaches a port nobody typed.
std::optional<std::uint16_t> parsePort(std::string_view text);

struct HostPort {
    std::string host;
    std::uint16_t port = 0;
};

struct HostPortResult {
    std::optional<HostPort> value;
    std::string error; // one line for the operator when there is no value
};

// Whether the text can be a host at all: no blank and no control character. A NUL would end the
// name where it is handed on as a C string, and a server nobody named would be asked.
bool isHostText(std::string_view host);

// "HOST" or "HOST:PORT"; a missing port is `defaultPort`. An IPv6 address goes in brackets when
// a port follows ("[::1]:27960"); bare ("::1"), its colons are all its own.
HostPortResult parseHostPort(std::string_view text, std::uint16_t defaultPort);

// The host as it is written in front of ":PORT": an IPv6 address in brackets.
std::string bracketedHost(std::string_view host);

} // namespace kestrun::core
