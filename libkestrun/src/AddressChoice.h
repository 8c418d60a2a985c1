// SPDX-License-Identifier: GPL-3.0-or-later
// Which of a host name's addresses a server is asked at.
#pragma once

#include <cstddef>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <sys/socket.h>
#endif

namespace kestrun::net {

// Resolvers list a dual-stack name's IPv6 address first ("localhost" gives ::1 on most desktops),
// while most game servers listen on IPv4 only: a name that has an IPv4 address is reached by it,
// a name with IPv6 addresses alone by the first of them. Entries longer than `room` bytes, which
// the handle could not keep, are passed over. Null when none fits.
inline const addrinfo* preferred_address(const addrinfo* list, std::size_t room) {
    const addrinfo* chosen = nullptr;
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        if (static_cast<std::size_t>(entry->ai_addrlen) > room)
            continue;
        if (entry->ai_family == AF_INET)
            return entry;
        if (entry->ai_family == AF_INET6 && chosen == nullptr)
            chosen = entry;
    }
    return chosen;
}

} // namespace kestrun::net
