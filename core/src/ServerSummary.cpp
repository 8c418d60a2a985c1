// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/ServerSummary.h"

#include <charconv>
#include <string_view>
#include <utility>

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

std::optional<int> count(std::optional<std::string_view> text) {
    if (!text)
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc{} || end != text->data() + text->size() || value < 0)
        return std::nullopt;
    return value;
}

void keepFirst(std::optional<std::string>& kept, std::string_view value) {
    if (!kept)
        kept.emplace(value);
}

} // namespace

std::optional<int> botsTold(std::optional<std::string_view> bots,
                            std::optional<std::string_view> humans, int players) {
    if (const std::optional<int> told = count(bots))
        return *told <= players ? told : std::nullopt;
    if (const std::optional<int> people = count(humans))
        return *people <= players ? std::optional<int>(players - *people) : std::nullopt;
    return std::nullopt;
}

int humansOf(const ServerSummary& summary) {
    return summary.players - summary.bots.value_or(0);
}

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

SummaryReader::SummaryReader(GameType asked) {
    summary_.type = asked;
}

void SummaryReader::pair(std::string_view key, std::string_view value) {
    // By length first: most keys are none of these, and are passed over at one comparison.
    // The first of each wins, as the key table keeps it.
    switch (key.size()) {
    case 4: // bots
        if (compareNoCase(key, "bots") == 0)
            keepFirst(bots_, value);
        break;
    case 14: // g_humanplayers
        if (compareNoCase(key, "g_humanplayers") == 0)
            keepFirst(humans_, value);
        break;
    case 3: // map
    case 7: // mapname
        if (summary_.map.empty() &&
            (compareNoCase(key, "mapname") == 0 || compareNoCase(key, "map") == 0))
            summary_.map = value;
        break;
    case 8:  // hostname, qcstatus
    case 11: // sv_hostname, gameversion
        darkPlacesKey_ = darkPlacesKey_ || isDarkPlacesKey(key);
        if (summary_.name.empty() &&
            (compareNoCase(key, "hostname") == 0 || compareNoCase(key, "sv_hostname") == 0))
            summary_.name = value;
        break;
    case 10: // maxclients
    case 13: // sv_maxclients
        if (summary_.maxPlayers < 0 &&
            (compareNoCase(key, "maxclients") == 0 || compareNoCase(key, "sv_maxclients") == 0)) {
            int limit = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), limit);
            if (error == std::errc{} && limit >= 0)
                summary_.maxPlayers = limit;
        }
        break;
    default:
        break;
    }
}

ServerSummary SummaryReader::finish() {
    if (darkPlacesKey_ && keysTellApart(summary_.type))
        summary_.type = withStatusKeys(summary_.type, true);
    summary_.bots = botsTold(bots_, humans_, summary_.players);
    return std::move(summary_);
}

ServerSummary summarize(const StatusSweep& sweep, int index) {
    if (sweep.state(index) != StatusSweep::answered)
        return {};
    SummaryReader reader(gameTypeFromLibraryCode(sweep.type(index)));
    int cursor = 0;
    StatusPair pair;
    while (sweep.next_status_pair(index, cursor, pair) == 0)
        reader.pair(keyOf(pair), {pair.value, pair.value_length});
    StatusPlayer player;
    cursor = 0;
    while (sweep.next_status_player(index, cursor, player) == 0)
        reader.player();
    return reader.finish();
}

} // namespace kestrun::core
