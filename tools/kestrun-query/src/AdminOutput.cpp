// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdminOutput.h"

#include <charconv>
#include <cmath>

#include "Json.h"
#include "ShownText.h"
#include "Terminal.h"

namespace kestrun::query {
namespace {

// The shortest text that reads back as the same double: 599.149998 stays 599.149998.
std::string jsonNumber(double value) {
    if (!std::isfinite(value))
        return "null";
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

} // namespace

std::string renderBansText(const BanListing& listing) {
    std::string out = "Bans on " + terminalSafe(listing.server) + ": " +
                      (listing.bans.empty() ? "none" : std::to_string(listing.bans.size())) + "\n";
    for (const core::Ban& ban : listing.bans) {
        out += "  ";
        if (ban.number)
            out += "#" + std::to_string(*ban.number) + "  ";
        out += terminalSafe(ban.target);
        if (ban.secondsLeft)
            out += "  " + std::to_string(static_cast<long long>(*ban.secondsLeft)) + " s left";
        out += '\n';
    }
    if (listing.keptInMemory)
        out += "The server keeps this list in memory only: it is lost when the server stops, "
               "unless saved with \"" +
               terminalSafe(listing.saveCommand) + "\".\n";
    return out;
}

std::string renderBansJson(const BanListing& listing) {
    std::string out = "{\"server\": ";
    appendJsonString(out, listing.server);
    out += ", \"bans\": [";
    for (std::size_t i = 0; i < listing.bans.size(); ++i) {
        const core::Ban& ban = listing.bans[i];
        out += i > 0 ? ", " : "";
        out += "{\"target\": ";
        appendJsonString(out, ban.target);
        if (ban.secondsLeft)
            out += ", \"seconds_left\": " + jsonNumber(*ban.secondsLeft);
        if (ban.number)
            out += ", \"number\": " + std::to_string(*ban.number);
        out += '}';
    }
    out +=
        listing.keptInMemory ? "], \"kept_in_memory\": true}\n" : "], \"kept_in_memory\": false}\n";
    return out;
}

std::string renderMapsText(const std::vector<std::string>& maps, GameType type, bool raw) {
    std::string out;
    for (const std::string& map : maps)
        out += terminalSafe(shownText(map, type, raw)) + '\n';
    return out;
}

std::string renderMapsJson(const std::string& server, const std::vector<std::string>& maps) {
    std::string out = "{\"server\": ";
    appendJsonString(out, server);
    out += ", \"maps\": [";
    for (std::size_t i = 0; i < maps.size(); ++i) {
        out += i > 0 ? ", " : "";
        appendJsonString(out, maps[i]);
    }
    out += "]}\n";
    return out;
}

std::string renderActionJson(const ActionResult& result) {
    std::string out = "{\"server\": ";
    appendJsonString(out, result.server);
    out += ", \"command\": ";
    appendJsonString(out, result.command);
    out += ", \"reply\": ";
    appendJsonString(out, result.reply);
    if (result.listed)
        out += *result.listed ? ", \"listed\": true" : ", \"listed\": false";
    out += "}\n";
    return out;
}

} // namespace kestrun::query
