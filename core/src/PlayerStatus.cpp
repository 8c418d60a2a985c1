// SPDX-License-Identifier: GPL-3.0-or-later
// rcon status read as players, in each engine's form.
#include <algorithm>

#include "NumericAddress.h"
#include "ReplyLines.h"
#include "kestrun/core/AdminReplies.h"
#include "kestrun/core/ColourCodes.h"
#include "kestrun/core/PlayerNames.h"

namespace kestrun::core {
namespace {

using reply::number;
using reply::words;

std::optional<int> pingOf(std::string_view word) {
    if (word == "CNCT" || word == "ZMBI")
        return -1;
    return number<int>(word);
}

// ioquake3 ("cl score ping name address rate", or before 2014 "num score ping name lastmsg
// address qport rate") and Quake 2 ("num score ping name lastmsg address qport"): the heading
// says how many columns follow the name and which is the address.
std::vector<StatusPlayer> headedColumns(std::string_view text, GameType type) {
    std::vector<StatusPlayer> players;
    std::size_t after = 0;   // columns after the name
    std::size_t address = 0; // the address's place among them
    for (const std::string_view line : reply::lines(text)) {
        const auto row = words(line);
        if (row.size() >= 5 && (row[0] == "cl" || row[0] == "num") && row[1] == "score" &&
            row[2] == "ping" && row[3] == "name") {
            const auto at = std::find(row.begin() + 4, row.end(), "address");
            if (at == row.end())
                continue;
            after = row.size() - 4;
            address = static_cast<std::size_t>(at - (row.begin() + 4));
            continue;
        }
        if (after == 0 || row.size() < 3 + after)
            continue;
        const auto id = number<int>(row[0]);
        const auto score = number<int>(row[1]);
        const auto ping = pingOf(row[2]);
        if (!id || !score || !ping || *id < 0)
            continue;
        StatusPlayer player;
        player.id = *id;
        player.score = *score;
        player.ping = *ping;
        const std::string_view addressWord = row[row.size() - after + address];
        // The name's own words, when it has any before the columns after it.
        const char* nameBegin = row.size() > 3 + after ? row[3].data() : nullptr;
        const char* nameEnd = nameBegin == nullptr ? nullptr
                                                   : row[row.size() - after - 1].data() +
                                                         row[row.size() - after - 1].size();
        std::string_view addressText = addressWord;
        bool whiteAfterName = false;
        if (colourDialectOf(type) == ColourDialect::Quake3) {
            // ioquake3 writes a white code of its own right before the address, which a name
            // that fills its column meets without a blank; Quake 3 1.32 writes it after the name.
            const std::size_t white = addressWord.rfind("^7");
            if (white != std::string_view::npos) {
                addressText = addressWord.substr(white + 2);
                if (white > 0 && address == 0) {
                    if (nameBegin == nullptr)
                        nameBegin = addressWord.data();
                    nameEnd = addressWord.data() + white;
                }
            }
            whiteAfterName = address > 0;
        }
        std::string_view name;
        if (nameBegin != nullptr)
            name = reply::trimmed(
                std::string_view(nameBegin, static_cast<std::size_t>(nameEnd - nameBegin)));
        if (whiteAfterName && name.ends_with("^7"))
            name.remove_suffix(2);
        player.name = std::string(name);
        player.address = std::string(addressText);
        player.bot = player.address == "bot";
        players.push_back(std::move(player));
    }
    return players;
}

// mvdsv: "name ping frags id [(s)]" with the id in gold digits, then a line of the address alone
// (0.35 then prints the real address on a line of its own).
std::vector<StatusPlayer> quakeWorldTwoLines(std::string_view text) {
    std::vector<StatusPlayer> players;
    const auto lines = reply::lines(text);
    for (std::size_t at = 0; at + 1 < lines.size(); ++at) {
        const std::string_view line = lines[at];
        auto row = words(line);
        if (!row.empty() && row.back() == "(s)")
            row.pop_back();
        if (row.size() < 4)
            continue;
        const auto ping = number<int>(quakeWorldText(row[row.size() - 3]));
        const auto frags = number<int>(quakeWorldText(row[row.size() - 2]));
        const auto id = number<int>(quakeWorldText(row[row.size() - 1]));
        const std::string_view next = lines[at + 1];
        const auto second = words(next);
        if (!ping || !frags || !id || *id < 0 || second.size() != 1)
            continue;
        StatusPlayer player;
        player.id = *id;
        player.ping = *ping;
        player.score = *frags;
        player.name = std::string(reply::span(line, row[0], row[row.size() - 4]));
        player.address = quakeWorldText(second[0]);
        players.push_back(std::move(player));
        ++at;
    }
    return players;
}

// One colour code at the start of `text`: "^3", "^x1F0".
std::string_view withoutLeadingCode(std::string_view text) {
    if (text.size() >= 2 && text[0] == '^' && text[1] >= '0' && text[1] <= '9')
        text.remove_prefix(2);
    else if (text.size() >= 5 && text[0] == '^' && text[1] == 'x')
        text.remove_prefix(5);
    return text;
}

// DarkPlaces' "status 1": "^3IP %pl ping time frags #N ^7name", "botclient" for a bot.
std::vector<StatusPlayer> darkPlacesRows(std::string_view text) {
    std::vector<StatusPlayer> players;
    for (const std::string_view whole : reply::lines(text)) {
        const std::string_view line = withoutLeadingCode(whole);
        const auto row = words(line);
        if (row.size() < 6 || !row[5].starts_with('#'))
            continue;
        const auto ping = number<int>(row[2]);
        const auto frags = number<int>(row[4]);
        const auto slot = number<int>(row[5].substr(1));
        if (!number<int>(row[1]) || !ping || !frags || !slot || *slot < 0 ||
            row[3].find(':') == std::string_view::npos)
            continue;
        StatusPlayer player;
        player.id = *slot;
        player.ping = *ping;
        player.score = *frags;
        player.address = std::string(row[0]);
        player.bot = player.address == "botclient";
        const auto nameAt = static_cast<std::size_t>(row[5].data() + row[5].size() - line.data());
        std::string_view name = reply::trimmed(line.substr(nameAt));
        if (name.starts_with("^7"))
            name.remove_prefix(2);
        player.name = std::string(name);
        players.push_back(std::move(player));
    }
    return players;
}

} // namespace

std::vector<StatusPlayer> parsePlayerStatus(std::string_view reply, GameType type) {
    switch (adminDialect(type).statusForm) {
    case PlayerStatusForm::HeadedColumns:
        return headedColumns(reply, type);
    case PlayerStatusForm::QuakeWorldTwoLines:
        return quakeWorldTwoLines(reply);
    case PlayerStatusForm::DarkPlaces:
        return darkPlacesRows(reply);
    case PlayerStatusForm::None:
        break;
    }
    return {};
}

std::string banAddressOf(std::string_view statusAddress) {
    const std::string whole(statusAddress);
    if (ip::isV4(whole) || ip::isV6(whole))
        return whole;
    if (statusAddress.starts_with('[')) {
        const std::size_t close = statusAddress.find(']');
        if (close == std::string_view::npos)
            return {};
        const std::string inner(statusAddress.substr(1, close - 1));
        return ip::isV6(inner) ? inner : std::string();
    }
    const std::size_t colon = statusAddress.rfind(':');
    if (colon == std::string_view::npos)
        return {};
    const std::string host(statusAddress.substr(0, colon));
    return ip::isV4(host) ? host : std::string();
}

std::optional<std::size_t> matchStatusPlayer(std::span<const StatusPlayer> rows,
                                             std::string_view name, int userid, GameType type) {
    const auto onlyOne = [&](auto&& matches) -> std::optional<std::size_t> {
        std::optional<std::size_t> found;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (!matches(rows[row]))
                continue;
            if (found)
                return std::nullopt;
            found = row;
        }
        return found;
    };
    if (namesPlayersByUserid(type))
        return onlyOne([&](const StatusPlayer& row) { return row.id == userid; });
    const auto exact = onlyOne([&](const StatusPlayer& row) { return row.name == name; });
    if (exact || std::any_of(rows.begin(), rows.end(),
                             [&](const StatusPlayer& row) { return row.name == name; }))
        return exact;
    const ColourDialect colours = colourDialectOf(type);
    const std::string plain = withoutColourCodes(name, colours);
    return onlyOne(
        [&](const StatusPlayer& row) { return withoutColourCodes(row.name, colours) == plain; });
}

} // namespace kestrun::core
