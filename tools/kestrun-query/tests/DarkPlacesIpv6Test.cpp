// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the built kestrun-query against in-process DarkPlaces test servers, and against test
// servers on ::1.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "kestrun/testserver/TestServer.h"
#include "support/ChildProcess.h"
#include "support/JsonReader.h"

#ifndef KESTRUN_QUERY_EXECUTABLE
#error "KESTRUN_QUERY_EXECUTABLE must name the kestrun-query executable"
#endif

namespace kestrun::query {
namespace {

using test::ChildResult;
using test::Json;
namespace ts = kestrun::testserver;

const std::string kPassword = "dp-Secret-Pw";
const std::string kOutOfBand = "\xff\xff\xff\xff";

ChildResult query(const std::vector<std::string>& arguments, const std::string& password = {}) {
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    if (!password.empty())
        environment.push_back("KESTRUN_RCON_PASSWORD=" + password);
    return test::runChild(KESTRUN_QUERY_EXECUTABLE, arguments, environment);
}

std::string at(const ts::TestServer& server) {
    const std::string host = server.address();
    return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
           std::to_string(server.port());
}

Json json(const ChildResult& result) {
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    std::string error;
    std::optional<Json> value = test::parseJson(result.out, &error);
    EXPECT_TRUE(value.has_value()) << error << " in " << result.out;
    return value.value_or(Json{});
}

std::string text(const Json& root, std::string_view name) {
    const Json* value = test::member(root, name);
    return value ? test::latin1(*value) : "<missing>";
}

ts::Player player(const std::string& name, const std::string& score, int ping, int team) {
    ts::Player p;
    p.name = name;
    p.scoreText = score;
    p.ping = ping;
    p.team = team;
    return p;
}

// A team game: team numbers before the names, a mod's float and text scores.
ts::Config teamGame() {
    ts::Config config = ts::demoConfig(ts::Game::DarkPlaces);
    config.rconPassword = kPassword;
    config.players = {player("^1Red^7Baron", "12", 40, 1), player("[BOT]Eureka", "7.5", 0, 2),
                      player("Spectator", "-666", 80, 0), player("Ready", "ready", 25, 1)};
    config.consoleReplies["status"] = "host:     Kestrun demo Nexuiz\n";
    return config;
}

struct Shown {
    std::string name;
    int score;
    int ping;
    int team;
};

std::vector<Shown> players(const Json& root) {
    std::vector<Shown> shown;
    const Json* list = test::member(root, "players");
    if (list == nullptr || !list->is_array())
        return shown;
    for (const Json& entry : *list) {
        EXPECT_EQ(test::memberNames(entry),
                  (std::vector<std::string>{"name", "score", "ping", "team"}));
        auto number = [&](std::string_view name) {
            const Json* value = test::member(entry, name);
            return value != nullptr && value->is_number() ? value->get<int>() : -12345;
        };
        shown.push_back({text(entry, "name"), number("score"), number("ping"), number("team")});
    }
    return shown;
}

bool operator==(const Shown& a, const Shown& b) {
    return a.name == b.name && a.score == b.score && a.ping == b.ping && a.team == b.team;
}

void PrintTo(const Shown& shown, std::ostream* out) {
    *out << shown.name << ' ' << shown.score << ' ' << shown.ping << ' ' << shown.team;
}

const std::vector<Shown> kTeamPlayers = {{"^1Red^7Baron", 12, 40, 1},
                                         {"[BOT]Eureka", 7, 0, 2},
                                         {"Spectator", -666, 80, 0},
                                         {"Ready", 0, 25, 1}};

struct StatusCase {
    const char* name;
    const char* address;            // where the test server listens
    std::vector<std::string> given; // before the address
    bool detected;                  // the detection's "status" probe goes along, unanswered
};

void PrintTo(const StatusCase& c, std::ostream* out) {
    *out << c.name;
}

class DarkPlacesStatus : public testing::TestWithParam<StatusCase> {};

// Detected or named, on IPv4 or IPv6, the server is asked for its status once: its flood rule
// would drop a second getstatus.
TEST_P(DarkPlacesStatus, ShowsTeamsAndAsksOnce) {
    const StatusCase& c = GetParam();
    ts::TestServer server(teamGame(), 0, c.address);
    std::vector<std::string> arguments = c.given;
    arguments.insert(arguments.end(), {"--json", at(server), "status"});
    Json root = json(query(arguments));
    EXPECT_EQ(text(root, "type"), "dp");
    EXPECT_EQ(text(root, "address"), c.address);
    EXPECT_EQ(players(root), kTeamPlayers);
    std::vector<std::string> requests{kOutOfBand + "getstatus" + '\0'};
    if (c.detected)
        requests.push_back(kOutOfBand + "status" + '\0');
    ASSERT_TRUE(server.waitForRequests(requests.size(), std::chrono::seconds(2)));
    EXPECT_EQ(server.requests(), requests);
}

INSTANTIATE_TEST_SUITE_P(Given, DarkPlacesStatus,
                         testing::Values(StatusCase{"Detected", "127.0.0.1", {}, true},
                                         StatusCase{"Named", "127.0.0.1", {"--type", "dp"}, false},
                                         StatusCase{"DetectedOnIpv6", "::1", {}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DarkPlacesStatusText, ShowsATeamColumnWhenPlayersHaveTeams) {
    ts::TestServer server(teamGame(), 0, "::1");
    ChildResult result = query({"--type", "dp", at(server), "status"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out.rfind("DarkPlaces server at " + at(server) + "\n", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("  score  ping  team  name\n"
                              "     12    40     1  RedBaron\n"),
              std::string::npos)
        << result.out;
}

struct RconCase {
    const char* name;
    int rconSecure;
    bool challenges; // whether the server hands out challenges (no: only time-signed goes)
};

void PrintTo(const RconCase& c, std::ostream* out) {
    *out << c.name;
}

class DarkPlacesRcon : public testing::TestWithParam<RconCase> {};

// The command goes signed, never with the password, at the server's shipped level and at its
// strictest; a server that hands out no challenge gets it signed with the time.
TEST_P(DarkPlacesRcon, SignsTheCommandAndPrintsTheReply) {
    const RconCase& c = GetParam();
    ts::Config config = teamGame();
    config.rconSecure = c.rconSecure;
    ts::TestServer server(config);
    if (!c.challenges)
        server.scriptReplies({}); // the getchallenge goes unanswered
    ChildResult result = query({"--type", "dp", at(server), "rcon", "status"}, kPassword);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "host:     Kestrun demo Nexuiz\n");
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].rfind(kOutOfBand + "getchallenge", 0), 0u);
    const std::string mode = c.challenges ? "CHALLENGE " : "TIME ";
    EXPECT_EQ(requests[1].rfind(kOutOfBand + "srcon HMAC-MD4 " + mode, 0), 0u);
    for (const std::string& request : requests)
        EXPECT_EQ(request.find(kPassword), std::string::npos);
    EXPECT_EQ(result.out.find(kPassword), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Levels, DarkPlacesRcon,
                         testing::Values(RconCase{"Shipped", 1, true},
                                         RconCase{"ChallengeOnly", 2, true},
                                         RconCase{"WithoutChallenge", 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A wrong password gets no reply at all, so the message names the likely cause: the password
// given, or that none was.
TEST(DarkPlacesRconWrongPassword, SaysWhatSilenceMeans) {
    struct Case {
        const char* password;
        const char* cause;
    };
    const Case cases[] = {
        {"not-The-Pw", "DarkPlaces servers do not answer a wrong rcon password: check it"},
        {"", "no password given, and DarkPlaces servers do not answer an rcon without the right "
             "one"},
    };
    ts::TestServer server(teamGame());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        ChildResult result = query({"--type", "dp", at(server), "rcon", "status"}, c.password);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err,
                  "kestrun-query: no reply from " + at(server) + " (" + c.cause + ")\n");
        EXPECT_EQ(result.err.find("not-The-Pw"), std::string::npos);
    }
}

TEST(Ipv6, Quake3StatusAndRconOverIpv6) {
    ts::Config config = ts::demoConfig(ts::Game::Quake3);
    config.consoleReplies["say hi"] = "hi\n";
    ts::TestServer server(config, 0, "::1");
    Json root = json(query({"--type", "q3", "--json", at(server), "status"}));
    EXPECT_EQ(text(root, "type"), "q3");
    EXPECT_EQ(text(root, "address"), "::1");
    const Json* port = test::member(root, "port");
    const Json* players = test::member(root, "players");
    ASSERT_TRUE(port != nullptr && players != nullptr);
    EXPECT_EQ(port->get<int>(), server.port());
    EXPECT_EQ(players->size(), config.players.size());

    ChildResult rcon = query({"--type", "q3", at(server), "rcon", "say", "hi"}, "secret");
    EXPECT_EQ(rcon.exitStatus, 0) << rcon.err;
    EXPECT_EQ(rcon.out, "hi\n");
}

// Only the server's own address answers: the same port on 127.0.0.1 is nobody, and says so.
TEST(Ipv6, AServerOnIpv6IsNotReachedOverIpv4) {
    ts::TestServer server(ts::demoConfig(ts::Game::Quake3), 0, "::1");
    ChildResult result =
        query({"--type", "q3", "127.0.0.1:" + std::to_string(server.port()), "status"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "kestrun-query: 127.0.0.1:" + std::to_string(server.port()) +
                              " refused the request (nothing listens on that port)\n");
}

// A name of the loopback's IPv6 address from the system's hosts database, if it has one.
std::string ipv6LoopbackName() {
    for (const char* name : {"ip6-localhost", "ip6-loopback", "localhost6", "localhost"}) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr)
            continue;
        // The first answer is the one a lookup takes.
        bool v6 = found->ai_family == AF_INET6 &&
                  IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<sockaddr_in6*>(found->ai_addr)->sin6_addr);
        freeaddrinfo(found);
        if (v6)
            return name;
    }
    return {};
}

TEST(Ipv6, AHostNameThatResolvesToIpv6) {
    const std::string name = ipv6LoopbackName();
    if (name.empty())
        GTEST_SKIP() << "no name resolves to ::1 first on this machine (/etc/hosts)";
    ts::TestServer server(teamGame(), 0, "::1");
    Json root = json(query({"--json", name + ":" + std::to_string(server.port()), "status"}));
    EXPECT_EQ(text(root, "type"), "dp");
    EXPECT_EQ(text(root, "address"), "::1");
}

// The library would cut it and send another command; nothing goes out.
TEST(RconCommand, ATooLongCommandIsBadUsage) {
    ts::TestServer server(teamGame());
    const std::string longest(8080, 'x'); // with room for the longest challenge
    ChildResult result = query({"--type", "dp", at(server), "rcon", longest + "y"}, kPassword);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err, "kestrun-query: the rcon command is longer than one request can carry "
                          "(8080 bytes with this password)\n");
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
} // namespace kestrun::query
