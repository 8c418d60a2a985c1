// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's actions on OpenArena, mvdsv and Nexuiz, each command sent to the real server and
// to a test server set up like it: the replies must be the same datagrams. Every ban a case adds
// it removes, and no case changes the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ProtocolServers.h"
#include "RawClient.h"
#include "kestrun/testserver/TestServer.h"

namespace kestrun::realservers {
namespace {

namespace ts = kestrun::testserver;

const std::string kOutOfBand = "\xff\xff\xff\xff";

std::string PlainRcon(const std::string& command) {
    return kOutOfBand + "rcon " + kRconPassword + " " + command + '\0';
}

std::string TimeSigned(const std::string& command) {
    return ts::secureRconRequest("TIME", kRconPassword,
                                 ts::rconTime(std::chrono::system_clock::now()), command);
}

// The players of a status reply ("score ping "name"" lines), all bots on these servers.
std::vector<ts::Player> Bots(const std::string& reply) {
    std::vector<ts::Player> players;
    std::istringstream in(reply);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    while (std::getline(in, line)) {
        ts::Player player;
        std::istringstream fields(line);
        fields >> player.score >> player.ping;
        const std::size_t open = line.find('"');
        player.name = line.substr(open + 1, line.rfind('"') - open - 1);
        player.bot = true;
        players.push_back(player);
    }
    return players;
}

class Admin : public ::testing::Test {
protected:
    using Ask = std::function<std::vector<std::string>(const std::string& command)>;
    using Normal = std::function<std::string(const std::string& datagram)>;

    // Sends each command to both and compares the datagrams, as `normal` leaves them.
    static void ExpectSameReplies(
        const Ask& real, const Ask& mirror, const std::vector<std::string>& commands,
        const Normal& normal = [](const std::string& d) { return d; }) {
        for (const std::string& command : commands) {
            SCOPED_TRACE(command);
            std::vector<std::string> expected = real(command);
            std::vector<std::string> got = mirror(command);
            std::transform(expected.begin(), expected.end(), expected.begin(), normal);
            std::transform(got.begin(), got.end(), got.begin(), normal);
            EXPECT_EQ(got, expected);
        }
    }

    static RealServer& Ready(const std::unique_ptr<RealServer>& server) {
        EXPECT_TRUE(server && server->Ready()) << (server ? server->Problem() : "not started");
        return *server;
    }
};

// The replies' texts are compared whole: ioquake3 keeps each print in one datagram, flushing
// before a line that would not fit, where the test server cuts its text into full datagrams.
// cmdlist's order changes as the engine registers its commands again, so its lines are compared
// as a set.
TEST_F(Admin, OpenArenaAnswersAsTheTestServerDoes) {
    RealServer& real = Ready(ProtocolServers::openArena);
    if (!real.Ready())
        return;
    ts::Config config = ts::demoConfig(ts::Game::Quake3);
    config.rconPassword = kRconPassword;
    config.quake3Status = ts::Quake3Status::Since2014;
    config.keys = {{"mapname", openarena::kMap}};
    config.cvars.clear();
    // The same maps, in the real server's order, and the same bots.
    config.maps.clear();
    std::string listing;
    for (const std::string& datagram :
         real.Exchange("rcon " + std::string(kRconPassword) + " dir maps bsp"))
        listing += datagram.substr(kOutOfBand.size() + 6);
    const std::regex bsp("\n([^\n]+)\\.bsp(?=\n)");
    for (std::sregex_iterator it(listing.begin(), listing.end(), bsp), end; it != end; ++it)
        config.maps.push_back((*it)[1]);
    ASSERT_GT(config.maps.size(), 30u) << listing;
    const std::vector<std::string> status = real.Exchange("getstatus");
    ASSERT_EQ(status.size(), 1u);
    config.players = Bots(status[0]);
    ts::TestServer mirror(config);
    RawClient client("127.0.0.1");
    const auto joined = [](const std::vector<std::string>& datagrams) {
        const std::string head = kOutOfBand + "print\n";
        std::string text = head;
        for (const std::string& datagram : datagrams) {
            EXPECT_EQ(datagram.rfind(head, 0), 0u) << datagram;
            text += datagram.substr(std::min(datagram.size(), head.size()));
        }
        return std::vector<std::string>{text};
    };
    const Ask realAsk = [&](const std::string& command) {
        return joined(real.Exchange("rcon " + std::string(kRconPassword) + " " + command));
    };
    const Ask mirrorAsk = [&](const std::string& command) {
        return joined(client.Ask(mirror.port(), PlainRcon(command)));
    };
    const auto lines = [](const std::vector<std::string>& reply) {
        std::istringstream in(reply.at(0));
        std::vector<std::string> sorted;
        for (std::string line; std::getline(in, line);)
            sorted.push_back(line);
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    };
    EXPECT_EQ(lines(mirrorAsk("cmdlist")), lines(realAsk("cmdlist")));

    // The bots fight on while the commands go, so a status row's score is the one field the
    // mirror cannot know: it is left out of both.
    const Normal withoutScores = [](const std::string& datagram) {
        static const std::regex score("(\n *[0-9]+ ) *-?[0-9]+ ");
        return std::regex_replace(datagram, score, "$1score ");
    };
    ExpectSameReplies(realAsk, mirrorAsk,
                      {"status",
                       "dir maps bsp",
                       "map nosuchmap",
                       "listbans",
                       "banaddr 10.9.8.7",
                       "banaddr 10.8.0.0/16",
                       "listbans",
                       "bandel 1",
                       "bandel 5",
                       "banaddr 10.8.1.2",
                       "banaddr 10.8.0.0/16",
                       "listbans",
                       "bandel 10.8.0.0/16",
                       "banaddr 1",
                       "banaddr",
                       "flushbans",
                       "listbans",
                       "listip",
                       "addip 10.9.8.7",
                       "addip 10.9.*.*",
                       "listip",
                       "removeip 10.9.8.7",
                       "removeip 1.2.3.4",
                       "removeip 10.9.*.*",
                       "listip",
                       "addip",
                       "say Kestrun test"},
                      withoutScores);
}

// Its status begins with its own address and load, which the comparison leaves out, as it leaves
// out how many seconds a ban has left: the real server is asked at a slower pace.
TEST_F(Admin, MvdsvAnswersAsTheTestServerDoes) {
    RealServer& real = Ready(ProtocolServers::quakeWorld);
    if (!real.Ready())
        return;
    ts::Config config;
    config.game = ts::Game::QuakeWorld;
    config.rconPassword = kRconPassword;
    config.keys = {{"map", quakeworld::kMap}};
    config.maps = {quakeworld::kMap};
    ts::TestServer mirror(config);
    RawClient client("127.0.0.1");

    ExpectSameReplies(
        [&](const std::string& command) {
            return real.Exchange("rcon " + std::string(kRconPassword) + " " + command);
        },
        [&](const std::string& command) { return client.Ask(mirror.port(), PlainRcon(command)); },
        {"status", "listip", "addip 10.9.8.7 ban +600", "addip 10.9 ban +60", "addip 1.2.3.4",
         "listip", "removeip 10.9.8.7", "removeip 1.2.3.4", "removeip 5.5.5.5", "removeip 10.9",
         "listip", "addip", "removeip", "say Kestrun test", "ls", "ls maps", "map nosuchmap"},
        [](const std::string& datagram) {
            static const std::regex seconds("\\| [0-9]+ s\n");
            const std::size_t heading = datagram.find("name               ping");
            return std::regex_replace(heading == std::string::npos ? datagram
                                                                   : datagram.substr(heading),
                                      seconds, "| N s\n");
        });
}

// Nexuiz's remaining seconds tick on; the comparison keeps their form, not their value.
TEST_F(Admin, NexuizAnswersAsTheTestServerDoes) {
    RealServer& real = Ready(ProtocolServers::darkPlaces);
    if (!real.Ready())
        return;
    ts::Config config;
    config.game = ts::Game::DarkPlaces;
    config.rconPassword = kRconPassword;
    config.keys = {{"hostname", darkplaces::kHostname}, {"mapname", darkplaces::kMap}};
    ts::TestServer mirror(config);
    RawClient realClient(real.Host());
    RawClient client("127.0.0.1");

    ExpectSameReplies(
        [&](const std::string& command) {
            return realClient.Ask(real.port(), TimeSigned(command));
        },
        [&](const std::string& command) { return client.Ask(mirror.port(), TimeSigned(command)); },
        {"sv_cmd bans", "sv_cmd ban 10.9.8.7 600 Kestrun test", "sv_cmd ban 10.9 60", "sv_cmd bans",
         "sv_cmd unban 0", "sv_cmd unban 7", "sv_cmd bans", "sv_cmd ban", "sv_cmd unban",
         "sv_cmd unban 1", "sv_cmd bans", "say Kestrun test"},
        [](const std::string& datagram) {
            static const std::regex seconds("for [0-9]+\\.[0-9]{6} seconds");
            return std::regex_replace(datagram, seconds, "for N.NNNNNN seconds");
        });
}

} // namespace
} // namespace kestrun::realservers
