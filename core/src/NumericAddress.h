// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a text is one numeric IPv4 or IPv6 address, as the builders and parsers of the operator's
// commands need to know before an address goes into a ban.
#pragma once

#include <arpa/inet.h>

#include <array>
#include <string>
#include <string_view>

namespace kestrun::core::ip {

// inet_pton reads up to a NUL: an address with one inside, and more after it, is none.
inline bool isNumeric(std::string_view text, int family) {
    if (text.find('\0') != std::string_view::npos)
        return false;
    std::array<unsigned char, 16> bytes{};
    const std::string copy(text);
    return inet_pton(family, copy.c_str(), bytes.data()) == 1;
}

inline bool isV4(std::string_view text) {
    return isNumeric(text, AF_INET);
}

inline bool isV6(std::string_view text) {
    return isNumeric(text, AF_INET6);
}

} // namespace kestrun::core::ip
