// SPDX-License-Identifier: GPL-3.0-or-later
#include "Console.h"

#include "AdminCommands.h"
#include "Dialects.h"

#include <algorithm>
#include <cstdlib>

namespace kestrun::testserver {

namespace {

bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return lower(x) == lower(y); });
}

std::string joined(const std::vector<std::string>& words, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < words.size(); ++i) {
        text += (i > from ? " " : "") + words[i];
    }
    return text;
}

// Quake 3 compares names also without colour codes and without bytes it cannot print.
std::string cleanName(std::string_view name) {
    std::string clean;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '^' && i + 1 < name.size() && name[i + 1] != '^') {
            ++i;
        } else if (name[i] >= 0x20 && name[i] <= 0x7e) {
            clean += name[i];
        }
    }
    return clean;
}

Cvar* findCvar(Config& config, std::string_view name) {
    const auto it = std::find_if(config.cvars.begin(), config.cvars.end(),
                                 [&](const Cvar& c) { return equalsNoCase(c.name, name); });
    return it == config.cvars.end() ? nullptr : &*it;
}

std::string* findKey(Config& config, std::string_view key) {
    const auto it = std::find_if(config.keys.begin(), config.keys.end(),
                                 [&](const auto& kv) { return equalsNoCase(kv.first, key); });
    return it == config.keys.end() ? nullptr : &it->second;
}

// Sets the cvar, creating it like "set" does, and mirrors the value into an info key of that name.
void setVariable(Config& config, const std::string& name, const std::string& value,
                 const std::string& description = "custom cvar") {
    if (Cvar* cvar = findCvar(config, name)) {
        cvar->value = value;
    } else {
        // ioquake3 marks variables made at the console in its last flag column.
        const bool ioquake3 =
            config.game == Game::Quake3 && config.cvarListing == CvarListing::IoQuake3;
        config.cvars.push_back({name, value, ioquake3 ? "        ?" : "", value, description});
    }
    if (std::string* key = findKey(config, name)) {
        *key = value;
    }
}

bool isRconSecure(std::string_view name) {
    return equalsNoCase(name, "rcon_secure");
}

// DarkPlaces keeps rcon_secure in the configuration, where the request handling reads it.
std::string rconSecure(Config& config, const std::vector<std::string>& argv) {
    if (argv.size() == 1) {
        return darkPlacesCvarPrint({"rcon_secure", std::to_string(config.rconSecure), {}, "1", {}});
    }
    config.rconSecure = std::atoi(argv[1].c_str());
    return {};
}

// Quake 2 takes one word as the value and an optional u or s flag; the others join the rest of
// the line into the value.
std::string set(Config& config, const std::vector<std::string>& argv) {
    if (config.game == Game::DarkPlaces) {
        // The fourth word, if any, describes a variable that set makes; later ones are ignored.
        if (argv.size() < 3) {
            return "Set: wrong number of parameters, usage: set <variablename> <value> "
                   "[<description>]\n";
        }
        if (isRconSecure(argv[1])) {
            return rconSecure(config, {argv[1], argv[2]});
        }
        setVariable(config, argv[1], argv[2], argv.size() > 3 ? argv[3] : "custom cvar");
        return {};
    }
    if (config.game == Game::Quake2) {
        if (argv.size() != 3 && argv.size() != 4) {
            return "usage: set <variable> <value> [u / s]\n";
        }
        if (argv.size() == 4 && argv[3] != "u" && argv[3] != "s") {
            return "flags can only be 'u' or 's'\n";
        }
        setVariable(config, argv[1], argv[2]);
        return {};
    }
    if (argv.size() < 3) {
        return "usage: set <variable> <value>\n";
    }
    setVariable(config, argv[1], joined(argv, 2));
    return {};
}

// "kick NAME" or "kick # SLOT", anything after them being the reason the kicked player reads.
// Nothing is printed for a player who is not there; the second line is Nexuiz's own.
std::string darkPlacesKick(Config& config, const std::vector<std::string>& argv) {
    auto& players = config.players;
    auto it = players.end();
    if (argv.size() > 2 && argv[1] == "#") {
        const int slot = std::atoi(argv[2].c_str());
        it = std::find_if(players.begin(), players.end(),
                          [&](const Player& p) { return p.userid == slot; });
    } else if (argv.size() > 1) {
        it = std::find_if(players.begin(), players.end(),
                          [&](const Player& p) { return equalsNoCase(p.name, argv[1]); });
    }
    if (it == players.end()) {
        return {};
    }
    const std::string text =
        "Client \"" + it->name + "\" dropped\n^4" + it->name + "^4 disconnected\n";
    players.erase(it);
    return text;
}

std::string kick(Config& config, const std::vector<std::string>& argv) {
    auto& players = config.players;
    switch (config.game) {
    case Game::DarkPlaces:
        return darkPlacesKick(config, argv);
    case Game::QuakeWorld: {
        const int userid = argv.size() > 1 ? std::atoi(argv[1].c_str()) : 0;
        const auto it = std::find_if(players.begin(), players.end(),
                                     [&](const Player& p) { return p.userid == userid; });
        if (it == players.end()) {
            return "Couldn't find user number " + std::to_string(userid) + "\n";
        }
        const std::string text = it->name + " was kicked\n";
        players.erase(it);
        return text;
    }
    case Game::Quake2: {
        if (argv.size() < 2) {
            return "Usage: kick <userid>\n";
        }
        const auto it = std::find_if(players.begin(), players.end(),
                                     [&](const Player& p) { return p.name == argv[1]; });
        if (it == players.end()) {
            return "Userid " + argv[1] + " is not on the server\n";
        }
        // The dedicated server echoes its broadcast to the console with the high bits masked off.
        std::string text = it->name + " was kicked\n";
        for (char& c : text) {
            c = static_cast<char>(c & 0x7f);
        }
        players.erase(it);
        return text;
    }
    case Game::Quake3:
        break;
    }
    if (argv.size() != 2) {
        return "Usage: kick <player name>\nkick all = kick everyone\nkick allbots = kick all "
               "bots\n";
    }
    const auto it = std::find_if(players.begin(), players.end(), [&](const Player& p) {
        return equalsNoCase(p.name, argv[1]) || equalsNoCase(cleanName(p.name), argv[1]);
    });
    if (it == players.end()) {
        return "Player " + argv[1] + " is not on the server\n";
    }
    // What ioquake3 echoes of the drop message it broadcasts, its newline shown as \n.
    const std::string text = "broadcast: print \"" + it->name + "^7 was kicked\\n\"\n";
    players.erase(it);
    return text;
}

std::string execute(Config& config, const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return {};
    }
    const std::string& command = argv[0];
    if (equalsNoCase(command, "status")) {
        if (config.game == Game::DarkPlaces && argv.size() > 1 && argv[1] == "1") {
            return darkPlacesDetailedStatus(config);
        }
        return consoleStatus(config);
    }
    if (equalsNoCase(command, "cvarlist")) {
        if (config.game == Game::DarkPlaces) {
            return darkPlacesCvarListing(config, argv.size() > 1 ? argv[1] : "");
        }
        return cvarListing(config);
    }
    if (equalsNoCase(command, "kick")) {
        return kick(config, argv);
    }
    if (auto text = adminCommand(config, argv)) {
        return *text;
    }
    if (equalsNoCase(command, "set")) {
        return set(config, argv);
    }
    if (config.game == Game::DarkPlaces && isRconSecure(command)) {
        return rconSecure(config, argv);
    }
    // A bare variable name prints it, or sets it to the next word (ioquake3: the rest of the line).
    const std::string value = config.game == Game::Quake3 ? joined(argv, 1)
                              : argv.size() > 1           ? argv[1]
                                                          : "";
    if (Cvar* cvar = findCvar(config, command)) {
        if (argv.size() == 1) {
            return cvarPrint(config.game, *cvar);
        }
        setVariable(config, cvar->name, value);
        return {};
    }
    if (std::string* key = findKey(config, command)) {
        if (argv.size() == 1) {
            return cvarPrint(config.game, Cvar{command, *key, {}, *key, {}});
        }
        *key = value;
        return {};
    }
    return "Unknown command \"" + command + "\"\n";
}

} // namespace

std::vector<std::string> tokenize(Game game, std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && isBlank(line[i])) {
            ++i;
        }
        if (i == line.size()) {
            return words;
        }
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            const std::size_t end = close == std::string_view::npos ? line.size() : close;
            words.emplace_back(line.substr(i + 1, end - i - 1));
            i = close == std::string_view::npos ? end : end + 1;
            continue;
        }
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i]) &&
               !((game == Game::Quake3 || game == Game::DarkPlaces) && line[i] == '"')) {
            ++i;
        }
        words.emplace_back(line.substr(start, i - start));
    }
}

std::string runRcon(Config& config, std::string_view password, std::string_view command) {
    if (config.rconPassword.empty()) {
        return config.game == Game::Quake3 ? "No rconpassword set on the server.\n"
                                           : "Bad rcon_password.\n";
    }
    if (password != config.rconPassword) {
        return config.game == Game::Quake3 ? "Bad rconpassword.\n" : "Bad rcon_password.\n";
    }
    return runCommand(config, command);
}

std::string runCommand(Config& config, std::string_view command) {
    const auto reply = config.consoleReplies.find(std::string(command));
    if (reply != config.consoleReplies.end()) {
        return reply->second;
    }
    std::vector<std::string> argv = tokenize(config.game, command);
    if (config.game == Game::Quake2) {
        // Quake 2 rebuilds the command from its words, each followed by a blank, so the quotes are
        // lost before the console tokenises it again.
        std::string rebuilt;
        for (const std::string& word : argv) {
            rebuilt += word + ' ';
        }
        argv = tokenize(config.game, rebuilt);
    }
    return execute(config, argv);
}

} // namespace kestrun::testserver
