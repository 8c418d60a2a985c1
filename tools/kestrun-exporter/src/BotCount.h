// SPDX-License-Identifier: GPL-3.0-or-later
// How many of a server's players are bots, where its status reply says so.
#pragma once

#include <optional>
#include <string_view>

namespace kestrun::exporter {

// From DarkPlaces' "bots" key, or else ioquake3's "g_humanplayers" (the players that are not
// bots); nothing when the reply has neither or its number makes no sense for `players`, as a
// guess (a ping of 0, say) would count some humans on some mods.
std::optional<int> botCount(std::optional<std::string_view> bots,
                            std::optional<std::string_view> humans, int players);

} // namespace kestrun::exporter
