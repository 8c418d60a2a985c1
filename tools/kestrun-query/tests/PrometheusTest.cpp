// SPDX-License-Identifier: GPL-3.0-or-later
#include "Prometheus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResultFixtures.h"

namespace kestrun::query {
namespace {

TEST(Prometheus, TextFormat) {
    ServerResult noLimit = answered("::1", 26000, GameType::DarkPlaces);
    noLimit.summary.maxPlayers = -1;
    noLimit.summary.players = 0;
    noLimit.pingMs = 1234;
    const std::vector<ServerResult> results = {
        answered("127.0.0.1", 27960, GameType::Quake3),
        silent("we\"ird\\name\n.invalid", 27500, GameType::QuakeWorld),
        noLimit,
        silent("10.0.0.9", 27960, GameType::Unknown),
    };
    EXPECT_EQ(renderPrometheus(results),
              "# HELP kestrun_up Whether the game server answered the status request (1) or not "
              "(0).\n"
              "# TYPE kestrun_up gauge\n"
              "kestrun_up{server=\"127.0.0.1:27960\",game=\"q3\"} 1\n"
              "kestrun_up{server=\"we\\\"ird\\\\name\\n.invalid:27500\",game=\"qw\"} 0\n"
              "kestrun_up{server=\"[::1]:26000\",game=\"dp\"} 1\n"
              "kestrun_up{server=\"10.0.0.9:27960\",game=\"auto\"} 0\n"
              "# HELP kestrun_players Players the game server lists in its status reply, bots "
              "included.\n"
              "# TYPE kestrun_players gauge\n"
              "kestrun_players{server=\"127.0.0.1:27960\",game=\"q3\"} 2\n"
              "kestrun_players{server=\"[::1]:26000\",game=\"dp\"} 0\n"
              "# HELP kestrun_max_players The game server's player limit (maxclients, "
              "sv_maxclients).\n"
              "# TYPE kestrun_max_players gauge\n"
              "kestrun_max_players{server=\"127.0.0.1:27960\",game=\"q3\"} 12\n"
              "# HELP kestrun_ping_seconds Time from the last status request to the game "
              "server's reply.\n"
              "# TYPE kestrun_ping_seconds gauge\n"
              "kestrun_ping_seconds{server=\"127.0.0.1:27960\",game=\"q3\"} 0.007\n"
              "kestrun_ping_seconds{server=\"[::1]:26000\",game=\"dp\"} 1.234\n"
              "# HELP kestrun_server_info The game server's name and map as the game draws them; "
              "always 1.\n"
              "# TYPE kestrun_server_info gauge\n"
              "kestrun_server_info{server=\"127.0.0.1:27960\",game=\"q3\",name=\"Arena\","
              "map=\"q3dm17\"} 1\n"
              "kestrun_server_info{server=\"[::1]:26000\",game=\"dp\",name=\"Arena\","
              "map=\"q3dm17\"} 1\n");
    // Every family is declared even when no server answered.
    const std::string none = renderPrometheus({});
    for (const char* name : {"kestrun_up", "kestrun_players", "kestrun_max_players",
                             "kestrun_ping_seconds", "kestrun_server_info"})
        EXPECT_NE(none.find(std::string("# TYPE ") + name + " gauge\n"), std::string::npos);
}

// The server's 8-bit text turned readable and valid UTF-8 in every label; a reader that meets
// one invalid byte drops the whole file, the good servers' series too.
TEST(Prometheus, LabelValuesAreReadableValidUtf8) {
    const struct {
        const char* what;
        std::string host;
        GameType type;
        std::string name;
        std::string labels;
    } cases[] = {
        {"Quake 3 colour codes and a Latin-1 byte", "h", GameType::Quake3, "^1Caf\xe9 ^7Arena",
         "server=\"h:1\",game=\"q3\",name=\"Caf\xc3\xa9 Arena\""},
        {"DarkPlaces codes, its caret kept", "h", GameType::DarkPlaces, "^x0F0Green^^Box^9",
         "server=\"h:1\",game=\"dp\",name=\"Green^Box\""},
        {"QuakeWorld's gold letters and brackets", "h", GameType::QuakeWorld,
         "\xcb\xe5\xf3\xf4\xf2\xf5\xee \x10"
         "demo\x11",
         "server=\"h:1\",game=\"qw\",name=\"Kestrun [demo]\""},
        {"UTF-8 kept", "h", GameType::DarkPlaces, "J\xc3\xbcrgen \xe2\x82\xac",
         "server=\"h:1\",game=\"dp\",name=\"J\xc3\xbcrgen \xe2\x82\xac\""},
        {"cut and overlong UTF-8 read byte by byte", "h", GameType::Quake3, "\xe2\x82|\xc0\xaf",
         "server=\"h:1\",game=\"q3\",name=\"\xc3\xa2\xc2\x82|\xc3\x80\xc2\xaf\""},
        {"quote, backslash and line feed escaped", "h", GameType::Quake3, "a\"b\\c\nd",
         "server=\"h:1\",game=\"q3\",name=\"a\\\"b\\\\c\\nd\""},
        {"a host of 8-bit bytes", "h\xff\xe9.example", GameType::Quake2, "x",
         "server=\"h\xc3\xbf\xc3\xa9.example:1\",game=\"q2\",name=\"x\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ServerResult result = answered(c.host, 1, c.type);
        result.summary.name = c.name;
        const std::string out = renderPrometheus(std::vector<ServerResult>{result});
        EXPECT_NE(out.find("kestrun_server_info{" + c.labels + ",map=\"q3dm17\"} 1\n"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("kestrun_up{" + c.labels.substr(0, c.labels.find(",name=")) + "} 1\n"),
                  std::string::npos)
            << out;
    }
}

TEST(Prometheus, EachServerOnceAsFirstListed) {
    using core::ServerAddress;
    const auto q3 = GameType::Quake3;
    const auto auto_ = GameType::Unknown;
    const struct {
        const char* what;
        std::vector<ServerAddress> servers;
        std::vector<ServerAddress> distinct;
        std::vector<std::pair<ServerAddress, ServerAddress>> repeated; // again, first
    } cases[] = {
        {"all different",
         {{"a", 1, q3}, {"a", 2, q3}, {"b", 1, q3}},
         {{"a", 1, q3}, {"a", 2, q3}, {"b", 1, q3}},
         {}},
        {"twice alike",
         {{"a", 1, q3}, {"a", 1, q3}},
         {{"a", 1, q3}},
         {{{"a", 1, q3}, {"a", 1, q3}}}},
        {"auto, then q3",
         {{"10.0.0.1", 27960, auto_}, {"b", 1, q3}, {"10.0.0.1", 27960, q3}},
         {{"10.0.0.1", 27960, auto_}, {"b", 1, q3}},
         {{{"10.0.0.1", 27960, q3}, {"10.0.0.1", 27960, auto_}}}},
        {"a name in other letters",
         {{"Host.Example", 1, q3}, {"host.example", 1, auto_}},
         {{"Host.Example", 1, q3}},
         {{{"host.example", 1, auto_}, {"Host.Example", 1, q3}}}},
        {"one IPv6 address written two ways",
         {{"::1", 26000, auto_}, {"0:0::1", 26000, q3}},
         {{"::1", 26000, auto_}},
         {{{"0:0::1", 26000, q3}, {"::1", 26000, auto_}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RepeatedServer> repeated;
        EXPECT_EQ(distinctServers(c.servers, repeated), c.distinct);
        ASSERT_EQ(repeated.size(), c.repeated.size());
        for (std::size_t i = 0; i < repeated.size(); ++i) {
            EXPECT_EQ(repeated[i].repeated, c.repeated[i].first);
            EXPECT_EQ(repeated[i].first, c.repeated[i].second);
        }
    }
}

} // namespace
} // namespace kestrun::query
