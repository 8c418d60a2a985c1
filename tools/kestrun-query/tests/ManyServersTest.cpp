// SPDX-License-Identifier: GPL-3.0-or-later
// The built kestrun-query asking many test servers on 127.0.0.1 at once: status of a list, JSON
// Lines, the Prometheus text format, and watch.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "kestrun/testserver/PortRangeServer.h"
#include "kestrun/testserver/TestServer.h"
#include "support/ChildProcess.h"
#include "support/JsonReader.h"

#ifndef KESTRUN_QUERY_EXECUTABLE
#error "KESTRUN_QUERY_EXECUTABLE must name the kestrun-query executable"
#endif

namespace kestrun::query {
namespace {

using namespace std::chrono_literals;
using test::ChildResult;
using test::Json;
using testserver::Config;
using testserver::Game;
using testserver::TestServer;

// Runs the built program as a child process against TestServer objects that the tests own, and
// judges it by its exit status, its two output streams and the requests the servers recorded.
// query starts the child with a fixed small environment, at writes a server the way a user would
// list it, and the helpers after them take the output apart. A server must outlive the child's use
// of it, so the tests that change servers during a watch run query on a second thread and wait for
// recorded requests before each change.
ChildResult query(const std::vector<std::string>& arguments) {
    return test::runChild(KESTRUN_QUERY_EXECUTABLE, arguments, {"PATH=/usr/bin:/bin", "LC_ALL=C"});
}

// Without a type the result is only address and port, which the program takes as auto.
std::string at(const TestServer& server, const std::string& type = {}) {
    return "127.0.0.1:" + std::to_string(server.port()) + (type.empty() ? "" : ":" + type);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    // getline drops the newline, so text that ends in one gives no extra empty element, while
    // blank lines within it stay as empty strings.
    for (std::string line; std::getline(stream, line);)
        result.push_back(line);
    return result;
}

std::vector<Json> jsonLines(const std::string& out) {
    std::vector<Json> result;
    // Checked on the whole output, because lines would hide a missing newline at the end.
    EXPECT_TRUE(out.empty() || out.back() == '\n');
    for (const std::string& line : lines(out)) {
        std::string error;
        std::optional<Json> json = test::parseJson(line, &error);
        EXPECT_TRUE(json.has_value()) << error << " in " << line;
        // A line that does not parse leaves a null value in its place, so the indexes still match
        // the printed lines; the check before it has already recorded the failure.
        result.push_back(json.value_or(Json{}));
    }
    return result;
}

std::string text(const Json& object, std::string_view name) {
    // A missing member gives a marker text, so a comparison fails with a readable message instead
    // of following a null pointer.
    const Json* value = test::member(object, name);
    return value ? test::latin1(*value) : "<missing>";
}

// The names of the players of a status line or of a config, in order.
std::vector<std::string> playerNames(const Json& object) {
    std::vector<std::string> names;
    // An object without players, such as the line of a server that is down, gives an empty list.
    if (const Json* players = test::member(object, "players"))
        for (const Json& player : *players)
            names.push_back(text(player, "name"));
    return names;
}

// Gives the configured names in the same form as the overload for JSON, so that the two can be
// compared directly, order included.
std::vector<std::string> playerNames(const Config& config) {
    std::vector<std::string> names;
    for (const testserver::Player& player : config.players)
        names.push_back(player.name);
    return names;
}

std::string keyValue(const Json& object, std::string_view key) {
    // The keys are an array of objects with key and value, so this searches in order and the first
    // match wins.
    if (const Json* keys = test::member(object, "keys"))
        for (const Json& pair : *keys)
            if (text(pair, "key") == key)
                return text(pair, "value");
    return "<no such key>";
}

// `line` matches `pattern` where each "%" stands for a ping in milliseconds, left-aligned in the
// room its column leaves.
bool matchesWithPing(const std::string& line, const std::string& pattern) {
    std::string expression;
    for (char c : pattern) {
        // The ping's digits take the padding after them along, so "%up" matches "7     up" as well
        // as "123   up". Other characters with a meaning in a regular expression are escaped: the
        // brackets of "[demo]" and the dots of an address match only themselves. A pattern cannot
        // ask for a literal percent sign.
        if (c == '%')
            expression += "[0-9]+ *";
        else if (std::string_view(".[]()*+?^$|\\{}").find(c) != std::string_view::npos)
            expression += std::string("\\") + c;
        else
            expression += c;
    }
    // regex_match needs the whole line to fit, so extra text at either end fails.
    return std::regex_match(line, std::regex(expression));
}

// A file that exists as long as the object does. It has to outlive the child that reads it, so the
// tests keep it in a named variable.
class TempFile {
public:
    explicit TempFile(const std::string& content, const std::string& name = "servers") {
        // The process id keeps parallel runs apart and the test's name keeps tests apart; two
        // files within one test need different values of name, or the second overwrites the first.
        // It can only be built while a test runs, since current_test_info is null outside one.
        path_ = std::filesystem::temp_directory_path() /
                ("kestrun-query-many-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + name);
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before a child can open the file. Binary mode keeps the bytes as given.
        std::ofstream(path_, std::ios::binary) << content;
    }
    ~TempFile() { std::filesystem::remove(path_); }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// A port nobody listens on: one a server had a moment ago.
std::uint16_t closedPort() {
    TestServer server(Config{});
    // Read while the server still runs, then returned after it has stopped.
    const std::uint16_t port = server.port();
    server.stop();
    return port;
}

// How many of the requests ask in the Quake 3 protocol (getstatus), and how many in QuakeWorld's
// and Quake 2's (status).
std::pair<int, int> requestsByProtocol(const std::vector<std::string>& requests) {
    std::pair<int, int> counts;
    for (const std::string& request : requests) {
        // Both kinds start with four 0xff bytes. "getstatus" does not begin with "status", so no
        // request is counted twice.
        counts.first += request.starts_with("\xff\xff\xff\xffgetstatus") ? 1 : 0;
        counts.second += request.starts_with("\xff\xff\xff\xffstatus") ? 1 : 0;
    }
    return counts;
}

TEST(ManyServers, JsonLinesInTheOrderGivenTheFileFirst) {
    const Config quake3 = testserver::demoConfig(Game::Quake3);
    const Config quakeWorld = testserver::demoConfig(Game::QuakeWorld);
    const Config darkPlaces = testserver::demoConfig(Game::DarkPlaces);
    TestServer q3(quake3);
    TestServer qw(quakeWorld);
    TestServer dp(darkPlaces);
    TestServer mute(quake3);
    // This server receives requests but sends nothing back, which must end as "no reply" and not
    // as a refusal.
    mute.setFaults(testserver::silence());
    // The list also covers what a hand-written file may hold: indentation, a type in capitals, a
    // comment after an entry and a blank line.
    const TempFile file("# the DarkPlaces box\n  " + at(dp, "DP") + "  # comment\n\n" +
                        at(mute, "q3") + "\n");

    ChildResult result =
        query({"--servers", file.path(), "status", at(q3, "q3"), "--json", at(qw)});
    EXPECT_EQ(result.exitStatus, 1);
    // The summary of failures goes to the error stream, so the standard output holds JSON lines
    // and nothing else.
    EXPECT_EQ(result.err, "kestrun-query: 1 of 4 servers did not answer\n");
    const std::vector<Json> servers = jsonLines(result.out);
    ASSERT_EQ(servers.size(), 4u) << result.out;

    // The file's two servers come first, although the command line mixes its own addresses with
    // the options.
    const struct {
        const TestServer* server;
        const Config* config; // null: no reply
        std::string type;
        std::string nameKey;
    } expected[] = {
        {&dp, &darkPlaces, "dp", "hostname"},
        {&mute, nullptr, "q3", ""},
        {&q3, &quake3, "q3", "sv_hostname"},
        {&qw, &quakeWorld, "qw", "hostname"},
    };
    for (std::size_t i = 0; i < servers.size(); ++i) {
        SCOPED_TRACE(i);
        const Json& line = servers[i];
        const auto& e = expected[i];
        EXPECT_EQ(text(line, "address"), "127.0.0.1");
        EXPECT_EQ(test::member(line, "port")->get<int>(), e.server->port());
        EXPECT_EQ(text(line, "type"), e.type);
        EXPECT_EQ(test::member(line, "ok")->get<bool>(), e.config != nullptr);
        if (e.config == nullptr) {
            EXPECT_EQ(
                test::memberNames(line),
                (std::vector<std::string>{"address", "port", "type", "ok", "ping_ms", "error"}));
            EXPECT_TRUE(test::member(line, "ping_ms")->is_null());
            EXPECT_EQ(text(line, "error"), "no reply");
            continue;
        }
        EXPECT_EQ(test::memberNames(line),
                  (std::vector<std::string>{"address", "port", "type", "ok", "ping_ms", "keys",
                                            "players"}));
        EXPECT_GE(test::member(line, "ping_ms")->get<int>(), 0);
        // Equal counts together with each configured key being found mean that the line has
        // neither lost a key nor gained one.
        EXPECT_EQ(test::member(line, "keys")->size(), e.config->keys.size());
        for (const auto& [key, value] : e.config->keys)
            EXPECT_EQ(keyValue(line, key), value) << key;
        EXPECT_EQ(playerNames(line), playerNames(*e.config));
    }
    // A type given asks in that game's protocol alone; auto asks in both.
    EXPECT_EQ(requestsByProtocol(q3.requests()), std::make_pair(1, 0));
    // The server was listed without a type, so it got one request of each kind, and its line above
    // still says "qw", the game that answered.
    EXPECT_EQ(requestsByProtocol(qw.requests()), std::make_pair(1, 1));
    EXPECT_EQ(requestsByProtocol(dp.requests()), std::make_pair(1, 0));
}

TEST(ManyServers, TextListingsAndALineForEachFailureWithLong) {
    const Config quake3 = testserver::demoConfig(Game::Quake3);
    Config quake2 = testserver::demoConfig(Game::Quake2);
    TestServer first(quake3);
    TestServer second(quake2);
    const std::uint16_t closed = closedPort();
    const std::string nobody = "127.0.0.1:" + std::to_string(closed);

    ChildResult result =
        query({"status", "--long", at(first, "q3"), nobody + ":q3", at(second, "q2")});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "kestrun-query: 1 of 3 servers did not answer\n");
    // A copy, because result is assigned again below and the two outputs are compared at the end.
    const std::string out = result.out;
    const std::size_t firstTitle = out.find("Quake 3: Arena server at " + at(first) + "\n");
    // The blank lines on both sides are part of the search, so the failure has to stand as a
    // paragraph of its own between the two listings.
    const std::size_t failure =
        out.find("\n\n" + nobody + ": refused: nothing listens on that port\n\n");
    const std::size_t secondTitle = out.find("Quake 2 server at " + at(second) + "\n");
    EXPECT_EQ(firstTitle, 0u) << out;
    EXPECT_NE(failure, std::string::npos) << out;
    EXPECT_LT(firstTitle, failure);
    EXPECT_LT(failure, secondTitle);
    // npos is the largest value of its type, so the comparison before this one would also hold if
    // the second title were missing.
    EXPECT_NE(secondTitle, std::string::npos) << out;
    // The search starts at the second title, so the first server's own player count cannot satisfy
    // it.
    EXPECT_NE(out.find("Players: " + std::to_string(quake2.players.size()) + "\n", secondTitle),
              std::string::npos)
        << out;

    result = query({"--long", "status", at(first, "q3"), at(second, "q2")});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    // The failed server took two newlines in the first run, one for its line and one for the blank
    // line after it; without it the output must be exactly that much shorter.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n') - 2,
              std::count(result.out.begin(), result.out.end(), '\n'))
        << "the same listings without the failure line and its blank line";
}

// More than one server: a line each, names and maps as the game draws them; one server listed
// alone prints its whole listing as ever.
TEST(ManyServers, TableOfManyServersListingOfOne) {
    TestServer quake3(testserver::demoConfig(Game::Quake3));
    TestServer quakeWorld(testserver::demoConfig(Game::QuakeWorld));
    const std::string nobody = "127.0.0.1:" + std::to_string(closedPort());

    ChildResult result = query({"status", at(quake3, "q3"), at(quakeWorld), nobody + ":q2"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "kestrun-query: 1 of 3 servers did not answer\n");
    const std::string q3 = at(quake3) + "  q3    q3dm17";
    const std::string qw = at(quakeWorld) + "  qw    dm6   ";
    // The 27 spaces are the empty columns up to the state: 2 to fill the game column, then 2
    // between columns, 6 for the map, 2, 7 for the players, 2, 4 for the ping and 2.
    const std::string q2 = nobody + "  q2" + std::string(27, ' ');
    const std::string table[] = {
        "name                       address          game  map     players  ping  state",
        "Kestrun demo Arena         " + q3 + "  4/12     %up",
        "Kestrun [demo] QuakeWorld  " + qw + "  4/16     %up",
        "                           " + q2 + "refused: nothing listens on that port"};
    const std::vector<std::string> printed = lines(result.out);
    // Has to stop the test on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(printed.size(), std::size(table)) << result.out;
    for (std::size_t i = 0; i < printed.size(); ++i)
        EXPECT_TRUE(matchesWithPing(printed[i], table[i])) << printed[i] << "\n" << table[i];

    // Two servers still make a table with --raw, and the colour codes stay in the names.
    result = query({"status", "--raw", at(quake3, "q3"), at(quakeWorld)});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with("name ")) << result.out;
    EXPECT_NE(result.out.find("\n^1Kestrun ^7demo ^4Arena  "), std::string::npos) << result.out;

    // With a single server the full listing appears without --long.
    result = query({"status", at(quake3, "q3")});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with("Quake 3: Arena server at " + at(quake3) + "\n\nKeys:\n"))
        << result.out;
    EXPECT_NE(result.out.find("  sv_hostname        Kestrun demo Arena\n"), std::string::npos)
        << result.out;
}

// A range of free ports below the system's ephemeral ones, away from the games' own.
std::unique_ptr<testserver::PortRangeServer> openRange(const Config& config, std::uint16_t count) {
    // The process id spreads the first port over 10000 to 24999, so that parallel runs seldom
    // meet. For process 1234, 1234 * 7907 is 9757238, which leaves 7238 after division by 15000,
    // so the first port is 17238.
    unsigned first = 10000 + static_cast<unsigned>(::getpid()) * 7907u % 15000;
    // After a failure the next try skips the whole range and 101 ports more: with 300 ports, 17238
    // is followed by 17639.
    for (int attempt = 0; attempt < 20; ++attempt, first += count + 101) {
        // Starts over at the bottom when the range would pass the upper bound, which also keeps
        // both casts below within 16 bits.
        if (first + count > 25000)
            first = 10000;
        try {
            // The last port is inclusive: 300 ports from 17238 end at 17537. The constructor
            // throws when it cannot have the range, and the loop then tries the next one.
            return std::make_unique<testserver::PortRangeServer>(
                config, static_cast<std::uint16_t>(first),
                static_cast<std::uint16_t>(first + count - 1));
        } catch (const std::runtime_error&) {
        }
    }
    // Null after 20 failed tries; the caller has to check it.
    return nullptr;
}

TEST(ManyServers, PrometheusForEveryPortOfARange) {
    const Config config = testserver::demoConfig(Game::Quake3);
    constexpr std::uint16_t count = 300;
    const auto range = openRange(config, count);
    ASSERT_TRUE(range) << "no free range of " << count << " ports";
    std::string list;
    // The counter is wider than a port number and the bound is inclusive, so each port of the
    // range gets one entry.
    for (unsigned port = range->firstPort(); port <= range->lastPort(); ++port)
        list += "127.0.0.1:" + std::to_string(port) + ":q3\n";
    const TempFile file(list);

    ChildResult result = query({"--format", "prometheus", "--servers", file.path(), "status"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    std::vector<std::string> up;
    std::vector<std::string> players;
    std::vector<std::string> limits;
    // Pings differ from run to run, so those lines are only counted; the info lines are counted
    // here too, and the next test checks their labels.
    std::size_t pings = 0;
    std::size_t infos = 0;
    // Each line has to be one of the five known series or a HELP or TYPE header, so a stray line
    // or an unknown metric fails here.
    for (const std::string& line : lines(result.out)) {
        if (line.starts_with("kestrun_up{"))
            up.push_back(line);
        else if (line.starts_with("kestrun_players{"))
            players.push_back(line);
        else if (line.starts_with("kestrun_max_players{"))
            limits.push_back(line);
        else if (line.starts_with("kestrun_ping_seconds{"))
            ++pings;
        else if (line.starts_with("kestrun_server_info{"))
            ++infos;
        else
            EXPECT_TRUE(line.starts_with("# HELP kestrun_") || line.starts_with("# TYPE kestrun_"))
                << line;
    }
    // Stops here on a wrong count, as the loop below reads up by index.
    ASSERT_EQ(up.size(), count);
    EXPECT_EQ(players.size(), count);
    EXPECT_EQ(limits.size(), count);
    EXPECT_EQ(pings, count);
    EXPECT_EQ(infos, count);
    for (std::size_t i = 0; i < count; ++i) {
        // Ties the position of a line to its port, so the series must come in the order of the
        // list: with a first port of 17238, up[2] has to name port 17240.
        const std::string labels =
            "{server=\"127.0.0.1:" + std::to_string(range->firstPort() + i) + "\",game=\"q3\"} ";
        EXPECT_EQ(up[i], "kestrun_up" + labels + "1");
        EXPECT_EQ(players[i], "kestrun_players" + labels + std::to_string(config.players.size()));
        EXPECT_EQ(limits[i], "kestrun_max_players" + labels + "12");
    }
    // One request for each port: with the type given as q3, no server is asked again or in a
    // second protocol.
    EXPECT_EQ(range->requestCount(), count);
}

// A server listed twice, as auto and as q3, gives one set of series, and the names of servers
// that send 8-bit text make valid UTF-8: a reader drops a whole file for one duplicate series or
// one invalid byte.
TEST(ManyServers, PrometheusEachServerOnceInValidUtf8) {
    Config latin1 = testserver::demoConfig(Game::Quake3);
    // The new name has a colour code, the Latin-1 byte 0xe9 and double quotes, each of which needs
    // its own treatment in a label.
    for (auto& [key, value] : latin1.keys)
        if (key == "sv_hostname")
            value = "^1Caf\xe9 ^7\"Arena\"";
    TestServer quake3(latin1);
    TestServer quakeWorld(testserver::demoConfig(Game::QuakeWorld));

    // Four entries for two servers: one is listed as auto first and the other with its type first,
    // so both orders are covered.
    const ChildResult result = query({"--format", "prometheus", "status", at(quake3),
                                      at(quakeWorld, "qw"), at(quake3, "q3"), at(quakeWorld)});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // The entry listed first decides the type that is asked, and each later duplicate gets a
    // notice but no failure, so the exit status stays 0.
    EXPECT_EQ(result.err,
              "kestrun-query: " + at(quake3, "q3") + " is the server listed before as " +
                  at(quake3, "auto") + ": asked once, as listed first\n" +
                  "kestrun-query: " + at(quakeWorld, "auto") + " is the server listed before as " +
                  at(quakeWorld, "qw") + ": asked once, as listed first\n");
    std::vector<std::string> series;
    for (const std::string& line : lines(result.out))
        if (!line.starts_with("#"))
            series.push_back(line.substr(0, line.rfind(' ')));
    std::vector<std::string> distinct = series;
    std::sort(distinct.begin(), distinct.end());
    // unique only removes neighbours that are equal, so it depends on the sort before it.
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(distinct.size(), series.size()) << result.out;
    EXPECT_EQ(
        std::count_if(series.begin(), series.end(),
                      [](const std::string& line) { return line.starts_with("kestrun_up{"); }),
        2)
        << result.out;
    // The byte 0xe9 has become the UTF-8 pair 0xc3 0xa9, the quotes are escaped with backslashes
    // and the colour codes are gone.
    EXPECT_NE(
        result.out.find("kestrun_server_info{server=\"" + at(quake3) +
                        "\",game=\"q3\",name=\"Caf\xc3\xa9 \\\"Arena\\\"\",map=\"q3dm17\"} 1\n"),
        std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("kestrun_server_info{server=\"" + at(quakeWorld) +
                              "\",game=\"qw\",name=\"Kestrun [demo] QuakeWorld\",map=\"dm6\"} 1\n"),
              std::string::npos)
        << result.out;

    // Prometheus's own reader, where it is installed (scripts/install-deps.sh installs it).
    if (::access("/usr/bin/promtool", X_OK) == 0) {
        const TempFile metrics(result.out, "metrics");
        // The check reads its input from the standard input, so a shell is used to redirect the
        // file into it.
        const ChildResult check = test::runChild(
            "/bin/sh", {"-c", "/usr/bin/promtool check metrics < '" + metrics.path() + "'"},
            {"PATH=/usr/bin:/bin"});
        EXPECT_EQ(check.exitStatus, 0) << check.out << check.err;
    }
}

// Rounds of the watch against two servers whose state the test changes between rounds: the second
// server gets a new map after the first round; the first one is gone in the second round (its
// port refuses) and back in the third.
TEST(ManyServers, WatchPrintsOnlyWhatChanged) {
    const Config config = testserver::demoConfig(Game::Quake3);
    // Below the ephemeral ports, so that no socket takes the port while the server is gone.
    std::unique_ptr<TestServer> leaving;
    // Ends with the first port that can be bound. The start is at most 24999, so even from there
    // the bound of 25100 leaves a second try at 25088.
    for (unsigned port = 10000 + static_cast<unsigned>(::getpid()) * 7919u % 15000;
         !leaving && port < 25100; port += 89) {
        try {
            leaving = std::make_unique<TestServer>(config, static_cast<std::uint16_t>(port));
        } catch (const std::runtime_error&) {
        }
    }
    ASSERT_TRUE(leaving);
    TestServer changing(config);
    // Kept for later, since leaving is null once the server is gone.
    const std::uint16_t leavingPort = leaving->port();
    // The watch blocks until its three rounds are over, so it needs a thread of its own while the
    // test changes the servers. The lambda holds references to them; as child is declared after
    // both, it is destroyed first, and its destructor waits for the thread even when an assertion
    // ends the test early.
    auto child = std::async(std::launch::async, [&] {
        return query({"watch", "--json", "--interval", "0.5", "--count", "3", at(*leaving, "q3"),
                      at(changing, "q3")});
    });

    // Each server records a request once its reply is decided; the watch asks them in order.
    ASSERT_TRUE(changing.waitForRequests(1, 5s));
    // Also shows that the other thread is done reading leaving, which is reset below.
    ASSERT_TRUE(leaving->waitForRequests(1, 5s));
    Config moved = config;
    for (auto& [key, value] : moved.keys)
        if (key == "mapname")
            value = "q3tourney2";
    // Must come after the first request and before the second, or the new map would show up in the
    // wrong round.
    changing.setConfig(moved);
    leaving.reset();
    // The second round has asked both: the first one's request has met a closed port.
    ASSERT_TRUE(changing.waitForRequests(2, 5s));
    // Takes the same port again, and has to be up before the third round asks for it.
    TestServer back(config, leavingPort);

    const ChildResult result = child.get();
    // One refused round does not make the watch fail, as the server answers again in the last one.
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // Each server keeps its own turns: the order of the lines of one server is its own, not
    // the order between servers.
    const std::vector<Json> lines = jsonLines(result.out);
    // Three lines from the server that leaves and two from the other, whose third round brings
    // nothing new and so prints nothing.
    ASSERT_EQ(lines.size(), 5u) << result.out;
    std::vector<Json> events;
    // Groups the lines by server and keeps the order within each, which makes them comparable with
    // the fixed list below.
    for (const std::uint16_t port : {leavingPort, changing.port()})
        for (const Json& line : lines)
            if (test::member(line, "port")->get<int>() == port)
                events.push_back(line);
    ASSERT_EQ(events.size(), 5u) << result.out;
    const struct {
        std::uint16_t port;
        bool ok;
        std::string map;
        Json changed;
    } expected[] = {
        {leavingPort, true, "q3dm17", {"state", "map", "players"}},
        {leavingPort, false, "", {"state"}},
        {leavingPort, true, "q3dm17", {"state", "map", "players"}},
        {changing.port(), true, "q3dm17", {"state", "map", "players"}},
        {changing.port(), true, "q3tourney2", {"map"}},
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        const Json& event = events[i];
        EXPECT_EQ(test::member(event, "port")->get<int>(), expected[i].port);
        EXPECT_EQ(test::member(event, "ok")->get<bool>(), expected[i].ok);
        EXPECT_EQ(*test::member(event, "changed"), expected[i].changed);
        if (expected[i].ok) {
            EXPECT_EQ(text(event, "map"), expected[i].map);
            // The demo configuration has to list the server's name as its first key. JSON gives it
            // as sent, with its colour codes.
            EXPECT_EQ(text(event, "name"), config.keys.front().second);
            EXPECT_EQ(playerNames(event), playerNames(config));
        } else {
            EXPECT_EQ(text(event, "error"), "refused: nothing listens on that port");
        }
        EXPECT_TRUE(text(event, "time").ends_with("Z")) << text(event, "time");
    }
}

// Without --json, a line of text for each change, as a person reads it.
TEST(ManyServers, WatchPrintsALineOfTextPerChange) {
    TestServer quake3(testserver::demoConfig(Game::Quake3));
    const std::string nobody = "127.0.0.1:" + std::to_string(closedPort());
    const ChildResult result = query({"watch", "--count", "1", at(quake3, "q3"), nobody + ":qw"});
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    const std::vector<std::string> printed = lines(result.out);
    ASSERT_EQ(printed.size(), 2u) << result.out;
    // The "%" in a pattern also takes the space before "ms", because matchesWithPing lets the
    // digits swallow the blanks that follow.
    const struct {
        std::string after; // what follows the time
    } expected[] = {
        {at(quake3) + " q3 up: \"Kestrun demo Arena\" on q3dm17, 4/12 players, %ms; changed: "
                      "state, map, players"},
        {nobody + " qw down: refused: nothing listens on that port; changed: state"},
    };
    // Each server's line comes when its own outcome is known: the refusal may well come first.
    for (const auto& [after] : expected) {
        SCOPED_TRACE(after);
        const auto matching = std::count_if(printed.begin(), printed.end(), [&](const auto& line) {
            // The time takes 20 characters with its "Z" at index 19, and a space follows, so the
            // rest starts at 21. The length is tested first, because the index and substr depend
            // on it.
            return line.size() >= 21 && line[19] == 'Z' && matchesWithPing(line.substr(21), after);
        });
        // Exactly one, so a line that is missing and a line printed twice both fail.
        EXPECT_EQ(matching, 1) << result.out;
    }
}

// Each server is asked an interval after its own result: the answering one's second request goes
// out a second after its answer, while the silent one listed before it still waits out its two
// seconds.
TEST(ManyServers, WatchAsksEachServerOnItsOwnTurnsPastASilentOne) {
    const Config config = testserver::demoConfig(Game::Quake3);
    TestServer silent(config);
    silent.setFaults(testserver::silence());
    TestServer changing(config);
    auto child = std::async(std::launch::async, [&] {
        return query({"watch", "--json", "--interval", "1", "--count", "2", at(silent, "q3"),
                      at(changing, "q3")});
    });
    // Waits for the server that answers only; its new map then has to be in place before its
    // second request, a second after the first answer.
    ASSERT_TRUE(changing.waitForRequests(1, 5s));
    Config moved = config;
    for (auto& [key, value] : moved.keys)
        if (key == "mapname")
            value = "q3tourney2";
    changing.setConfig(moved);

    const ChildResult result = child.get();
    // The silent server gave no answer in either of its rounds, so the watch ends with 1.
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    const std::vector<Json> events = jsonLines(result.out);
    // Two lines from the server that answers and one from the silent one, whose second failure is
    // no change.
    ASSERT_EQ(events.size(), 3u) << result.out;
    // The lines are compared as printed, without grouping by server, because their order is the
    // point here: both lines of the answering server come before the silent one's.
    const struct {
        std::uint16_t port;
        bool ok;
        Json changed;
    } expected[] = {
        {changing.port(), true, {"state", "map", "players"}},
        {changing.port(), true, {"map"}},
        {silent.port(), false, {"state"}},
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(test::member(events[i], "port")->get<int>(), expected[i].port);
        EXPECT_EQ(test::member(events[i], "ok")->get<bool>(), expected[i].ok);
        EXPECT_EQ(*test::member(events[i], "changed"), expected[i].changed);
    }
    EXPECT_EQ(text(events[2], "error"), "no reply");
    // The count of rounds holds for each server, and waiting for the silent one adds no further
    // request to this one.
    EXPECT_EQ(changing.requests().size(), 2u);
}

// In each case the program has to stop before printing any result. The last list begins with a
// UTF-8 byte order mark, which must not spoil its first entry; its literal is split there because
// the digits of "127" would otherwise be read as part of the hex escape before them.
TEST(ManyServers, UnusableServerListsAreExitTwo) {
    const TempFile badLine("127.0.0.1:27960\n127.0.0.1:27960:q4\nh:0\n", "bad");
    // Comments and blank lines are valid by themselves, so the complaint is about the empty list
    // and names no line.
    const TempFile noServers("# nothing but comments\n\n   \n", "empty");
    // Saved by a Windows editor, with a history entry pasted on its second line.
    const TempFile password("\xEF\xBB\xBF"
                            "127.0.0.1:27960:Q3\n127.0.0.1:27960:Q3:hunter2\n",
                            "password");
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--servers", "/nonexistent/kestrun/servers", "status"},
         "cannot read /nonexistent/kestrun/servers: No such file or directory"},
        {{"--servers", badLine.path(), "status"},
         badLine.path() +
             ": line 2: unknown game type \"q4\" (QW, Q2, Q3, DP or auto) (and 1 more lines)"},
        {{"watch", "--servers", noServers.path()}, noServers.path() + " lists no servers"},
        {{"--servers", password.path(), "status"},
         password.path() + ": line 2: a password has no place in a server list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ChildResult result = query(c.arguments);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(result.out, "");
        // The comparison is exact, so for the last case it also shows that the password itself is
        // not repeated in the message.
        EXPECT_EQ(result.err, "kestrun-query: " + c.message + "\n");
    }
}

} // namespace
} // namespace kestrun::query
