// SPDX-License-Identifier: GPL-3.0-or-later
// The kestrun-testserver executable: its usage errors, and serving until SIGTERM.
#include "Support.h"

#include "kestrun/testserver/PortRangeServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kestrun::testserver::test {
namespace {

struct Child {
    pid_t pid = -1;
    int out = -1; // its stdout
    int err = -1; // its stderr
};

Child spawn(std::vector<std::string> args, const std::vector<std::string>& extraEnv = {}) {
    args.insert(args.begin(), KESTRUN_TESTSERVER_EXECUTABLE);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envStrings(extraEnv);
    for (char** e = environ; *e; ++e) {
        if (!std::string_view(*e).starts_with("KESTRUN_TESTSERVER_PASSWORD=")) {
            envStrings.emplace_back(*e);
        }
    }
    std::vector<char*> envp;
    for (std::string& e : envStrings) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    int out[2];
    int err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    Child child;
    const int result =
        posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (result != 0) {
        throw std::runtime_error("posix_spawn failed");
    }
    child.out = out[0];
    child.err = err[0];
    return child;
}

// Reads until end of file, a newline when oneLine, or 5 seconds of nothing.
std::string readFrom(int fd, bool oneLine) {
    std::string text;
    char c;
    while (!(oneLine && text.ends_with('\n'))) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 5000) <= 0 || ::read(fd, &c, 1) != 1) {
            break;
        }
        text += c;
    }
    return text;
}

// The exit code, or -1 when it did not exit normally within 5 seconds (then it is killed).
int waitForExit(Child& child) {
    int status = 0;
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(child.pid, &status, WNOHANG) == child.pid) {
            ::close(child.out);
            ::close(child.err);
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        ::usleep(10000);
    }
    ::kill(child.pid, SIGKILL);
    ::waitpid(child.pid, &status, 0);
    ::close(child.out);
    ::close(child.err);
    return -1;
}

TEST(CommandLine, BadUsageIsOneLineOnStderrAndExitCode2) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--game", "q4"},
        {"--port"},
        {"--port", "70000"},
        {"--port", "-1"},
        {"--players", "many"},
        {"extra"},
        {"--rcon-secure", "3"},
        {"--cvars", "x"},
        {"--ports", "5"},
        {"--ports", "9-3"},
        {"--ports", "0-3"},
        {"--ports", "-3"},
        {"--ports", "1-70000"},
        {"--ports", "1-2-3"},
        {"--port", "1", "--ports", "2-3"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.front());
        Child child = spawn(args);
        const std::string out = readFrom(child.out, false);
        const std::string err = readFrom(child.err, false);
        EXPECT_EQ(waitForExit(child), 2);
        EXPECT_TRUE(out.empty()) << out;
        EXPECT_TRUE(err.starts_with("kestrun-testserver: ")) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST(CommandLine, HelpExplainsTheOptions) {
    Child child = spawn({"--help"});
    const std::string out = readFrom(child.out, false);
    EXPECT_EQ(waitForExit(child), 0);
    for (const char* option : {"--game", "--address", "--port", "--ports", "--rcon-password",
                               "--rcon-secure", "--players", "--cvars"}) {
        EXPECT_NE(out.find(option), std::string::npos) << option;
    }
}

TEST(CommandLine, ServesUntilSigterm) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string game;
        std::string password;
        Game dialect;
        std::size_t players; // 0: the demo's
        std::size_t cvars;   // generated ones besides the demo's
        std::string host = "127.0.0.1";
    } cases[] = {
        {{}, {}, "Quake 3", "secret", Game::Quake3, 0, 0},
        {{"--game", "qw", "--players", "70"},
         {"KESTRUN_TESTSERVER_PASSWORD=fromenv"},
         "QuakeWorld",
         "fromenv",
         Game::QuakeWorld,
         70,
         0},
        {{"--game=q2", "--rcon-password", "opt"},
         {"KESTRUN_TESTSERVER_PASSWORD=fromenv"},
         "Quake 2",
         "opt",
         Game::Quake2,
         0,
         0},
        {{"--game", "dp", "--address", "::1", "--port", "0", "--rcon-secure", "0", "--cvars", "5"},
         {},
         "DarkPlaces",
         "secret",
         Game::DarkPlaces,
         0,
         5,
         "::1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.game);
        Child child = spawn(c.args, c.env);
        const std::string line = readFrom(child.out, true);
        const std::string shownHost =
            c.host.find(':') != std::string::npos ? "[" + c.host + "]" : c.host;
        const std::string prefix = "kestrun-testserver: " + c.game + " on " + shownHost + ":";
        const std::string suffix = ", rcon password \"" + c.password + "\"\n";
        const bool wellFormed = line.starts_with(prefix) && line.ends_with(suffix);
        EXPECT_TRUE(wellFormed) << line;
        if (wellFormed) {
            const auto port = static_cast<std::uint16_t>(
                std::stoi(line.substr(prefix.size(), line.size() - prefix.size() - suffix.size())));
            UdpClient client(c.host);
            client.send(port, statusRequest(c.dialect));
            const auto status = client.receive();
            ASSERT_TRUE(status);
            Config expected = demoConfig(c.dialect);
            if (c.players > 0) {
                expected.players = generatePlayers(c.players);
            }
            EXPECT_EQ(status->bytes, statusReply(expected));
            if (c.cvars > 0) {
                client.send(port, rconRequest(c.password, "cvarlist generated"));
                const auto listing = client.receive();
                ASSERT_TRUE(listing);
                EXPECT_TRUE(listing->bytes.ends_with(std::to_string(c.cvars) +
                                                     " cvars beginning "
                                                     "with \"generated\"\n"))
                    << listing->bytes;
            }
            client.send(port, rconRequest(c.password, "frobnicate"));
            const auto reply = client.receive();
            ASSERT_TRUE(reply);
            EXPECT_NE(reply->bytes.find("Unknown command"), std::string::npos) << reply->bytes;
        }
        ::kill(child.pid, SIGTERM);
        EXPECT_EQ(waitForExit(child), 0);
    }
}

// One process, a server on every port of the range; retried on another range while some port of
// it is taken.
TEST(CommandLine, ServesAPortRangeUntilSigterm) {
    constexpr unsigned count = 40;
    unsigned first = 12000 + static_cast<unsigned>(::getpid()) * 131u % 12000;
    for (int attempt = 0; attempt < 10; ++attempt, first += count + 17) {
        const std::string range = std::to_string(first) + "-" + std::to_string(first + count - 1);
        Child child = spawn({"--game", "qw", "--ports", range});
        const std::string line = readFrom(child.out, true);
        if (line.empty()) {
            const std::string err = readFrom(child.err, false);
            EXPECT_EQ(waitForExit(child), 1);
            EXPECT_NE(err.find("cannot bind"), std::string::npos) << err;
            continue;
        }
        EXPECT_EQ(line, "kestrun-testserver: QuakeWorld on 127.0.0.1:" + range + " (" +
                            std::to_string(count) + " servers), rcon password \"secret\"\n");
        UdpClient client;
        for (const unsigned port : {first, first + count / 2, first + count - 1}) {
            client.send(static_cast<std::uint16_t>(port), statusRequest(Game::QuakeWorld));
            const auto status = client.receive();
            ASSERT_TRUE(status) << port;
            EXPECT_EQ(status->fromPort, port);
            EXPECT_EQ(status->bytes, statusReply(portConfig(demoConfig(Game::QuakeWorld),
                                                            static_cast<std::uint16_t>(port))));
        }
        ::kill(child.pid, SIGTERM);
        EXPECT_EQ(waitForExit(child), 0);
        return;
    }
    FAIL() << "no free range of " << count << " ports";
}

} // namespace
} // namespace kestrun::testserver::test
