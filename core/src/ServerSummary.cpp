// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/ServerSummary.h"

#include <charconv>
#include <string_view>

#include "kestrun/StatusSweep.h"
#include "kestrun/core/CaseBlindOrder.h"

namespace kestrun::core {
namespace {

std::string_view keyOf(const StatusPair& pair) {
    return {pair.key, pair.key_length};
}

// The same keys tell DarkPlaces as when one server is detected: its "gameversion", and the
// "qcstatus" of Nexuiz's and Xonotic's game code.
bool isDarkPlacesKey(std::string_view key) {
    return key == "gameversion" || key == "qcstatus";
}

} // namespace

GameType sweptGameType(const StatusSweep& sweep, int index) {
    if (sweep.state(index) != StatusSweep::answered)
        return GameType::Unknown;
    const GameType type = gameTypeFromLibraryCode(sweep.type(index));
    if (!keysTellApart(type))
        return type;
    int cursor = 0;
    StatusPair pair;
    while (sweep.next_status_pair(index, cursor, pair) == 0) {
        if (isDarkPlacesKey(keyOf(pair)))
            return withStatusKeys(type, true);
    }
    return type;
}

ServerSummary summarize(const StatusSweep& sweep, int index) {
    ServerSummary summary;
    summary.type = sweptGameType(sweep, index);
    if (summary.type == GameType::Unknown)
        return summary;
    int cursor = 0;
    StatusPair pair;
    while (sweep.next_status_pair(index, cursor, pair) == 0) {
        const std::string_view key = keyOf(pair);
        const std::string_view value(pair.value, pair.value_length);
        // The first of each wins, as the key table keeps it.
        if ((compareNoCase(key, "hostname") == 0 || compareNoCase(key, "sv_hostname") == 0) &&
            summary.name.empty())
            summary.name = value;
        else if ((compareNoCase(key, "mapname") == 0 || compareNoCase(key, "map") == 0) &&
                 summary.map.empty())
            summary.map = value;
        else if ((compareNoCase(key, "maxclients") == 0 ||
                  compareNoCase(key, "sv_maxclients") == 0) &&
                 summary.maxPlayers < 0) {
            int limit = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), limit);
            if (error == std::errc{} && limit >= 0)
                summary.maxPlayers = limit;
        }
    }
    StatusPlayer player;
    cursor = 0;
    while (sweep.next_status_player(index, cursor, player) == 0)
        ++summary.players;
    return summary;
}

} // namespace kestrun::core
