// SPDX-License-Identifier: GPL-3.0-or-later
// Each game's folder, configuration and command line for RealServer::Launch.
#include "RealServer.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#ifndef KESTRUN_OPENARENA_SERVER
#error "KESTRUN_OPENARENA_SERVER must name the OpenArena server"
#endif
#ifndef KESTRUN_MVDSV
#error "KESTRUN_MVDSV must name mvdsv"
#endif
#ifndef KESTRUN_KTX_DATA_DIR
#error "KESTRUN_KTX_DATA_DIR must name the folder of ktx's configuration files"
#endif
#ifndef KESTRUN_KTX_PROGS
#error "KESTRUN_KTX_PROGS must name ktx's qwprogs.so"
#endif
#ifndef KESTRUN_QUAKEWORLD_MAP
#error "KESTRUN_QUAKEWORLD_MAP must name the QuakeWorld test map"
#endif
#ifndef KESTRUN_NEXUIZ_SERVER
#error "KESTRUN_NEXUIZ_SERVER must name Nexuiz's dedicated server"
#endif

namespace kestrun::realservers {
namespace {

namespace fs = std::filesystem;

bool WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

std::string OpenArenaConfig() {
    using namespace openarena;
    std::string text = "set sv_hostname \"" + std::string(kHostname) + "\"\n";
    text += "set sv_maxclients " + std::string(kMaxClients) + "\n";
    // No frag or time limit: the match never ends, so the map and its bots stay as tests left them.
    text += "set fraglimit 0\nset timelimit " + std::string(kTimeLimit) + "\n";
    text += "set " + std::string(kConsoleVariable) + " \"" + kConsoleVariableValue + "\"\n";
    text += "set bot_enable 1\nmap " + std::string(kMap) + "\nwait 5\n";
    for (const char* bot : kBots)
        text += "addbot " + std::string(bot) + " 1\n";
    return text;
}

std::string QuakeWorldConfig(int cryptRcon) {
    // ktx limits rcon to 3 requests a second unless sv_rconlim is 0; k_defmap keeps it on the
    // one map there is.
    std::string text = "hostname \"" + std::string(quakeworld::kHostname) + "\"\nrcon_password " +
                       kRconPassword + "\nset k_defmap " + quakeworld::kMap + "\n";
    if (cryptRcon != 0)
        return text + "sv_crypt_rcon " + std::to_string(cryptRcon) + "\n";
    return text + "sv_rconlim 0\n";
}

// rcon_secure comes first: DarkPlaces clears the password when rcon_secure changes.
std::string DarkPlacesConfig(int rconSecure) {
    return "sv_public 0\nhostname \"" + std::string(darkplaces::kHostname) + "\"\nrcon_secure " +
           std::to_string(rconSecure) + "\nrcon_password \"" + kRconPassword +
           "\"\nbot_join_empty 1\nbot_number " + std::to_string(darkplaces::kBots) +
           "\nminplayers 0\nmap " + darkplaces::kMap + "\n";
}

} // namespace

bool RealServer::LaunchOpenArena(std::string& program, std::vector<std::string>& arguments) {
    const fs::path dir(dir_);
    std::error_code error;
    fs::create_directories(dir / "baseoa", error);
    if (error || !WriteFile(dir / "baseoa" / "test.cfg", OpenArenaConfig())) {
        problem_ = "could not write test.cfg";
        return false;
    }
    program = KESTRUN_OPENARENA_SERVER;
    std::vector<std::pair<std::string, std::string>> settings = {
        {"fs_homepath", dir_}, {"dedicated", "1"}, {"rconpassword", kRconPassword}};
    if (setup_.ipv6) {
        settings.insert(
            settings.end(),
            {{"net_enabled", "2"}, {"net_ip6", "::1"}, {"net_port6", std::to_string(port_)}});
    } else if (setup_.ipv6Too) {
        settings.insert(settings.end(), {{"net_enabled", "3"},
                                         {"net_ip", "127.0.0.1"},
                                         {"net_port", std::to_string(port_)},
                                         {"net_ip6", "::1"},
                                         {"net_port6", std::to_string(port_)}});
    } else {
        settings.insert(
            settings.end(),
            {{"net_enabled", "1"}, {"net_ip", "127.0.0.1"}, {"net_port", std::to_string(port_)}});
    }
    // Nothing may leave the machine: no master server to announce it to (and a LAN server,
    // dedicated 1, sends no heartbeat anyway).
    for (int i = 1; i <= 5; ++i)
        settings.emplace_back("sv_master" + std::to_string(i), "");
    for (const auto& [name, value] : settings)
        arguments.insert(arguments.end(), {"+set", name, value});
    arguments.insert(arguments.end(), {"+exec", "test.cfg"});
    return true;
}

bool RealServer::LaunchQuakeWorld(std::string& program, std::vector<std::string>& arguments) {
    const fs::path dir(dir_);
    std::error_code error;
    fs::create_directories(dir / "id1" / "maps", error);
    fs::create_directories(dir / "ktx", error);
    fs::copy_file(KESTRUN_QUAKEWORLD_MAP, dir / "id1" / "maps" / "box.bsp", error);
    if (error) {
        problem_ = "could not copy " + std::string(KESTRUN_QUAKEWORLD_MAP) + ": " + error.message();
        return false;
    }
    // The game folder is ktx's own configuration files, linked, and the game module.
    fs::directory_iterator files(KESTRUN_KTX_DATA_DIR, error);
    bool linked = !error;
    for (const fs::directory_entry& entry : files) {
        if (entry.path().filename() == "qwprogs.so")
            continue;
        fs::create_symlink(entry.path(), dir / "ktx" / entry.path().filename(), error);
        linked = linked && !error;
    }
    fs::create_symlink(KESTRUN_KTX_PROGS, dir / "ktx" / "qwprogs.so", error);
    linked = linked && !error;
    if (!linked || !WriteFile(dir / "ktx" / "testqw.cfg", QuakeWorldConfig(setup_.cryptRcon))) {
        problem_ = "could not lay out the ktx folder";
        return false;
    }
    program = KESTRUN_MVDSV;
    arguments = {"-basedir", dir_,         "-game", "ktx",
                 "-ip",      "127.0.0.1",  "-port", std::to_string(port_),
                 "+exec",    "testqw.cfg", "+map",  quakeworld::kMap};
    return true;
}

// Nexuiz reads its configuration from HOME, which is the server's folder.
bool RealServer::LaunchDarkPlaces(std::string& program, std::vector<std::string>& arguments) {
    const fs::path data = fs::path(dir_) / ".nexuiz" / "data";
    std::error_code error;
    fs::create_directories(data, error);
    if (error || !WriteFile(data / "test.cfg", DarkPlacesConfig(setup_.rconSecure))) {
        problem_ = "could not write test.cfg";
        return false;
    }
    program = KESTRUN_NEXUIZ_SERVER;
    arguments = {"+set",  "sv_public",        "0",   "+set", "net_address", "127.0.0.1",
                 "+set",  "net_address_ipv6", "::1", "+set", "port",        std::to_string(port_),
                 "+exec", "test.cfg"};
    return true;
}

} // namespace kestrun::realservers
