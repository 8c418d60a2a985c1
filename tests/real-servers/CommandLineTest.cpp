// SPDX-License-Identifier: GPL-3.0-or-later
// The built kestrun-query, run as a child process against real dedicated servers: OpenArena
// (ioquake3) over IPv4 and IPv6, mvdsv with ktx, and Nexuiz's server (DarkPlaces).
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ServersEnvironment.h"
#include "support/ChildProcess.h"
#include "support/JsonReader.h"

#ifndef KESTRUN_QUERY_EXECUTABLE
#error "KESTRUN_QUERY_EXECUTABLE must name the kestrun-query executable"
#endif

namespace kestrun::realservers {
namespace {

using query::test::ChildResult;
using query::test::Json;

// Runs the client with the password in its environment, as an operator's script would.
ChildResult Query(const std::vector<std::string>& arguments, const std::string& password) {
    return query::test::runChild(
        KESTRUN_QUERY_EXECUTABLE, arguments,
        {"PATH=/usr/bin:/bin", "LC_ALL=C", "KESTRUN_RCON_PASSWORD=" + password});
}

std::string Latin1(const Json* value) {
    return value ? query::test::latin1(*value) : "<missing>";
}

const char* TypeName(Game game) {
    switch (game) {
    case Game::OpenArena:
        return "q3";
    case Game::QuakeWorld:
        return "qw";
    case Game::DarkPlaces:
        break;
    }
    return "dp";
}

class StatusJson : public OnRealServer {};

// Without --type the client detects the game itself.
TEST_P(StatusJson, NamesTheGameTheKeysAndThePlayers) {
    const auto keys = SetUpKeys(TheGame());
    std::vector<std::string> players;
    if (TheGame() == Game::OpenArena)
        players = {openarena::kBots.begin(), openarena::kBots.end()};

    Server().Pace(2); // mvdsv is asked twice: getstatus goes unanswered
    ChildResult result = Query({"--json", Address(), "status"}, kRconPassword);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    std::string error;
    std::optional<Json> json = query::test::parseJson(result.out, &error);
    ASSERT_TRUE(json.has_value()) << error << "\n" << result.out;
    ASSERT_TRUE(json->is_object());

    EXPECT_EQ(Latin1(query::test::member(*json, "type")), TypeName(TheGame()));
    EXPECT_EQ(Latin1(query::test::member(*json, "address")), Host());
    const Json* port = query::test::member(*json, "port");
    ASSERT_TRUE(port != nullptr && port->is_number());
    EXPECT_EQ(port->get<int>(), Server().port());

    const Json* shownKeys = query::test::member(*json, "keys");
    ASSERT_TRUE(shownKeys != nullptr && shownKeys->is_array());
    std::vector<std::pair<std::string, std::string>> shown;
    for (const Json& pair : *shownKeys)
        shown.emplace_back(Latin1(query::test::member(pair, "key")),
                           Latin1(query::test::member(pair, "value")));
    for (const auto& [key, value] : keys)
        EXPECT_NE(
            std::find(shown.begin(), shown.end(), std::pair<std::string, std::string>(key, value)),
            shown.end())
            << key << " = " << value << " missing from:\n"
            << result.out;

    const Json* shownPlayers = query::test::member(*json, "players");
    ASSERT_TRUE(shownPlayers != nullptr && shownPlayers->is_array());
    std::vector<std::string> names;
    for (const Json& player : *shownPlayers)
        names.push_back(Latin1(query::test::member(player, "name")));
    if (TheGame() == Game::DarkPlaces) {
        // Named at random by the game.
        EXPECT_EQ(names.size(), static_cast<std::size_t>(darkplaces::kBots)) << result.out;
        for (const std::string& name : names)
            EXPECT_EQ(name.rfind("[BOT]", 0), 0u) << name;
    } else {
        EXPECT_EQ(names, players);
    }
}

INSTANTIATE_TEST_SUITE_P(RealServers, StatusJson,
                         ::testing::Values(Target{Game::OpenArena}, Target{Game::QuakeWorld},
                                           Target{Game::DarkPlaces}, Target{Game::OpenArena, true},
                                           Target{Game::DarkPlaces, true}),
                         ParamName);

struct RconCase {
    const char* name;
    Target target;
    const char* password;
    std::vector<std::string> parts; // in the reply; "ADDRESS": the server's address and port
    const char* whole;              // the whole output, when known
    int exitStatus = 0;
    const char* error = ""; // what follows "kestrun-query: " on standard error
};

class RconText : public ::testing::TestWithParam<RconCase> {
protected:
    void TearDown() override {
        if (HasFailure() && ServersEnvironment::servers != nullptr)
            std::cerr << ServersEnvironment::servers->Of(GetParam().target.game).Problem();
    }
};

// The server refusing the password is a reply too: the client prints it, and exits 3, as the
// command did not run. Nexuiz says nothing to a wrong password, and the client says what that
// silence likely means.
TEST_P(RconText, PrintsTheReplyOrTheSilence) {
    const RconCase& c = GetParam();
    ASSERT_NE(ServersEnvironment::servers, nullptr);
    RealServer& server = ServersEnvironment::servers->Of(c.target.game);
    ASSERT_TRUE(server.Ready()) << server.Problem();
    const std::string address = c.target.ipv6 ? server.Address6() : server.Address();

    server.Pace();
    ChildResult result =
        Query({"--type", TypeName(c.target.game), address, "rcon", "status"}, c.password);
    EXPECT_EQ(result.exitStatus, c.exitStatus) << result.err;
    std::string error = c.error;
    if (const std::size_t at = error.find("ADDRESS"); at != std::string::npos)
        error.replace(at, 7, address);
    EXPECT_EQ(result.err, error.empty() ? "" : "kestrun-query: " + error + "\n");
    if (c.whole != nullptr) {
        EXPECT_EQ(result.out, c.whole);
    }
    for (std::string part : c.parts) {
        if (part == "ADDRESS")
            part = server.Address();
        EXPECT_NE(result.out.find(part), std::string::npos) << part << " missing from:\n"
                                                            << result.out;
    }
}

std::vector<std::string> OpenArenaStatusParts() {
    std::vector<std::string> parts = {"map: " + std::string(openarena::kMap)};
    parts.insert(parts.end(), openarena::kBots.begin(), openarena::kBots.end());
    return parts;
}

const std::vector<std::string> kNexuizStatusParts = {
    "host:     " + std::string(darkplaces::kHostname), "map:      " + std::string(darkplaces::kMap),
    "botclient"};

INSTANTIATE_TEST_SUITE_P(
    RealServers, RconText,
    ::testing::Values(
        RconCase{"OpenArena", {Game::OpenArena}, kRconPassword, OpenArenaStatusParts(), nullptr},
        RconCase{"mvdsv", {Game::QuakeWorld}, kRconPassword, {"ADDRESS"}, nullptr},
        RconCase{"Nexuiz", {Game::DarkPlaces}, kRconPassword, kNexuizStatusParts, nullptr},
        RconCase{"OpenArenaIpv6",
                 {Game::OpenArena, true},
                 kRconPassword,
                 OpenArenaStatusParts(),
                 nullptr},
        RconCase{
            "NexuizIpv6", {Game::DarkPlaces, true}, kRconPassword, kNexuizStatusParts, nullptr},
        RconCase{"OpenArenaWrongPassword",
                 {Game::OpenArena},
                 kWrongPassword,
                 {},
                 "Bad rconpassword.\n",
                 3,
                 "the server refused the rcon password"},
        RconCase{"mvdsvWrongPassword",
                 {Game::QuakeWorld},
                 kWrongPassword,
                 {},
                 "Bad rcon_password.\n",
                 3,
                 "the server refused the rcon password"},
        RconCase{"NexuizWrongPassword",
                 {Game::DarkPlaces},
                 kWrongPassword,
                 {},
                 "",
                 1,
                 "no reply from ADDRESS (DarkPlaces servers do not answer a wrong rcon password: "
                 "check it)"}),
    [](const ::testing::TestParamInfo<RconCase>& info) { return std::string(info.param.name); });

class Nexuiz : public OnRealServer {
protected:
    // The reply of one run; each run is a socket of its own, so no challenge block holds.
    std::string Rcon(const std::string& command) {
        ChildResult result = Query({"--type", "dp", Address(), "rcon", command}, kRconPassword);
        EXPECT_EQ(result.exitStatus, 0) << command << ": " << result.err;
        return result.out;
    }
};

// Secure rcon works at every level, switched over it to the strictest, to plain rcon and back.
TEST_P(Nexuiz, SecureRconAtEveryLevel) {
    for (const char* level : {"2", "0", "1"}) {
        SCOPED_TRACE(level);
        EXPECT_EQ(Rcon("rcon_secure " + std::string(level)), "");
        EXPECT_EQ(Rcon("rcon_secure"),
                  "\"rcon_secure\" is \"" + std::string(level) + "\" [\"1\"]\n");
        EXPECT_EQ(Rcon("hostname"), "\"hostname\" is \"" + std::string(darkplaces::kHostname) +
                                        "\" [\"Nexuiz 2.5.2 Server\"]\n");
    }
}

// The whole listing, about 190 KB, comes through: no 8191-character limit, nothing cut.
TEST_P(Nexuiz, CvarlistComesWhole) {
    ChildResult result =
        Query({"--type", "dp", "--json", Address(), "rcon", "cvarlist"}, kRconPassword);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    std::optional<Json> json = query::test::parseJson(result.out);
    ASSERT_TRUE(json.has_value());
    const std::string reply = Latin1(query::test::member(*json, "reply"));
    const Json* cut = query::test::member(*json, "cut");
    ASSERT_TRUE(cut != nullptr && cut->is_boolean());
    EXPECT_FALSE(cut->get<bool>());
    std::cout << "Nexuiz through kestrun-query: cvarlist of " << reply.size() << " characters\n";
    EXPECT_GT(reply.size(), 150000u);
    EXPECT_TRUE(
        reply.ends_with("\n" + std::to_string(darkplaces::kConsoleVariables) + " cvar(s)\n"));
}

INSTANTIATE_TEST_SUITE_P(RealServers, Nexuiz, ::testing::Values(Target{Game::DarkPlaces}),
                         ParamName);

// Every real server in one list, each game learnt from its reply, in the order given.
TEST(ManyRealServers, OneListOfEveryGame) {
    ASSERT_NE(ServersEnvironment::servers, nullptr);
    const Target targets[] = {{Game::OpenArena},
                              {Game::QuakeWorld},
                              {Game::DarkPlaces},
                              {Game::OpenArena, true},
                              {Game::DarkPlaces, true}};
    std::vector<std::string> arguments = {"--json", "status"};
    for (const Target& target : targets) {
        RealServer& server = ServersEnvironment::servers->Of(target.game);
        ASSERT_TRUE(server.Ready()) << server.Problem();
        // The game is to be learnt: each is asked in both protocols.
        server.Pace(2);
        arguments.push_back(target.ipv6 ? server.Address6() : server.Address());
    }
    ChildResult result = Query(arguments, "");
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    std::vector<Json> lines;
    for (std::size_t start = 0, end; (end = result.out.find('\n', start)) != std::string::npos;
         start = end + 1) {
        std::optional<Json> line = query::test::parseJson(result.out.substr(start, end - start));
        ASSERT_TRUE(line.has_value()) << result.out;
        lines.push_back(*line);
    }
    ASSERT_EQ(lines.size(), std::size(targets)) << result.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Target& target = targets[i];
        SCOPED_TRACE(ParamName({target, i}));
        RealServer& server = ServersEnvironment::servers->Of(target.game);
        const Json& line = lines[i];
        EXPECT_EQ(Latin1(query::test::member(line, "address")),
                  target.ipv6 ? server.Host6() : server.Host());
        EXPECT_EQ(query::test::member(line, "port")->get<int>(), server.port());
        EXPECT_EQ(Latin1(query::test::member(line, "type")), TypeName(target.game));
        EXPECT_TRUE(query::test::member(line, "ok")->get<bool>());
        std::vector<std::string> names;
        for (const Json& player : *query::test::member(line, "players"))
            names.push_back(Latin1(query::test::member(player, "name")));
        if (target.game == Game::OpenArena)
            EXPECT_EQ(names,
                      std::vector<std::string>(openarena::kBots.begin(), openarena::kBots.end()));
        else if (target.game == Game::DarkPlaces)
            EXPECT_EQ(names.size(), static_cast<std::size_t>(darkplaces::kBots));
        else
            EXPECT_TRUE(names.empty());
    }
}

} // namespace
} // namespace kestrun::realservers
