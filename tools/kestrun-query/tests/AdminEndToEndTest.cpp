// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's actions (bans, ban, unban, say, maps, map) of the built kestrun-query against an
// in-process test server on 127.0.0.1: the exact commands the server ran, the output, the exit
// status, and the command log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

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
using testserver::Config;
using testserver::Game;
using testserver::TestServer;

const std::string kOutOfBand = "\xff\xff\xff\xff";
constexpr char kPassword[] = "Admin-Pw-7";

// A folder of its own for the command log, so that no test writes into the user's.
class StateFolder {
public:
    StateFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kestrun-query-state-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~StateFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    StateFolder(const StateFolder&) = delete;
    StateFolder& operator=(const StateFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

ChildResult query(const StateFolder& state, const std::vector<std::string>& arguments,
                  const std::string& password = kPassword) {
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LC_ALL=C",
                                            "XDG_STATE_HOME=" + state.path(),
                                            "KESTRUN_RCON_PASSWORD=" + password};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    return test::runChild(KESTRUN_QUERY_EXECUTABLE, arguments, environment);
}

// The console commands among the requests, whichever way the game sends them: plain
// "rcon PASSWORD COMMAND", or DarkPlaces' "srcon HMAC-MD4 MODE HASH STAMP COMMAND", whose 16
// bytes of hash may hold any byte. A request of another kind is left out.
std::vector<std::string> commandsSent(const std::vector<std::string>& requests) {
    std::vector<std::string> commands;
    for (std::string request : requests) {
        if (!request.empty() && request.back() == '\0')
            request.pop_back();
        const std::string plain = kOutOfBand + "rcon " + kPassword + " ";
        if (request.starts_with(plain)) {
            commands.push_back(request.substr(plain.size()));
            continue;
        }
        for (std::string head : {"srcon HMAC-MD4 TIME ", "srcon HMAC-MD4 CHALLENGE "}) {
            head = kOutOfBand + head;
            if (!request.starts_with(head) || request.size() < head.size() + 17)
                continue;
            const std::size_t stamp = head.size() + 17;
            const std::size_t blank = request.find(' ', stamp);
            if (blank != std::string::npos)
                commands.push_back(request.substr(blank + 1));
        }
    }
    return commands;
}

// The bans the test server holds; DarkPlaces keeps a removed ban's slot, empty.
std::size_t bansHeld(const TestServer& server) {
    const std::vector<testserver::Ban> bans = server.config().bans;
    return static_cast<std::size_t>(std::count_if(
        bans.begin(), bans.end(), [](const auto& ban) { return !ban.address.empty(); }));
}

Json parsed(const std::string& out) {
    std::string error;
    std::optional<Json> value = test::parseJson(out, &error);
    EXPECT_TRUE(value.has_value()) << error << " in " << out;
    EXPECT_TRUE(out.ends_with("}\n")) << out;
    return value.value_or(Json{});
}

std::string text(const Json* value) {
    return value ? test::latin1(*value) : "<missing>";
}

Config configOf(Game game) {
    Config config;
    config.game = game;
    config.rconPassword = kPassword;
    config.keys = {{"sv_hostname", "Admin box"}, {"hostname", "Admin box"}, {"mapname", "dm1"}};
    config.maps = {"dm1", "dm2", "q3dm17"};
    if (game == Game::DarkPlaces)
        config.rconSecure = 1;
    return config;
}

std::string at(const TestServer& server) {
    return "127.0.0.1:" + std::to_string(server.port());
}

struct BanCase {
    const char* name;
    Game game;
    const char* type;
    std::vector<std::string> ban;     // the words after HOST
    std::vector<std::string> banSent; // the commands ban sends
    std::string listed;               // the target as the listing shows it
    bool keptInMemory;
    bool timed;                         // the listing tells the time left
    std::vector<std::string> unbanSent; // the commands "unban 10.9.8.7" sends
};

void PrintTo(const BanCase& c, std::ostream* out) {
    *out << c.name;
}

class Bans : public testing::TestWithParam<BanCase> {};

// A ban goes in, the list shows it, the unban takes it out, the list no longer shows it: the test
// server's list is empty again at the end.
TEST_P(Bans, ABanIsListedAndRemovedAgain) {
    const BanCase& c = GetParam();
    StateFolder state;
    TestServer server(configOf(c.game));
    const std::string where = at(server);

    std::vector<std::string> arguments = {"--type", c.type, where};
    arguments.insert(arguments.end(), c.ban.begin(), c.ban.end());
    ChildResult ban = query(state, arguments);
    EXPECT_EQ(ban.exitStatus, 0) << ban.err;
    EXPECT_EQ(ban.err, "");
    EXPECT_NE(ban.out.find("The ban list of " + where + " now shows 10.9.8.7.\n"),
              std::string::npos)
        << ban.out;
    EXPECT_EQ(commandsSent(server.requests()), c.banSent);
    ASSERT_EQ(bansHeld(server), 1u);

    server.clearRequests();
    ChildResult list = query(state, {"--type", c.type, "--json", where, "bans"});
    EXPECT_EQ(list.exitStatus, 0) << list.err;
    const Json root = parsed(list.out);
    EXPECT_EQ(test::memberNames(root),
              (std::vector<std::string>{"server", "bans", "kept_in_memory"}));
    EXPECT_EQ(text(test::member(root, "server")), where);
    const Json* kept = test::member(root, "kept_in_memory");
    ASSERT_TRUE(kept != nullptr && kept->is_boolean());
    EXPECT_EQ(kept->get<bool>(), c.keptInMemory);
    const Json* bans = test::member(root, "bans");
    ASSERT_TRUE(bans != nullptr && bans->is_array());
    ASSERT_EQ(bans->size(), 1u) << list.out;
    EXPECT_EQ(text(test::member((*bans)[0], "target")), c.listed);
    const Json* left = test::member((*bans)[0], "seconds_left");
    EXPECT_EQ(left != nullptr, c.timed) << list.out;
    if (left != nullptr) {
        EXPECT_GT(left->get<double>(), 590.0);
        EXPECT_LE(left->get<double>(), 600.0);
    }

    server.clearRequests();
    ChildResult unban = query(state, {"--type", c.type, where, "unban", "10.9.8.7"});
    EXPECT_EQ(unban.exitStatus, 0) << unban.err;
    EXPECT_NE(unban.out.find("The ban list of " + where + " no longer shows 10.9.8.7.\n"),
              std::string::npos)
        << unban.out;
    EXPECT_EQ(commandsSent(server.requests()), c.unbanSent);
    EXPECT_EQ(bansHeld(server), 0u);
}

INSTANTIATE_TEST_SUITE_P(EachEngine, Bans,
                         testing::Values(BanCase{"Quake3",
                                                 Game::Quake3,
                                                 "q3",
                                                 {"ban", "10.9.8.7"},
                                                 {"banaddr 10.9.8.7", "listbans"},
                                                 "10.9.8.7/32",
                                                 false,
                                                 false,
                                                 {"bandel 10.9.8.7", "listbans"}},
                                         BanCase{"QuakeWorld",
                                                 Game::QuakeWorld,
                                                 "qw",
                                                 {"ban", "10.9.8.7", "--for", "10m"},
                                                 {"addip 10.9.8.7 ban +600", "listip"},
                                                 "10.9.8.7",
                                                 true,
                                                 true,
                                                 {"removeip 10.9.8.7", "listip"}},
                                         BanCase{"Quake2",
                                                 Game::Quake2,
                                                 "q2",
                                                 {"ban", "--for=permanent", "10.9.8.7"},
                                                 {"sv addip 10.9.8.7", "sv listip"},
                                                 "10.9.8.7",
                                                 true,
                                                 false,
                                                 {"sv removeip 10.9.8.7", "sv listip"}},
                                         BanCase{"DarkPlaces",
                                                 Game::DarkPlaces,
                                                 "dp",
                                                 {"ban", "10.9.8.7", "--for", "600"},
                                                 {"sv_cmd ban 10.9.8.7 600", "sv_cmd bans"},
                                                 "10.9.8.7",
                                                 false,
                                                 true,
                                                 {"sv_cmd bans", "sv_cmd unban 0", "sv_cmd bans"}}),
                         [](const testing::TestParamInfo<BanCase>& info) {
                             return std::string(info.param.name);
                         });

struct ActionCase {
    const char* name;
    Game game;
    const char* type;
    std::vector<std::string> words; // after HOST
    std::string sent;               // the one command sent
};

void PrintTo(const ActionCase& c, std::ostream* out) {
    *out << c.name;
}

class Actions : public testing::TestWithParam<ActionCase> {};

// The JSON of an action names the server, the exact command, and the reply.
TEST_P(Actions, SendTheEnginesCommandOnce) {
    const ActionCase& c = GetParam();
    StateFolder state;
    TestServer server(configOf(c.game));
    std::vector<std::string> arguments = {"--type", c.type, "--json", at(server)};
    arguments.insert(arguments.end(), c.words.begin(), c.words.end());
    ChildResult result = query(state, arguments);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const Json root = parsed(result.out);
    EXPECT_EQ(test::memberNames(root), (std::vector<std::string>{"server", "command", "reply"}));
    EXPECT_EQ(text(test::member(root, "server")), at(server));
    EXPECT_EQ(text(test::member(root, "command")), c.sent);
    EXPECT_EQ(commandsSent(server.requests()), std::vector<std::string>{c.sent});
}

INSTANTIATE_TEST_SUITE_P(
    EachEngine, Actions,
    testing::Values(
        ActionCase{"Quake3Say",
                   Game::Quake3,
                   "q3",
                   {"say", "Visit", "example.org"},
                   "say Visit example.org"},
        ActionCase{"QuakeWorldSay", Game::QuakeWorld, "qw", {"say", "hi"}, "say hi"},
        ActionCase{"Quake2Map", Game::Quake2, "q2", {"map", "dm2"}, "map dm2"},
        ActionCase{"Quake3Map", Game::Quake3, "q3", {"map", "q3dm17"}, "map q3dm17"},
        ActionCase{
            "DarkPlacesSay", Game::DarkPlaces, "dp", {"say", "two", "words"}, "say two words"},
        ActionCase{"DarkPlacesMap", Game::DarkPlaces, "dp", {"map", "dm2"}, "map dm2"}),
    [](const testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

TEST(AdminEndToEnd, SayReachesThePlayersAndTheCommandLogWithoutThePassword) {
    StateFolder state;
    TestServer server(configOf(Game::Quake3));
    ChildResult result = query(state, {"--type", "q3", at(server), "say", "Visit", "example.org"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(server.config().said, std::vector<std::string>{"Visit example.org"});

    const std::filesystem::path log = std::filesystem::path(state.path()) / "kestrun" /
                                      ("127.0.0.1_" + std::to_string(server.port()) + ".log");
    std::ifstream file(log);
    ASSERT_TRUE(file) << log;
    const std::string logged((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(logged.find(" say Visit example.org\n"), std::string::npos) << logged;
    EXPECT_EQ(logged.find(kPassword), std::string::npos) << logged;
}

TEST(AdminEndToEnd, MapsListTheServersMapsOrSayWhyNot) {
    StateFolder state;
    for (auto [game, type] : {std::pair{Game::Quake3, "q3"}, std::pair{Game::Quake2, "q2"},
                              std::pair{Game::DarkPlaces, "dp"}}) {
        SCOPED_TRACE(type);
        TestServer server(configOf(game));
        ChildResult json = query(state, {"--type", type, "--json", at(server), "maps"});
        EXPECT_EQ(json.exitStatus, 0) << json.err;
        const Json root = parsed(json.out);
        EXPECT_EQ(test::memberNames(root), (std::vector<std::string>{"server", "maps"}));
        const Json* maps = test::member(root, "maps");
        ASSERT_TRUE(maps != nullptr && maps->is_array());
        std::vector<std::string> names;
        for (const Json& map : *maps)
            names.push_back(test::latin1(map));
        EXPECT_EQ(names, (std::vector<std::string>{"dm1", "dm2", "q3dm17"}));
        ChildResult plain = query(state, {"--type", type, at(server), "maps"});
        EXPECT_EQ(plain.out, "dm1\ndm2\nq3dm17\n");
    }
    TestServer quakeWorld(configOf(Game::QuakeWorld));
    ChildResult refused = query(state, {"--type", "qw", at(quakeWorld), "maps"});
    EXPECT_EQ(refused.exitStatus, 4);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "kestrun-query: QuakeWorld servers do not let ordinary rcon list "
                           "their files: type the map's name.\n");
    EXPECT_TRUE(quakeWorld.requests().empty());
}

// What the engine cannot do, or an argument that would change the command, goes nowhere.
TEST(AdminEndToEnd, RefusalsExitFourWithTheReasonAndSendNothing) {
    struct Case {
        Game game;
        const char* type;
        std::vector<std::string> words;
        std::string said;
    };
    const std::vector<Case> cases = {
        {Game::Quake3,
         "q3",
         {"ban", "10.9.8.7", "--for", "10m"},
         "Quake 3: Arena servers ban until the ban is removed: they take no duration."},
        {Game::DarkPlaces,
         "dp",
         {"ban", "10.9.8.7"},
         "DarkPlaces servers lift every ban after its time: they take no permanent ban."},
        {Game::Quake3, "q3", {"say", "hi;", "quit"}, ""},
        {Game::Quake3, "q3", {"map", "dm1;quit"}, ""},
        {Game::Quake3, "q3", {"ban", "10.9.8.7;quit"}, ""},
        {Game::DarkPlaces, "dp", {"unban", "10.9.8.7;quit"}, ""},
        // The refusal quotes what was typed, drawn safe for the terminal.
        {Game::Quake3, "q3", {"map", "dm1\x1b[2J"}, ""},
    };
    StateFolder state;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.back());
        TestServer server(configOf(c.game));
        std::vector<std::string> arguments = {"--type", c.type, at(server)};
        arguments.insert(arguments.end(), c.words.begin(), c.words.end());
        ChildResult result = query(state, arguments);
        EXPECT_EQ(result.exitStatus, 4) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(result.err.starts_with("kestrun-query: ")) << result.err;
        EXPECT_EQ(std::count_if(result.err.begin(), result.err.end(),
                                [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }),
                  1)
            << result.err;
        if (!c.said.empty()) {
            EXPECT_EQ(result.err, "kestrun-query: " + c.said + "\n");
        }
        EXPECT_TRUE(server.requests().empty()) << server.requests().size();
        EXPECT_EQ(bansHeld(server), 0u);
    }
}

TEST(AdminEndToEnd, AChangeTheListDoesNotShowExitsFive) {
    StateFolder state;
    Config config = configOf(Game::Quake3);
    // A server whose list never shows the ban it was given.
    config.consoleReplies["listbans"] = "";
    TestServer server(config);
    ChildResult ban = query(state, {"--type", "q3", at(server), "ban", "10.9.8.7"});
    EXPECT_EQ(ban.exitStatus, 5);
    EXPECT_EQ(ban.err, "kestrun-query: the ban list of " + at(server) +
                           " read back does not show 10.9.8.7\n");
    EXPECT_EQ(ban.out.find("now shows"), std::string::npos) << ban.out;
    ChildResult json = query(state, {"--type", "q3", "--json", at(server), "ban", "10.9.8.7"});
    EXPECT_EQ(json.exitStatus, 5);
    EXPECT_EQ(test::member(parsed(json.out), "listed")->get<bool>(), false);
    // The bans the test server took, taken out again.
    query(state, {"--type", "q3", at(server), "unban", "10.9.8.7/32"});
    EXPECT_EQ(bansHeld(server), 0u);

    // DarkPlaces removes by number: an address its list does not show is no ban to remove.
    TestServer darkPlaces(configOf(Game::DarkPlaces));
    ChildResult unban = query(state, {"--type", "dp", at(darkPlaces), "unban", "10.9.8.7"});
    EXPECT_EQ(unban.exitStatus, 5);
    EXPECT_EQ(unban.err,
              "kestrun-query: the ban list of " + at(darkPlaces) + " shows no ban on 10.9.8.7\n");
    EXPECT_EQ(commandsSent(darkPlaces.requests()), std::vector<std::string>{"sv_cmd bans"});
}

TEST(AdminEndToEnd, AWrongPasswordExitsThreeAndAutoDetectsFirst) {
    StateFolder state;
    TestServer server(configOf(Game::Quake3));
    ChildResult wrong = query(state, {"--type", "q3", at(server), "bans"}, "not-the-pw");
    EXPECT_EQ(wrong.exitStatus, 3);
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err, "kestrun-query: the server refused the rcon password\n");

    server.clearRequests();
    ChildResult detected = query(state, {at(server), "bans"});
    EXPECT_EQ(detected.exitStatus, 0) << detected.err;
    EXPECT_EQ(detected.out, "Bans on " + at(server) + ": none\n");
    const std::vector<std::string> requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front(), kOutOfBand + "getstatus" + '\0');
    EXPECT_EQ(commandsSent(requests), std::vector<std::string>{"listbans"});
}

} // namespace
} // namespace kestrun::query
