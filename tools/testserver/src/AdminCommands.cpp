// SPDX-License-Identifier: GPL-3.0-or-later
// say, the map list, the map change and cmdlist, each as the game's console answers it.
#include "AdminCommands.h"

#include "Words.h"

namespace kestrun::testserver {

namespace {

std::string* findKey(Config& config, std::string_view key) {
    const auto it = std::find_if(config.keys.begin(), config.keys.end(),
                                 [&](const auto& kv) { return equalsNoCase(kv.first, key); });
    return it == config.keys.end() ? nullptr : &it->second;
}

bool knownMap(const Config& config, const std::string& name) {
    return config.maps.empty() ||
           std::find(config.maps.begin(), config.maps.end(), name) != config.maps.end();
}

void changeMap(Config& config, const std::string& name) {
    const std::string key = config.game == Game::QuakeWorld ? "map" : "mapname";
    if (std::string* value = findKey(config, key)) {
        *value = name;
    }
    for (Cvar& cvar : config.cvars) {
        if (equalsNoCase(cvar.name, key)) {
            cvar.value = name;
        }
    }
}

// What DarkPlaces prints around a map change that works, shortened to the lines that name it.
// ioquake3 prints its whole start-up, left out here; mvdsv prints nothing.
std::string mapChanged(Game game, const std::string& command, const std::string& name) {
    if (game != Game::DarkPlaces) {
        return {};
    }
    return (equalsNoCase(command, "map") ? "Host_ShutdownServer\n" : "") +
           ("SpawnServer: " + name + "\nServer spawned.\n");
}

// "map NAME" everywhere, DarkPlaces' "changelevel NAME" and Quake 2's "gamemap NAME". A name not
// in a non-empty Config::maps is refused as the engine refuses a missing file (DarkPlaces'
// changelevel then leaves the real server without a map; here the old one stays).
std::optional<std::string> mapCommand(Config& config, const std::vector<std::string>& argv) {
    const std::string& command = argv[0];
    const bool map = equalsNoCase(command, "map");
    const bool other = (config.game == Game::DarkPlaces && equalsNoCase(command, "changelevel")) ||
                       (config.game == Game::Quake2 && equalsNoCase(command, "gamemap"));
    if (!map && !other) {
        return std::nullopt;
    }
    const std::string name = argv.size() > 1 ? argv[1] : "";
    if (argv.size() < 2 && config.game == Game::QuakeWorld) {
        return "map <levelname> [<entityfile>] : continue game on a new level\n";
    }
    if (argv.size() < 2 && config.game != Game::Quake3) {
        return "usage: " + command + " <mapname>\n";
    }
    if (name.empty() || !knownMap(config, name)) {
        switch (config.game) {
        case Game::Quake3:
            return "Can't find map maps/" + name + ".bsp\n";
        case Game::DarkPlaces:
            return "SpawnServer: " + name + "\nSpawnServer: no map file named maps/" + name +
                   ".bsp\n";
        case Game::QuakeWorld:
        case Game::Quake2:
            break;
        }
        return "Can't find maps/" + name + ".bsp\n";
    }
    changeMap(config, name);
    return mapChanged(config.game, command, name);
}

// ioquake3 "dir maps bsp", Quake 2 "listmaps", DarkPlaces "maps", and mvdsv's refusal of "ls"
// to rcon.
std::optional<std::string> mapList(const Config& config, const std::vector<std::string>& argv) {
    const std::string& command = argv[0];
    if (config.game == Game::Quake3 && equalsNoCase(command, "dir")) {
        if (argv.size() < 2 || argv.size() > 3) {
            return "usage: dir <directory> [extension]\n";
        }
        const std::string extension = argv.size() > 2 ? argv[2] : "";
        std::string text = "Directory of " + argv[1] + ' ' + extension + "\n---------------\n";
        if (equalsNoCase(argv[1], "maps") && (extension.empty() || equalsNoCase(extension, "bsp") ||
                                              equalsNoCase(extension, ".bsp"))) {
            for (const std::string& map : config.maps) {
                text += map + ".bsp\n";
            }
        }
        return text;
    }
    if (config.game == Game::Quake2 && equalsNoCase(command, "listmaps")) {
        std::string text;
        for (const std::string& map : config.maps) {
            text += map + '\n';
        }
        return text;
    }
    if (config.game == Game::DarkPlaces && equalsNoCase(command, "maps")) {
        std::string text = "^1 " + std::to_string(config.maps.size()) + " maps found :\n";
        for (const std::string& map : config.maps) {
            text += printed("%16s (%-8s) %s\n", map.c_str(), "Q3BSP46", "");
        }
        return text + '\n';
    }
    if (config.game == Game::QuakeWorld && equalsNoCase(command, "ls")) {
        return "Command not valid.\n";
    }
    return std::nullopt;
}

// The players read "console: TEXT"; ioquake3 and Quake 2 echo it to the console, mvdsv only to
// its terminal, DarkPlaces with the host name as the speaker when sv_adminnick is empty.
std::optional<std::string> say(Config& config, const std::vector<std::string>& argv) {
    if (!equalsNoCase(argv[0], "say")) {
        return std::nullopt;
    }
    if (argv.size() < 2) {
        return std::string();
    }
    const std::string text = joinedWords(argv, 1);
    config.said.push_back(text);
    switch (config.game) {
    case Game::QuakeWorld:
        return std::string();
    case Game::DarkPlaces: {
        const std::string* host = findKey(config, "hostname");
        return "<" + (host ? *host : std::string()) + "> " + text + "\n";
    }
    case Game::Quake3:
    case Game::Quake2:
        break;
    }
    return "console: " + text + "\n";
}

// A short list in each engine's layout with the commands the operator's actions use. ioquake3's
// is OpenArena 0.8.8's own, newest first.
std::string commandList(Game game) {
    switch (game) {
    case Game::Quake3: {
        const char* names[] = {
            "cmdlist",       "say",          "flushbans",   "listbans",      "banaddr",
            "bandel",        "status",       "wait",        "which",         "touchFile",
            "fdir",          "dir",          "path",        "map",           "set",
            "exec",          "rehashbans",   "net_restart", "exceptdel",     "exceptaddr",
            "sayto",         "tell",         "killserver",  "spdevmap",      "spmap",
            "devmap",        "sectorlist",   "map_restart", "dumpuser",      "systeminfo",
            "serverinfo",    "clientkick",   "kicknum",     "kickall",       "kickbots",
            "kick",          "heartbeat",    "vminfo",      "vmprofile",     "in_restart",
            "meminfo",       "game_restart", "writeconfig", "changeVectors", "quit",
            "setenv",        "echo",         "vstr",        "execq",         "cvar_restart",
            "cvar_modified", "cvarlist",     "unset",       "reset",         "seta",
            "setu",          "sets",         "toggle",      "print"};
        std::string text;
        for (const char* name : names) {
            text += std::string(name) + '\n';
        }
        return text + std::to_string(std::size(names)) + " commands\n";
    }
    case Game::QuakeWorld: {
        const char* names[] = {"addip",      "cmdlist", "cvarlist", "kick",     "listip",
                               "localinfo",  "ls",      "map",      "removeip", "say",
                               "serverinfo", "set",     "status",   "writeip"};
        std::string text = "List of commands:\n";
        for (const char* name : names) {
            text += std::string(name) + '\n';
        }
        const std::string count = std::to_string(std::size(names));
        return text + "------------\n" + count + '/' + count + " commands\n";
    }
    case Game::Quake2: {
        const char* names[] = {"listmaps", "gamemap", "map",      "sv",  "status",
                               "kick",     "say",     "cvarlist", "set", "cmdlist"};
        std::string text;
        for (const char* name : names) {
            text += std::string(name) + '\n';
        }
        return text + std::to_string(std::size(names)) + " commands\n";
    }
    case Game::DarkPlaces:
        break;
    }
    const char* lines[] = {
        "changelevel : change to another level, bringing along all connected clients",
        "cmdlist : lists all console commands beginning with the specified prefix or matching "
        "the specified wildcard pattern",
        "cvarlist : lists all console variables beginning with the specified prefix or "
        "matching the specified wildcard pattern",
        "kick : kick a player off the server by number or name",
        "map : kick everyone off the server and start a new level",
        "maps : list information about available maps",
        "say : send a chat message to everyone on the server",
        "status : print server status information",
        "sv_cmd : calls the server QC function GameCommand with the supplied string as argument",
    };
    std::string text;
    for (const char* line : lines) {
        text += std::string(line) + '\n';
    }
    return text + std::to_string(std::size(lines)) + " Commands\n";
}

} // namespace

std::optional<std::string> adminCommand(Config& config, const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return std::nullopt;
    }
    if (auto text = banCommand(config, argv)) {
        return text;
    }
    if (auto text = say(config, argv)) {
        return text;
    }
    if (auto text = mapCommand(config, argv)) {
        return text;
    }
    if (auto text = mapList(config, argv)) {
        return text;
    }
    if (equalsNoCase(argv[0], "cmdlist")) {
        return commandList(config.game);
    }
    return std::nullopt;
}

} // namespace kestrun::testserver
