// SPDX-License-Identifier: GPL-3.0-or-later
// Telling what game a server plays by asking it.
#pragma once

#include "kestrun/core/GameType.h"

class CQServer;

namespace kestrun::core {

// Probes with both status requests at once: Quake 3's "getstatus", whose reply tells DarkPlaces
// from Quake 3 by its keys, and the "status" that QuakeWorld and Quake 2 share, whose reply tells
// the two apart. The first reply that is a status reply decides, so a detection takes one round
// trip, and a silent server one reply time-out. That reply fills the handle's key and player
// tables, so the caller needs no further request to show them. Leaves the handle set to the game
// found, or to type 0 and Unknown when nothing answered.
GameType detectGameType(CQServer& server);

// Whether the handle's last status reply came from a DarkPlaces server, whatever type the handle
// was set to: DarkPlaces answers getstatus in Quake 3's layout, but its info string always
// carries its own "gameversion", and Nexuiz's and Xonotic's game code adds "qcstatus".
bool isDarkPlacesStatus(CQServer& server);

} // namespace kestrun::core
