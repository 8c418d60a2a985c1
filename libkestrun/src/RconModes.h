// SPDX-License-Identifier: GPL-3.0-or-later
// Which QuakeWorld servers last took crypted rcon, so that the next command to one goes crypted
// at once. Shared by every handle of the process: the handle's frozen layout has no room for it,
// and a second handle to the same server (the window's and the Servers tab's) gains from it too.
// Fixed storage, no allocation; safe from any thread.
#pragma once

#include "Socket.h"

namespace kestrun {

bool takes_crypted_rcon(const net::Address& server);
void remember_rcon_mode(const net::Address& server, bool crypted);

} // namespace kestrun
