// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/QueryFailure.h"

#include <cerrno>
#include <cstring>

#include "kestrun/core/ServerAddress.h"

namespace kestrun::core {

std::string whyNotAsked(std::string_view host, std::uint16_t port, int addressError,
                        int sendError) {
    const std::string name(host);
    switch (addressError) {
    case 0:
        break;
    case EDESTADDRREQ: // 0.0.0.0, :: or a name for them: this host's every address
        return "Not a server's address: " + name;
    case EAGAIN:
        return "Cannot resolve " + name + " now: the resolver did not answer";
    default:
        return "Cannot resolve " + name;
    }
    if (sendError == ECONNREFUSED)
        return ServerAddress{std::string(host), port}.hostPort() +
               " refused the request (nothing listens on that port)";
    // A request that could not go out (an unreachable network, say) failed at once: no silence.
    if (sendError != 0)
        return "Cannot send to " + ServerAddress{std::string(host), port}.hostPort() + ": " +
               std::strerror(sendError);
    return {};
}

} // namespace kestrun::core
