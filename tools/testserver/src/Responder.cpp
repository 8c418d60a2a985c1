// SPDX-License-Identifier: GPL-3.0-or-later
#include "Responder.h"

#include "Console.h"
#include "CryptedRcon.h"
#include "Dialects.h"

#include <algorithm>

namespace kestrun::testserver {

namespace {

// The games read requests as C strings, so anything after a zero byte is ignored; a trailing
// newline is forgiven too.
std::string_view requestText(std::string_view request) {
    std::string_view text = request.substr(outOfBand.size());
    text = text.substr(0, text.find('\0'));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view trimmedCommand(std::string_view command) {
    while (!command.empty() && (command.back() == '\n' || command.back() == '\r' ||
                                command.back() == ' ' || command.back() == '\t')) {
        command.remove_suffix(1);
    }
    return command;
}

} // namespace

bool isStatusRequest(Game game, std::string_view request) {
    // DarkPlaces' queries pass its flood limits first, so no reply of them is kept ready.
    return game != Game::DarkPlaces && request.starts_with(outOfBand) &&
           requestText(request) == (game == Game::Quake3 ? "getstatus" : "status");
}

bool isPlainInfoRequest(Game game, std::string_view request) {
    return game == Game::Quake3 && request.starts_with(outOfBand) &&
           requestText(request) == "getinfo";
}

std::vector<std::string> respond(Config& config, std::string_view request) {
    if (!request.starts_with(outOfBand)) {
        return {};
    }
    if (isStatusRequest(config.game, request)) {
        return {statusReply(config)};
    }
    const std::string_view text = requestText(request);
    if (config.game == Game::Quake3 && (text == "getinfo" || text.starts_with("getinfo "))) {
        // The first word after it comes back as the challenge.
        std::string_view challenge = text.substr(std::min<std::size_t>(text.size(), 8));
        challenge.remove_prefix(std::min(challenge.find_first_not_of(' '), challenge.size()));
        return {infoReply(config, challenge.substr(0, challenge.find(' ')))};
    }
    if (text != "rcon" && !text.starts_with("rcon ")) {
        return {};
    }
    // rcon, one blank, the password up to the next blank, one blank, the command.
    std::string_view rest = text.substr(text.size() > 4 ? 5 : 4);
    const std::size_t blank = rest.find(' ');
    const std::string_view password = rest.substr(0, blank);
    const std::string_view command =
        blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
    if (config.game == Game::QuakeWorld && config.quakeWorldCryptRcon != 0) {
        if (!cryptedRconAccepted(config.rconPassword, password, command,
                                 std::chrono::system_clock::now())) {
            return rconReply(config.game, "Bad rcon_password.\n");
        }
        return rconReply(config.game,
                         runRcon(config, config.rconPassword, trimmedCommand(command)));
    }
    return rconReply(config.game, runRcon(config, password, trimmedCommand(command)));
}

} // namespace kestrun::testserver
