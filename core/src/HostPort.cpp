// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/HostPort.h"

namespace kestrun::core {
namespace {

// Two colons or more, and nothing but hex digits, colons and dots before an optional "%zone".
bool looksLikeIpv6(std::string_view text) {
    // The zone is left out of the check because its letters need not be hex: "fe80::1%eth0"
    // passes.
    std::string_view address = text.substr(0, text.find('%'));
    // Equal positions mean one colon or none, so "cafe:80" is read as a host and a port.
    if (address.find(':') == address.rfind(':'))
        return false;
    for (char c : address) {
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex && c != ':' && c != '.')
            return false;
    }
    return true;
}

} // namespace

bool isHostText(std::string_view host) {
    for (char c : host) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7F)
            return false;
    }
    return true;
}

std::optional<std::uint16_t> parsePort(std::string_view text) {
    // Five digits at most keep the sum below 100000, so it cannot overflow; leading zeros pass,
    // "00080" being 80.
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

HostPortResult parseHostPort(std::string_view text, std::uint16_t defaultPort) {
    HostPortResult result;
    std::string_view host;
    std::size_t colon = std::string_view::npos;
    if (text.starts_with('[')) {
        std::size_t close = text.find(']');
        if (close == std::string_view::npos ||
            (close + 1 < text.size() && text[close + 1] != ':')) {
            result.error = "bad IPv6 address (write it as [ADDRESS]:PORT)";
            return result;
        }
        host = text.substr(1, close - 1);
        colon = close + 1 < text.size() ? close + 1 : std::string_view::npos;
    } else if (looksLikeIpv6(text)) {
        host = text; // its colons are all its own: no port
    } else {
        colon = text.find(':');
        host = text.substr(0, colon);
    }
    if (host.empty()) {
        result.error = "missing host name";
        return result;
    }
    if (!isHostText(host)) {
        result.error = "not an address: a blank or a control character in the host";
        return result;
    }
    HostPort value{std::string(host), defaultPort};
    if (colon != std::string_view::npos) {
        std::optional<std::uint16_t> port = parsePort(text.substr(colon + 1));
        if (!port) {
            result.error = "bad port (1 to 65535, decimal digits only)";
            return result;
        }
        value.port = *port;
    }
    result.value = std::move(value);
    return result;
}

// Expects a host without brackets, as parseHostPort returns it; brackets already there would be
// doubled.
std::string bracketedHost(std::string_view host) {
    if (host.find(':') == std::string_view::npos)
        return std::string(host);
    // Appended piece by piece: GCC 12 at -O3 warns (wrongly, -Wrestrict) about "[" + string.
    std::string bracketed;
    bracketed.reserve(host.size() + 2);
    bracketed += '[';
    bracketed += host;
    bracketed += ']';
    return bracketed;
}

} // namespace kestrun::core
