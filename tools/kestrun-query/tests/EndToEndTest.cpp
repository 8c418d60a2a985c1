// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the built kestrun-query against an in-process test server on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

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
using testserver::Player;
using testserver::TestServer;

// Environment of the child: nothing from ours but what sanitizer builds need.
std::vector<std::string> environment(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> result = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name))
            result.push_back(std::string(name) + "=" + value);
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

ChildResult query(const std::vector<std::string>& arguments,
                  const std::vector<std::string>& extraEnvironment = {}) {
    return test::runChild(KESTRUN_QUERY_EXECUTABLE, arguments, environment(extraEnvironment));
}

// A request as libkestrun sends it: out-of-band prefix, text, terminating zero.
std::string datagram(const std::string& text) {
    return "\xff\xff\xff\xff" + text + '\0';
}

std::string at(const TestServer& server) {
    return "127.0.0.1:" + std::to_string(server.port());
}

// Exit status, a single "kestrun-query: " line on stderr, nothing on stdout.
void expectFailure(const ChildResult& result, int status, const std::string& message = {}) {
    EXPECT_EQ(result.exitStatus, status);
    EXPECT_EQ(result.out, "");
    ASSERT_FALSE(result.err.empty());
    EXPECT_EQ(result.err.rfind("kestrun-query: ", 0), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.err.back(), '\n') << result.err;
    if (!message.empty()) {
        EXPECT_EQ(result.err, "kestrun-query: " + message + "\n");
    }
}

void expectSuccess(const ChildResult& result) {
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
}

void expectAbsent(const ChildResult& result, const std::string& secret) {
    EXPECT_EQ(result.out.find(secret), std::string::npos) << "stdout shows the password";
    EXPECT_EQ(result.err.find(secret), std::string::npos) << "stderr shows the password";
}

Json parseOutput(const std::string& out) {
    EXPECT_FALSE(out.empty());
    if (out.empty())
        return {};
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "JSON must be one line";
    std::string error;
    std::optional<Json> value = test::parseJson(out, &error);
    EXPECT_TRUE(value.has_value()) << error << " in " << out;
    return value.value_or(Json{});
}

std::string text(const Json* value) {
    return value ? test::latin1(*value) : "<missing>";
}

double number(const Json* value) {
    return value != nullptr && value->is_number() ? value->get<double>() : -123456.0;
}

// The names hold colour codes, ESC and high-bit bytes.
const std::string kEscName = "\x1b[31mEsc";
const std::string kHighName = "\xe9l\xe8ve\xff";

Config quake3Config() {
    Config config;
    config.game = Game::Quake3;
    config.rconPassword = "q3-Secret-Pw";
    config.keys = {{"sv_hostname", "^1Kestrun ^7\x1b[2Jtest"},
                   {"mapname", "q3dm17"},
                   {"Version", "ioq3 1.36 \xe9"},
                   {"g_gametype", "0"},
                   {"sv_maxclients", "16"}};
    config.players = {Player{0, 20, 0, 48, "^1Red^7Baron"}, Player{0, 3, 0, 999, kEscName},
                      Player{0, -2, 0, 0, kHighName}};
    return config;
}

Config quakeWorldConfig() {
    Config config;
    config.game = Game::QuakeWorld;
    config.rconPassword = "qw-Secret-Pw";
    config.keys = {{"hostname", "QW \x1b]0;title\x07 box"},
                   {"maxclients", "8"},
                   {"map", "dm4"},
                   {"*version", "2.40"}};
    config.players = {Player{7, 15, 12, 30, "\xd2\xe5\xe4"}, Player{104, -1, 3, 120, kEscName},
                      Player{2, 0, 1, 75, "^3plain"}};
    return config;
}

Config quake2Config() {
    Config config;
    config.game = Game::Quake2;
    config.rconPassword = "q2-Secret-Pw";
    config.keys = {{"hostname", "Quake 2 box"}, {"mapname", "q2dm1"}};
    config.players = {Player{0, 5, 0, 60, "Grunt"}};
    return config;
}

struct Pair {
    std::string key;
    std::string value;
};

// The keys in the library's table order: by key, A-Z folded to a-z, byte by byte unsigned.
std::vector<Pair> sortedKeys(const Config& config) {
    std::vector<Pair> keys;
    for (const auto& [key, value] : config.keys)
        keys.push_back({key, value});
    auto folded = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return std::vector<unsigned char>(text.begin(), text.end());
    };
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const Pair& a, const Pair& b) { return folded(a.key) < folded(b.key); });
    return keys;
}

void expectKeys(const Json& root, const Config& config) {
    const Json* keys = test::member(root, "keys");
    ASSERT_TRUE(keys != nullptr && keys->is_array());
    std::vector<Pair> expected = sortedKeys(config);
    ASSERT_EQ(keys->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Json& entry = (*keys)[i];
        EXPECT_EQ(test::memberNames(entry), (std::vector<std::string>{"key", "value"}));
        EXPECT_EQ(text(test::member(entry, "key")), expected[i].key);
        EXPECT_EQ(text(test::member(entry, "value")), expected[i].value);
    }
}

void expectPlayers(const Json& root, const Config& config) {
    const Json* players = test::member(root, "players");
    ASSERT_TRUE(players != nullptr && players->is_array());
    ASSERT_EQ(players->size(), config.players.size());
    const bool quakeWorld = config.game == Game::QuakeWorld;
    for (std::size_t i = 0; i < config.players.size(); ++i) {
        const Json& entry = (*players)[i];
        const Player& player = config.players[i];
        std::vector<std::string> names = {"name", "score", "ping"};
        if (quakeWorld)
            names.push_back("userid");
        EXPECT_EQ(test::memberNames(entry), names);
        EXPECT_EQ(text(test::member(entry, "name")), player.name);
        EXPECT_EQ(number(test::member(entry, "score")), player.score);
        EXPECT_EQ(number(test::member(entry, "ping")), player.ping);
        if (quakeWorld) {
            EXPECT_EQ(number(test::member(entry, "userid")), player.userid);
        }
    }
}

void expectStatusJson(const ChildResult& result, const TestServer& server, const Config& config,
                      const std::string& type) {
    expectSuccess(result);
    Json root = parseOutput(result.out);
    EXPECT_EQ(test::memberNames(root),
              (std::vector<std::string>{"type", "address", "port", "keys", "players"}));
    EXPECT_EQ(text(test::member(root, "type")), type);
    EXPECT_EQ(text(test::member(root, "address")), "127.0.0.1");
    EXPECT_EQ(number(test::member(root, "port")), server.port());
    expectKeys(root, config);
    expectPlayers(root, config);
}

class TempFile {
public:
    explicit TempFile(const std::string& content) {
        path_ = std::filesystem::temp_directory_path() /
                ("kestrun-query-e2e-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::ofstream(path_, std::ios::binary) << content;
    }
    ~TempFile() { std::filesystem::remove(path_); }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

TEST(EndToEnd, Quake3StatusText) {
    Config config = quake3Config();
    TestServer server(config);
    ChildResult result = query({"--raw", "--type", "q3", at(server), "status"});
    expectSuccess(result);
    const std::string& out = result.out;
    EXPECT_EQ(out.rfind("Quake 3: Arena server at " + at(server) + "\n", 0), 0u) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << "ESC must not reach the terminal";
    EXPECT_EQ(out.find('\x07'), std::string::npos);
    EXPECT_NE(out.find("  g_gametype     0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  sv_hostname    ^1Kestrun ^7?[2Jtest\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  Version        ioq3 1.36 \xe9\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Players: 3\n  score  ping  name\n"), std::string::npos) << out;
    EXPECT_NE(out.find("     20    48  ^1Red^7Baron\n"), std::string::npos) << out;
    EXPECT_NE(out.find("      3   999  ?[31mEsc\n"), std::string::npos) << out;
    EXPECT_NE(out.find("     -2     0  " + kHighName + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("userid"), std::string::npos);
    // Keys in table order.
    EXPECT_LT(out.find("g_gametype"), out.find("mapname"));
    EXPECT_LT(out.find("sv_maxclients"), out.find("Version"));

    // Without --raw, as the game draws them.
    const ChildResult drawn = query({"--type", "q3", at(server), "status"});
    expectSuccess(drawn);
    EXPECT_NE(drawn.out.find("  sv_hostname    Kestrun ?[2Jtest\n"), std::string::npos)
        << drawn.out;
    EXPECT_NE(drawn.out.find("     20    48  RedBaron\n"), std::string::npos) << drawn.out;
    EXPECT_EQ(drawn.out.find('^'), std::string::npos) << drawn.out;
}

TEST(EndToEnd, Quake3StatusJsonHasNoUserid) {
    Config config = quake3Config();
    TestServer server(config);
    ChildResult result =
        query({"--type", "q3", "--json", "localhost:" + std::to_string(server.port()), "status"});
    expectStatusJson(result, server, config, "q3");
    // High bytes are Latin-1 characters in UTF-8, ESC an escape.
    EXPECT_NE(result.out.find("\"\\u001b[31mEsc\""), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\"\xc3\xa9l\xc3\xa8ve\xc3\xbf\""), std::string::npos);
}

TEST(EndToEnd, QuakeWorldStatusText) {
    Config config = quakeWorldConfig();
    TestServer server(config);
    ChildResult result = query({"--type", "qw", at(server), "status"});
    expectSuccess(result);
    const std::string& out = result.out;
    EXPECT_EQ(out.rfind("QuakeWorld server at " + at(server) + "\n", 0), 0u) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    EXPECT_EQ(out.find('\x07'), std::string::npos);
    // The key's ESC and BEL as the game draws them, as the names are.
    EXPECT_NE(out.find("  hostname    QW 9]0;title  box\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Players: 3\n  userid  score  ping  name\n"), std::string::npos) << out;
    EXPECT_NE(out.find("       7     15    30  Red\n"), std::string::npos) << out;      // as drawn
    EXPECT_NE(out.find("     104     -1   120  9[31mEsc\n"), std::string::npos) << out; // ESC is 9
    EXPECT_NE(out.find("       2      0    75  ^3plain\n"), std::string::npos) << out;
}

TEST(EndToEnd, QuakeWorldStatusJsonHasUserid) {
    Config config = quakeWorldConfig();
    TestServer server(config);
    ChildResult result = query({"--json", "--type=qw", at(server), "status"});
    expectStatusJson(result, server, config, "qw");
}

struct DetectionCase {
    const char* name;
    Config (*config)();
    std::vector<std::string> arguments; // before the address
    const char* type;
    std::vector<std::string> requests; // the only ones sent: the answered one's reply is the status
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DetectionCase& c, std::ostream* out) {
    *out << c.name;
}

class Detection : public testing::TestWithParam<DetectionCase> {};

TEST_P(Detection, NamesTheGameFromTheProbesOwnReply) {
    const DetectionCase& c = GetParam();
    Config config = c.config();
    TestServer server(config);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--json", at(server), "status"});
    expectStatusJson(query(arguments), server, config, c.type);
    EXPECT_EQ(server.requests(), c.requests);
}

INSTANTIATE_TEST_SUITE_P(
    Games, Detection,
    // Both probes go out at once; the reply of the one the server answers ends the wait.
    testing::Values(
        DetectionCase{
            "Quake3", quake3Config, {}, "q3", {datagram("getstatus"), datagram("status")}},
        DetectionCase{"Quake2",
                      quake2Config,
                      {"--type", "auto"},
                      "q2",
                      {datagram("getstatus"), datagram("status")}},
        DetectionCase{
            "QuakeWorld", quakeWorldConfig, {}, "qw", {datagram("getstatus"), datagram("status")}}),
    [](const auto& info) { return std::string(info.param.name); });

// What the library's tables would cut (31 keys of 31/63 characters, 64 players of 31) comes
// through whole.
TEST(EndToEnd, StatusJsonLosesNothing) {
    Config config = quake3Config();
    for (int i = 0; i < 40; ++i)
        config.keys.push_back({"key_" + std::to_string(i), "value " + std::to_string(i)});
    config.keys.push_back({"version", std::string(66, 'v')});
    config.players = testserver::generatePlayers(200);
    config.players[199].name = std::string(40, 'n');
    TestServer server(config);
    ChildResult result = query({"--json", "--type", "q3", at(server), "status"});
    expectSuccess(result);
    Json root = parseOutput(result.out);
    const Json* keys = test::member(root, "keys");
    ASSERT_TRUE(keys != nullptr && keys->is_array());
    EXPECT_EQ(keys->size(), config.keys.size());
    bool version = false;
    for (const Json& pair : *keys)
        version = version || text(test::member(pair, "value")) == std::string(66, 'v');
    EXPECT_TRUE(version);
    const Json* players = test::member(root, "players");
    ASSERT_TRUE(players != nullptr && players->is_array());
    ASSERT_EQ(players->size(), 200u);
    EXPECT_EQ(text(test::member(players->back(), "name")), std::string(40, 'n'));
}

// Long console output is gathered whole up to 256 KiB, and what goes beyond is said to be cut.
TEST(EndToEnd, LongRconRepliesComeWholeOrSayTheyWereCut) {
    Config config = quake3Config();
    std::string listing;
    for (int i = 0; listing.size() < 20000; ++i)
        listing += "S     A var_" + std::to_string(i) + " \"" + std::to_string(i) + "\"\n";
    config.consoleReplies["cvarlist"] = listing;
    config.consoleReplies["huge"] = std::string(300000, 'h');
    TestServer server(config);
    const std::vector<std::string> password = {"KESTRUN_RCON_PASSWORD=q3-Secret-Pw"};

    Json whole = parseOutput(
        query({"--json", "--type", "q3", at(server), "rcon", "cvarlist"}, password).out);
    EXPECT_EQ(text(test::member(whole, "reply")), listing);
    EXPECT_EQ(test::member(whole, "cut")->get<bool>(), false);

    Json cut =
        parseOutput(query({"--json", "--type", "q3", at(server), "rcon", "huge"}, password).out);
    EXPECT_EQ(test::member(cut, "cut")->get<bool>(), true);
    const std::string shown = text(test::member(cut, "reply"));
    EXPECT_GT(shown.size(), 250000u);
    EXPECT_EQ(shown.find_first_not_of('h'), std::string::npos);

    ChildResult plain = query({"--type", "q3", at(server), "rcon", "huge"}, password);
    expectSuccess(plain);
    EXPECT_NE(plain.out.find("cut there]\n"), std::string::npos);
}

TEST(EndToEnd, Quake3RconPrintsReplyWithoutHead) {
    Config config = quake3Config();
    config.consoleReplies["say hello there"] = "console: hello there\n";
    TestServer server(config);
    ChildResult result = query({"--type", "q3", at(server), "rcon", "say", "hello", "there"},
                               {"KESTRUN_RCON_PASSWORD=q3-Secret-Pw"});
    expectSuccess(result);
    EXPECT_EQ(result.out, "console: hello there\n");
    expectAbsent(result, "q3-Secret-Pw");
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], datagram("rcon q3-Secret-Pw say hello there"));
}

TEST(EndToEnd, QuakeWorldRconAddsMissingNewlineAndJsonKeepsBytes) {
    Config config = quakeWorldConfig();
    config.consoleReplies["echo hi"] = "hi \x1b[1m\xe9";
    TestServer server(config);
    const std::vector<std::string> env = {"KESTRUN_RCON_PASSWORD=qw-Secret-Pw"};
    ChildResult result = query({"--type", "qw", at(server), "rcon", "echo", "hi"}, env);
    expectSuccess(result);
    EXPECT_EQ(result.out, "hi 9[1mi\n"); // as the game draws its console
    expectAbsent(result, "qw-Secret-Pw");

    result = query({"--type", "qw", "--json", at(server), "rcon", "echo", "hi"}, env);
    expectSuccess(result);
    EXPECT_EQ(result.out,
              "{\"reply\": \"hi \\u001b[1m\xc3\xa9\", \"cut\": false, \"refused\": false}\n");
    expectAbsent(result, "qw-Secret-Pw");
}

// Quake 2 and QuakeWorld run `set hostname "two words"` as four words: the command still goes,
// and the operator hears why the server answers with its usage line, in the window's words.
TEST(EndToEnd, RconSaysWhenTheGameLosesTheQuotes) {
    const std::string lost = " servers cannot take a value with blanks over rcon: they rebuild "
                             "the command from its words, without its quotes.";
    const struct {
        Config config;
        std::string type;
        std::string command;
        std::string note; // empty: none
    } cases[] = {
        {quake2Config(), "q2", "set hostname \"two words\"", "Quake 2" + lost},
        {quakeWorldConfig(), "qw", "hostname \"two words\"", "QuakeWorld" + lost},
        {quake3Config(), "q3", "set hostname \"two words\"", ""},
        {quake2Config(), "q2", "set hostname \"one\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + " " + c.command);
        Config config = c.config;
        config.consoleReplies[c.command] = "usage: set <variable> <value> [u / s]\n";
        TestServer server(config);
        const ChildResult result = query({"--type", c.type, at(server), "rcon", c.command},
                                         {"KESTRUN_RCON_PASSWORD=" + config.rconPassword});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.out, "usage: set <variable> <value> [u / s]\n");
        EXPECT_EQ(result.err, c.note.empty() ? "" : "kestrun-query: " + c.note + "\n");
        EXPECT_EQ(server.requests().size(), 1u) << "the command goes all the same";
    }
}

TEST(EndToEnd, Quake2RconAfterDetection) {
    Config config = quake2Config();
    config.consoleReplies["status"] = "map              : q2dm1\nnum score ping name\n";
    TestServer server(config);
    ChildResult result =
        query({"--json", at(server), "rcon", "status"}, {"KESTRUN_RCON_PASSWORD=q2-Secret-Pw"});
    expectSuccess(result);
    Json root = parseOutput(result.out);
    EXPECT_EQ(test::memberNames(root), (std::vector<std::string>{"reply", "cut", "refused"}));
    EXPECT_EQ(text(test::member(root, "reply")), "map              : q2dm1\nnum score ping name\n");
    expectAbsent(result, "q2-Secret-Pw");
}

TEST(EndToEnd, PasswordFileWinsOverEnvironment) {
    Config config = quake3Config();
    config.consoleReplies["status"] = "all fine\n";
    TestServer server(config);
    TempFile file("q3-Secret-Pw\r\nsecond line\n");
    ChildResult result =
        query({"--type", "q3", "--password-file", file.path(), at(server), "rcon", "status"},
              {"KESTRUN_RCON_PASSWORD=env-Wrong-Pw"});
    expectSuccess(result);
    EXPECT_EQ(result.out, "all fine\n");
    expectAbsent(result, "q3-Secret-Pw");
    expectAbsent(result, "env-Wrong-Pw");
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], datagram("rcon q3-Secret-Pw status"));
}

// A refusal is printed as the reply it is, and the exit status says that the command did not run.
void expectRefused(const ChildResult& result, const std::string& out, const std::string& message) {
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_EQ(result.out, out);
    EXPECT_EQ(result.err, "kestrun-query: " + message + "\n");
}

const std::string kRefused = "the server refused the rcon password";

TEST(EndToEnd, WrongPasswordGivesTheServersMessage) {
    Config config = quake3Config();
    TestServer server(config);
    ChildResult result =
        query({"--type", "q3", at(server), "rcon", "status"}, {"KESTRUN_RCON_PASSWORD=not-The-Pw"});
    expectRefused(result, "Bad rconpassword.\n", kRefused);
    expectAbsent(result, "not-The-Pw");

    result = query({"--type", "q3", "--json", at(server), "rcon", "status"},
                   {"KESTRUN_RCON_PASSWORD=not-The-Pw"});
    expectRefused(result,
                  "{\"reply\": \"Bad rconpassword.\\n\", \"cut\": false, \"refused\": true}\n",
                  kRefused);
    expectAbsent(result, "not-The-Pw");

    Config quakeWorld = quakeWorldConfig();
    TestServer qwServer(quakeWorld);
    TempFile file("not-The-Pw\n");
    result =
        query({"--type", "qw", "--password-file", file.path(), at(qwServer), "rcon", "status"});
    expectRefused(result, "Bad rcon_password.\n", kRefused);
    expectAbsent(result, "not-The-Pw");

    // ioquake3 without a password of its own refuses every one.
    config.rconPassword.clear();
    TestServer unset(config);
    result = query({"--type", "q3", at(unset), "rcon", "status"}, {"KESTRUN_RCON_PASSWORD=any"});
    expectRefused(result, "No rconpassword set on the server.\n", kRefused);
}

TEST(EndToEnd, NoPasswordSendsAnEmptyOne) {
    Config config = quake3Config();
    TestServer server(config);
    ChildResult result = query({"--type", "q3", at(server), "rcon", "status"});
    expectRefused(result, "Bad rconpassword.\n",
                  "no password given, and the server refused the rcon command (set "
                  "KESTRUN_RCON_PASSWORD or use --password-file)");
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], datagram("rcon  status"));
}

// Output that only looks like a refusal is output: the command ran.
TEST(EndToEnd, OutputThatQuotesARefusalIsNoRefusal) {
    Config config = quake3Config();
    config.consoleReplies["echo"] = "Bad rconpassword.\nsaid the server\n";
    TestServer server(config);
    ChildResult result = query({"--type", "q3", "--json", at(server), "rcon", "echo"},
                               {"KESTRUN_RCON_PASSWORD=q3-Secret-Pw"});
    expectSuccess(result);
    Json root = parseOutput(result.out);
    const Json* refused = test::member(root, "refused");
    ASSERT_TRUE(refused != nullptr && refused->is_boolean());
    EXPECT_FALSE(refused->get<bool>());
}

// Cut to fit one request, the command would do something nobody typed.
TEST(EndToEnd, CommandLongerThanOneRequestIsRefusedUnsent) {
    TestServer server(quake3Config());
    ChildResult result = query({"--type", "q3", at(server), "rcon", std::string(8170, 'x')},
                               {"KESTRUN_RCON_PASSWORD=q3-Secret-Pw"});
    expectFailure(result, 2,
                  "the rcon command is longer than one request can carry (8169 bytes with this "
                  "password)");
    expectAbsent(result, "q3-Secret-Pw");
    EXPECT_TRUE(server.requests().empty());

    server.clearRequests();
    result = query({"--type", "q3", at(server), "rcon", std::string(8169, 'x')},
                   {"KESTRUN_RCON_PASSWORD=q3-Secret-Pw"});
    expectSuccess(result);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], datagram("rcon q3-Secret-Pw " + std::string(8169, 'x')));
}

TEST(EndToEnd, SilentServerIsExitOne) {
    TestServer server(quake3Config());
    server.setFaults(testserver::silence());
    ChildResult result = query({"--type", "q3", at(server), "status"});
    expectFailure(result, 1, "no reply from " + at(server));
}

TEST(EndToEnd, SilentServerIsExitOneAfterBothProbes) {
    TestServer server(quake3Config());
    server.setFaults(testserver::silence());
    ChildResult result =
        query({"--json", at(server), "rcon", "status"}, {"KESTRUN_RCON_PASSWORD=q3-Secret-Pw"});
    expectFailure(result, 1, "no reply from " + at(server));
    expectAbsent(result, "q3-Secret-Pw");
    // Both probes go out together, three times in the one two-second wait.
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 6u);
    for (std::size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].rfind(
                      i % 2 == 0 ? "\xff\xff\xff\xffgetstatus" : "\xff\xff\xff\xffstatus", 0),
                  0u)
            << i;
}

// A port nobody listens on says so, in the window's sentence, for status, rcon and detection
// alike.
TEST(EndToEnd, ARefusedPortSaysRefused) {
    std::string port;
    {
        TestServer gone(quake3Config());
        port = std::to_string(gone.port());
    }
    const std::string said =
        "127.0.0.1:" + port + " refused the request (nothing listens on that port)";
    const std::vector<std::string> cases[] = {
        {"--type", "q3", "127.0.0.1:" + port, "status"},
        {"127.0.0.1:" + port, "status"},
        {"--type", "qw", "127.0.0.1:" + port, "rcon", "status"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.front() + " ... " + arguments.back());
        expectFailure(query(arguments, {"KESTRUN_RCON_PASSWORD=pw"}), 1, said);
    }
}

TEST(EndToEnd, UnresolvableHostIsExitOne) {
    // A label longer than 63 bytes is refused by the resolver before it sends any query, so this
    // name fails without DNS traffic.
    const std::string host = std::string(64, 'x') + ".invalid";
    ChildResult result = query({"--type", "q3", host, "status"});
    expectFailure(result, 1, "cannot resolve " + host);
}

// What keeps a query from waiting for an answer is said, with the address: this host's every
// address is no server's, and a request that cannot go out is no silence.
TEST(EndToEnd, AQueryThatCannotWaitSaysWhy) {
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--type", "q3", "0.0.0.0", "status"}, "not a server's address: 0.0.0.0"},
        {{"--type", "q2", "[::]:27910", "status"}, "not a server's address: ::"},
        {{"0.0.0.0:27960", "status"}, "not a server's address: 0.0.0.0"},
        {{"--type", "q3", "[fe80::1%lo]:27960", "status"},
         "cannot send to [fe80::1%lo]:27960: Network is unreachable"},
        {{"[fe80::1%lo]:27960", "status"},
         "cannot send to [fe80::1%lo]:27960: Network is unreachable"},
        {{"--type", "qw", "[fe80::1%lo]:27500", "rcon", "status"},
         "cannot send to [fe80::1%lo]:27500: Network is unreachable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ChildResult result = query(c.arguments, {"KESTRUN_RCON_PASSWORD=pw"});
        expectFailure(result, 1, c.message);
    }
}

TEST(EndToEnd, BadUsageIsExitTwoWithOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"127.0.0.1"},
        {"127.0.0.1", "bogus"},
        {"127.0.0.1", "rcon"},
        {"127.0.0.1", "status", "extra"},
        {"--type", "q4", "127.0.0.1", "status"},
        {"--bogus", "127.0.0.1", "status"},
        {"127.0.0.1:0", "status"},
        {"127.0.0.1:65536", "status"},
        {"127.0.0.1:12x", "status"},
        {"127.0.0.1:", "status"},
        {"--password-file", "/nonexistent/kestrun/password", "127.0.0.1:1", "rcon", "status"},
    };
    for (const auto& arguments : cases) {
        std::string line;
        for (const std::string& argument : arguments)
            line += "[" + argument + "] ";
        SCOPED_TRACE(line);
        expectFailure(query(arguments), 2);
    }
}

TEST(EndToEnd, UnusablePasswordIsExitTwoWithoutShowingIt) {
    const std::string tooLong = "Too-Long-" + std::string(60, 'p');
    ChildResult result =
        query({"127.0.0.1:1", "rcon", "status"}, {"KESTRUN_RCON_PASSWORD=" + tooLong});
    expectFailure(result, 2);
    expectAbsent(result, "Too-Long-");
    expectAbsent(result, "pppp");

    result = query({"--password=hunter2", "127.0.0.1:1", "rcon", "status"});
    expectFailure(result, 2);
    expectAbsent(result, "hunter2");
}

TEST(EndToEnd, HelpGoesToStdout) {
    ChildResult result = query({"--help"});
    expectSuccess(result);
    EXPECT_EQ(result.out.rfind("Usage: kestrun-query", 0), 0u);
    EXPECT_NE(result.out.find("KESTRUN_RCON_PASSWORD"), std::string::npos);
    EXPECT_NE(result.out.find("Exit status"), std::string::npos);
}

} // namespace
} // namespace kestrun::query
