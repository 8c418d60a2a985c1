// kestrun-testserver: serves a demo game server on 127.0.0.1 until SIGINT or SIGTERM.
#include "kestrun/testserver/TestServer.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace ts = kestrun::testserver;

namespace {

constexpr std::string_view usage =
    "usage: kestrun-testserver [--game qw|q2|q3] [--port N] [--rcon-password PW] [--players N]\n"
    "\n"
    "Serves a demo QuakeWorld, Quake 2 or Quake 3: Arena server on 127.0.0.1 that answers\n"
    "status and rcon requests like the real game, until interrupted.\n"
    "\n"
    "  --game qw|q2|q3       the game (default q3)\n"
    "  --port N              the UDP port (default 0: the system chooses)\n"
    "  --rcon-password PW    the rcon password (default $KESTRUN_TESTSERVER_PASSWORD, else\n"
    "                        \"secret\"; empty refuses every rcon)\n"
    "  --players N           N generated players instead of the demo's few\n"
    "  --help                this text\n";

std::atomic<bool> interrupted{false};

extern "C" void onSignal(int) {
    interrupted = true;
}

struct Options {
    ts::Game game = ts::Game::Quake3;
    std::uint16_t port = 0;
    std::optional<std::string> password;
    std::optional<std::size_t> players;
    bool help = false;
};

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
        if (option != "--game" && option != "--port" && option != "--rcon-password" &&
            option != "--players") {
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
            } else {
                throw UsageError("--game takes qw, q2 or q3, not \"" + *value + "\"");
            }
        } else if (option == "--port") {
            options.port = static_cast<std::uint16_t>(number(option, *value, 65535));
        } else if (option == "--rcon-password") {
            options.password = *value;
        } else {
            options.players = number(option, *value, 4096);
        }
    }
    return options;
}

const char* gameName(ts::Game game) {
    switch (game) {
    case ts::Game::QuakeWorld:
        return "QuakeWorld";
    case ts::Game::Quake2:
        return "Quake 2";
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

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    try {
        ts::TestServer server(config, options.port);
        std::cout << "kestrun-testserver: " << gameName(options.game)
                  << " on 127.0.0.1:" << server.port() << ", rcon password \""
                  << config.rconPassword << "\"" << std::endl;
        while (!interrupted) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    } catch (const std::exception& error) {
        std::cerr << "kestrun-testserver: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
