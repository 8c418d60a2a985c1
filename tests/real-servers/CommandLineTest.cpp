// The built kestrun-query, run as a child process against real dedicated servers: OpenArena
// (ioquake3) and mvdsv with ktx.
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

class StatusJson : public OnRealServer {};

// Without --type the client detects the game itself.
TEST_P(StatusJson, NamesTheGameTheKeysAndThePlayers) {
    struct Expected {
        const char* type;
        std::vector<std::pair<std::string, std::string>> keys;
        std::vector<std::string> players;
    };
    const Expected expected =
        GetParam() == Game::OpenArena
            ? Expected{"q3",
                       {{"sv_hostname", openarena::kHostname},
                        {"mapname", openarena::kMap},
                        {"sv_maxclients", openarena::kMaxClients}},
                       {openarena::kBots.begin(), openarena::kBots.end()}}
            : Expected{"qw", {{"hostname", quakeworld::kHostname}, {"map", quakeworld::kMap}}, {}};

    Server().Pace(2); // mvdsv is asked twice: getstatus goes unanswered
    ChildResult result = Query({"--json", Server().Address(), "status"}, kRconPassword);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    std::string error;
    std::optional<Json> json = query::test::parseJson(result.out, &error);
    ASSERT_TRUE(json.has_value()) << error << "\n" << result.out;
    ASSERT_TRUE(json->is_object());

    EXPECT_EQ(Latin1(query::test::member(*json, "type")), expected.type);
    EXPECT_EQ(Latin1(query::test::member(*json, "address")), "127.0.0.1");
    const Json* port = query::test::member(*json, "port");
    ASSERT_TRUE(port != nullptr && port->is_number());
    EXPECT_EQ(port->get<int>(), Server().port());

    const Json* keys = query::test::member(*json, "keys");
    ASSERT_TRUE(keys != nullptr && keys->is_array());
    std::vector<std::pair<std::string, std::string>> shown;
    for (const Json& pair : *keys)
        shown.emplace_back(Latin1(query::test::member(pair, "key")),
                           Latin1(query::test::member(pair, "value")));
    for (const auto& key : expected.keys)
        EXPECT_NE(std::find(shown.begin(), shown.end(), key), shown.end())
            << key.first << " = " << key.second << " missing from:\n"
            << result.out;

    const Json* players = query::test::member(*json, "players");
    ASSERT_TRUE(players != nullptr && players->is_array());
    std::vector<std::string> names;
    for (const Json& player : *players)
        names.push_back(Latin1(query::test::member(player, "name")));
    EXPECT_EQ(names, expected.players);
}

INSTANTIATE_TEST_SUITE_P(RealServers, StatusJson,
                         ::testing::Values(Game::OpenArena, Game::QuakeWorld), ParamName);

struct RconCase {
    const char* name;
    Game game;
    const char* password;
    std::vector<std::string> parts; // in the reply; "ADDRESS": the server's address and port
    const char* whole;              // the whole output, when known
};

class RconText : public ::testing::TestWithParam<RconCase> {
protected:
    void TearDown() override {
        if (HasFailure() && ServersEnvironment::servers != nullptr)
            std::cerr << ServersEnvironment::servers->Of(GetParam().game).Problem();
    }
};

// The server refusing the password is a reply too: the client exits 0 and prints it.
TEST_P(RconText, PrintsTheReplyAndExitsZero) {
    const RconCase& c = GetParam();
    ASSERT_NE(ServersEnvironment::servers, nullptr);
    RealServer& server = ServersEnvironment::servers->Of(c.game);
    ASSERT_TRUE(server.Ready()) << server.Problem();

    server.Pace();
    ChildResult result = Query(
        {"--type", c.game == Game::OpenArena ? "q3" : "qw", server.Address(), "rcon", "status"},
        c.password);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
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

INSTANTIATE_TEST_SUITE_P(
    RealServers, RconText,
    ::testing::Values(
        RconCase{"OpenArena", Game::OpenArena, kRconPassword, OpenArenaStatusParts(), nullptr},
        RconCase{"mvdsv", Game::QuakeWorld, kRconPassword, {"ADDRESS"}, nullptr},
        RconCase{
            "OpenArenaWrongPassword", Game::OpenArena, kWrongPassword, {}, "Bad rconpassword.\n"},
        RconCase{
            "mvdsvWrongPassword", Game::QuakeWorld, kWrongPassword, {}, "Bad rcon_password.\n"}),
    [](const ::testing::TestParamInfo<RconCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kestrun::realservers
