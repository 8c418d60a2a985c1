#include "kestrun/core/HostPort.h"

namespace kestrun::core {

std::optional<std::uint16_t> parsePort(std::string_view text) {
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
    std::size_t colon = text.find(':');
    std::string_view host = text.substr(0, colon);
    if (host.empty()) {
        result.error = "missing host name";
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

} // namespace kestrun::core
