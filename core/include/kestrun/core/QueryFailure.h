// SPDX-License-Identifier: GPL-3.0-or-later
// Why asking one server could not even wait for an answer, in a sentence that names the server:
// the window's status line and kestrun-query's message say the same.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrun::core {

// `addressError` is CQServer::get_last_error() after set_address failed, `sendError` the same
// after a status or rcon request failed; 0 for none. "Not a server's address: 0.0.0.0",
// "Cannot resolve no.such.host", "Cannot send to [fe80::1%lo]:27960: Network is unreachable",
// "127.0.0.1:27961 refused the request (nothing listens on that port)" (ECONNREFUSED);
// empty when neither says anything, which is plain silence: each program words that with what it
// knows besides (the time-out, the game).
std::string whyNotAsked(std::string_view host, std::uint16_t port, int addressError, int sendError);

} // namespace kestrun::core
