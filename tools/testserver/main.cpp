// SPDX-License-Identifier: GPL-3.0-or-later
// kestrun-testserver: serves a demo game server on a loopback address until SIGINT or SIGTERM.
#include "kestrun/testserver/PortRangeServer.h"
#include "kestrun/testserver/TestServer.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ts = kestrun::testserver;

namespace {

constexpr std::string_view usage =
    "usage: kestrun-testserver [--game qw|q2|q3|dp] [--address ADDR]\n"
    "                          [--port N | --ports FROM-TO] [--rcon-password PW]\n"
    "                          [--rcon-secure 0|1|2] [--players N] [--cvars N]\n"
    "\n"
    "Serves a demo QuakeWorld, Quake 2, Quake 3: Arena or DarkPlaces (Nexuiz) server on a\n"
    "loopback address that answers status and rcon requests like the real game, until\n"
    "interrupted.\n"
    "\n"
    "  --game qw|q2|q3|dp    the game (default q3)\n"
    "  --address ADDR        the numeric IPv4 or IPv6 address to serve on (default 127.0.0.1;\n"
    "                        ::1 for IPv6)\n"
    "  --port N              the UDP port (default 26000 for dp, else 0: the system chooses)\n"
    "  --ports FROM-TO       a server of its own on every port from FROM to TO, all of one\n"
    "                        game and options, served by one thread; each one's host name\n"
    "                        ends in \" #PORT\"\n"
    "  --rcon-password PW    the rcon password (default $KESTRUN_TESTSERVER_PASSWORD, else\n"
    "                        \"secret\"; empty refuses every rcon)\n"
    "  --rcon-secure 0|1|2   DarkPlaces' rcon_secure (default 1): 0 takes plain rcon too, 1\n"
    "                        signed rcon (by time or challenge), 2 only challenge-signed\n"
    "  --players N           N generated players instead of the demo's few\n"
    "  --cvars N             N generated console variables added to the demo's\n"
    "  --help                this text\n";

std::atomic<bool> interrupted{false};

extern "C" void onSignal(int) {
    interrupted = true;
}

struct Options {
    ts::Game game = ts::Game::Quake3;
    std::string address = ts::defaultAddress;
    std::optional<std::uint16_t> port;
    std::optional<std::pair<std::uint16_t, std::uint16_t>> ports;
    std::optional<std::string> password;
    std::optional<int> rconSecure;
    std::optional<std::size_t> players;
    std::size_t cvars = 0;
    bool help = false;
};

// DarkPlaces servers are found on 26000 unless told otherwise.
constexpr std::uint16_t darkPlacesPort = 26000;

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

unsigned long number(std::string_view option, const std::string& text, unsigned long max) {
    std::size_t used = 0;
    unsigned long value = 0;
    try {
        value = std::stoul(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (text.empty() || used != text.size() || text[0] == '-' || value > max) {
        throw UsageError(std::string(option) + " takes a number from 0 to " + std::to_string(max) +
                         ", not \"" + text + "\"");
    }
    return value;
}

// "FROM-TO", both ports from 1 to 65535, FROM not after TO.
std::pair<std::uint16_t, std::uint16_t> portRange(const std::string& text) {
    const std::size_t dash = text.find('-');
    const auto bad = [&] {
        return UsageError("--ports takes FROM-TO, two ports from 1 to 65535 with FROM not after "
                          "TO, not \"" +
                          text + "\"");
    };
    if (dash == std::string::npos || dash == 0) {
        throw bad();
    }
    unsigned long first = 0;
    unsigned long last = 0;
    try {
        first = number("--ports", text.substr(0, dash), 65535);
        last = number("--ports", text.substr(dash + 1), 65535);
    } catch (const UsageError&) {
        throw bad();
    }
    if (first == 0 || first > last) {
        throw bad();
    }
    return {static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last)};
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        std::optional<std::string> value;
        if (const auto equals = option.find('=');
            option.starts_with("--") && equals != option.npos) {
            value = option.substr(equals + 1);
            option.resize(equals);
        }
        if (option == "--help" || option == "-h") {
            options.help = true;
            continue;
        }
        if (option != "--game" && option != "--address" && option != "--port" &&
            option != "--ports" && option != "--rcon-password" && option != "--rcon-secure" &&
            option != "--players" && option != "--cvars") {
            throw UsageError("unknown option \"" + option + "\"");
        }
        if (!value) {
            if (i + 1 == argc) {
                throw UsageError(option + " needs a value");
            }
            value = argv[++i];
        }
        if (option == "--game") {
            if (*value == "qw") {
                options.game = ts::Game::QuakeWorld;
            } else if (*value == "q2") {
                options.game = ts::Game::Quake2;
            } else if (*value == "q3") {
                options.game = ts::Game::Quake3;
            } else if (*value == "dp") {
                options.game = ts::Game::DarkPlaces;
            } else {
                throw UsageError("--game takes qw, q2, q3 or dp, not \"" + *value + "\"");
            }
        } else if (option == "--address") {
            options.address = *value;
        } else if (option == "--port") {
            options.port = static_cast<std::uint16_t>(number(option, *value, 65535));
        } else if (option == "--ports") {
            options.ports = portRange(*value);
        } else if (option == "--rcon-password") {
            options.password = *value;
        } else if (option == "--rcon-secure") {
            options.rconSecure = static_cast<int>(number(option, *value, 2));
        } else if (option == "--players") {
            options.players = number(option, *value, 4096);
        } else {
            options.cvars = number(option, *value, 100000);
        }
    }
    if (options.port && options.ports) {
        throw UsageError("--port and --ports exclude each other");
    }
    return options;
}

const char* gameName(ts::Game game) {
    switch (game) {
    case ts::Game::QuakeWorld:
        return "QuakeWorld";
    case ts::Game::Quake2:
        return "Quake 2";
    case ts::Game::DarkPlaces:
        return "DarkPlaces";
    case ts::Game::Quake3:
        break;
    }
    return "Quake 3";
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = parse(argc, argv);
    } catch (const UsageError& error) {
        std::cerr << "kestrun-testserver: " << error.what() << " (see --help)\n";
        return 2;
    }
    if (options.help) {
        std::cout << usage;
        return 0;
    }

    ts::Config config = ts::demoConfig(options.game);
    if (options.password) {
        config.rconPassword = *options.password;
    } else if (const char* password = std::getenv("KESTRUN_TESTSERVER_PASSWORD")) {
        config.rconPassword = password;
    }
    if (options.players) {
        config.players = ts::generatePlayers(*options.players);
    }
    if (options.rconSecure) {
        config.rconSecure = *options.rconSecure;
    }
    const std::vector<ts::Cvar> generated = ts::generateCvars(options.cvars);
    config.cvars.insert(config.cvars.end(), generated.begin(), generated.end());
    const std::uint16_t port =
        options.port.value_or(options.game == ts::Game::DarkPlaces ? darkPlacesPort : 0);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    const auto bracketed = [](const std::string& address) {
        return address.find(':') != std::string::npos ? "[" + address + "]" : address;
    };
    try {
        std::unique_ptr<ts::TestServer> server;
        std::unique_ptr<ts::PortRangeServer> range;
        std::string where;
        if (options.ports) {
            const auto [first, last] = *options.ports;
            range = std::make_unique<ts::PortRangeServer>(config, first, last, options.address);
            where = bracketed(range->address()) + ":" + std::to_string(first) + "-" +
                    std::to_string(last) + " (" + std::to_string(last - first + 1) + " servers)";
        } else {
            server = std::make_unique<ts::TestServer>(config, port, options.address);
            where = bracketed(server->address()) + ":" + std::to_string(server->port());
        }
        std::cout << "kestrun-testserver: " << gameName(options.game) << " on " << where
                  << ", rcon password \"" << config.rconPassword << "\"" << std::endl;
        while (!interrupted) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    } catch (const std::exception& error) {
        std::cerr << "kestrun-testserver: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
