// SPDX-License-Identifier: GPL-3.0-or-later
// Nexuiz's dedicated server (DarkPlaces) by raw exchanges, no library: the facts that the test
// server mirrors, each checked against the real server and, where the bytes can be compared,
// against the test server too.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProtocolServers.h"
#include "RawClient.h"
#include "kestrun/testserver/TestServer.h"

namespace kestrun::realservers {
namespace {

namespace ts = kestrun::testserver;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kOutOfBand = "\xff\xff\xff\xff";
const std::string kRconHead = kOutOfBand + "n";
// What a silent server is given to answer before it counts as silent.
constexpr auto kSilence = 600ms;

std::string TimeSigned(const std::string& command, const std::string& password = kRconPassword) {
    return ts::secureRconRequest("TIME", password, ts::rconTime(std::chrono::system_clock::now()),
                                 command);
}

// The challenge text of a "challenge" reply, or "" when the reply is not one.
std::string ChallengeOf(const std::vector<std::string>& reply) {
    const std::string head = kOutOfBand + "challenge ";
    if (reply.size() != 1 || reply[0].rfind(head, 0) != 0 || reply[0].back() != '\0')
        return {};
    return reply[0].substr(head.size(), reply[0].size() - head.size() - 1);
}

// The console text of rcon reply datagrams, each checked for its head.
std::string ConsoleText(const std::vector<std::string>& reply) {
    std::string text;
    for (const std::string& datagram : reply) {
        EXPECT_EQ(datagram.rfind(kRconHead, 0), 0u) << datagram;
        text += datagram.substr(std::min(datagram.size(), kRconHead.size()));
    }
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The status reply split into its info string's pairs and its player lines.
struct StatusReply {
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<ts::Player> players;
};

StatusReply Parse(const std::string& reply) {
    StatusReply parsed;
    const std::vector<std::string> lines = Lines(reply);
    if (lines.size() < 2)
        return parsed;
    std::istringstream info(lines[1].substr(1));
    std::string key;
    std::string value;
    while (std::getline(info, key, '\\') && std::getline(info, value, '\\'))
        parsed.keys.emplace_back(key, value);
    for (std::size_t i = 2; i < lines.size(); ++i) {
        ts::Player player;
        std::istringstream line(lines[i]);
        line >> player.score >> player.ping;
        const std::size_t open = lines[i].find('"');
        player.name = lines[i].substr(open + 1, lines[i].rfind('"') - open - 1);
        player.bot = true;
        parsed.players.push_back(player);
    }
    return parsed;
}

class DarkPlaces : public OnProtocolServer {
public:
    // A test server set up like the real one as far as this test looks.
    static ts::Config Mirror(const StatusReply& status = {}) {
        ts::Config config;
        config.game = ts::Game::DarkPlaces;
        config.rconPassword = kRconPassword;
        config.keys = status.keys;
        config.players = status.players;
        config.cvars = {{"hostname", darkplaces::kHostname, "", "Nexuiz 2.5.2 Server",
                         "server message to show in server browser"}};
        return config;
    }

protected:
    RealServer* Subject() const override { return ProtocolServers::darkPlaces.get(); }

    // The server's status reply, paced to its limit of one a second.
    std::string Status() {
        const std::vector<std::string> reply = Server().Exchange("getstatus");
        return reply.size() == 1 ? reply[0] : std::string();
    }
};

TEST_F(DarkPlaces, StatusRepliesAreWhatTheTestServerSends) {
    const std::string status = Status();
    ASSERT_EQ(status.rfind(kOutOfBand + "statusResponse\n\\", 0), 0u) << status;
    const StatusReply parsed = Parse(status);
    std::vector<std::string> names;
    for (const auto& [key, value] : parsed.keys)
        names.push_back(key);
    const std::vector<std::string> order = {"gamename", "modname", "gameversion", "sv_maxclients",
                                            "clients",  "bots",    "mapname",     "hostname",
                                            "protocol", "qcstatus"};
    EXPECT_EQ(names, order);
    ASSERT_EQ(parsed.players.size(), static_cast<std::size_t>(darkplaces::kBots)) << status;
    for (const ts::Player& bot : parsed.players) {
        EXPECT_EQ(bot.name.rfind("[BOT]", 0), 0u) << bot.name;
        EXPECT_EQ(bot.ping, 0); // bots have no connection to time
    }
    EXPECT_EQ(ts::statusReply(Mirror(parsed)), status);

    // getinfo: the info string alone; a word after either query comes back as the challenge key.
    const std::vector<std::string> info = Server().Exchange("getinfo kestrun1");
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0], ts::infoReply(Mirror(parsed), "kestrun1"));
    const StatusReply again = Parse(Server().Exchange("getstatus kestrun2").at(0));
    EXPECT_EQ(again.keys.back(), std::make_pair(std::string("challenge"), std::string("kestrun2")));

    // A QuakeWorld status request gets nothing.
    Server().Pace();
    RawClient client(Server().Host());
    EXPECT_TRUE(client.Ask(Server().port(), kOutOfBand + "status" + '\0', kSilence).empty());
}

// Which requests of a timed script a server answers.
struct Timed {
    const char* query;
    int client; // two sockets on the same host
    std::chrono::milliseconds at;
};

std::vector<bool> Answered(const std::string& host, unsigned short port,
                           const std::vector<Timed>& script) {
    RawClient clients[2] = {RawClient(host), RawClient(host)};
    std::vector<bool> answered;
    const Clock::time_point start = Clock::now();
    for (const Timed& step : script) {
        std::this_thread::sleep_until(start + step.at);
        answered.push_back(
            !clients[step.client].Ask(port, kOutOfBand + step.query + '\0', 150ms, 1).empty());
    }
    return answered;
}

// One answer a second per host, shared by getstatus and getinfo, counted from the answer: the
// dropped requests do not extend the block. getchallenge has a block of half a second per host
// and port.
TEST_F(DarkPlaces, FloodRuleMatchesTheTestServers) {
    const std::vector<Timed> script = {
        {"getstatus", 0, 0ms},       {"getstatus", 0, 200ms},     {"getinfo", 1, 400ms},
        {"getstatus", 0, 650ms},     {"getinfo", 0, 1150ms},      {"getstatus", 1, 1350ms},
        {"getchallenge", 0, 1500ms}, {"getchallenge", 1, 1550ms}, {"getchallenge", 0, 1750ms},
        {"getchallenge", 0, 2100ms},
    };
    const std::vector<bool> expected = {true,  false, false, false, true,
                                        false, true,  true,  false, true};
    Server().Pace(); // a second since the last query
    EXPECT_EQ(Answered(Server().Host(), Server().port(), script), expected);
    ts::TestServer mirror(Mirror());
    EXPECT_EQ(Answered("127.0.0.1", mirror.port(), script), expected);
    std::this_thread::sleep_for(1100ms); // the last answer's block, before the next test's query
}

// One step of an rcon exchange: the datagram to send, given the challenge last received.
struct Step {
    std::string name;
    std::function<std::string(const std::string& challenge)> request;
    bool answered;
};

// Runs the steps on one socket and returns each reply, a challenge's text masked.
std::vector<std::vector<std::string>> Run(const std::string& host, unsigned short port,
                                          const std::vector<Step>& steps) {
    RawClient client(host);
    std::string challenge;
    std::vector<std::vector<std::string>> replies;
    for (const Step& step : steps) {
        std::vector<std::string> reply =
            client.Ask(port, step.request(challenge), step.answered ? 2000ms : kSilence, 400);
        if (const std::string fresh = ChallengeOf(reply); !fresh.empty()) {
            challenge = fresh;
            reply[0].replace(kOutOfBand.size() + 10, fresh.size(), std::string(fresh.size(), '#'));
            std::this_thread::sleep_for(10ms);
        }
        replies.push_back(reply);
    }
    return replies;
}

void ExpectSameExchange(RealServer& server, const std::vector<Step>& steps,
                        ts::Config config = DarkPlaces::Mirror()) {
    const auto real = Run(server.Host(), server.port(), steps);
    config.challengeFloodWindow = 0ms; // the real server's block has passed between the steps
    ts::TestServer mirror(config);
    const auto mirrored = Run("127.0.0.1", mirror.port(), steps);
    ASSERT_EQ(real.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].name);
        EXPECT_EQ(!real[i].empty(), steps[i].answered);
        EXPECT_EQ(mirrored[i], real[i]);
    }
}

std::string Plain(const std::string& command) {
    return kOutOfBand + "rcon " + kRconPassword + " " + command;
}

std::function<std::string(const std::string&)> Fixed(std::string request) {
    return [request](const std::string&) { return request; };
}

std::function<std::string(const std::string&)>
ChallengeSigned(std::string command, std::string password = kRconPassword) {
    return [command, password](const std::string& challenge) {
        return ts::secureRconRequest("CHALLENGE", password, challenge, command);
    };
}

// At rcon_secure 1 only signed commands count; every refusal is silence.
TEST_F(DarkPlaces, RconAtLevelOneAsTheTestServerAnswersIt) {
    const std::string hostname = "hostname";
    ExpectSameExchange(
        Server(),
        {
            {"plain", Fixed(Plain(hostname)), false},
            {"plain with a zero byte", Fixed(Plain(hostname) + '\0'), false},
            {"time-signed", [&](const std::string&) { return TimeSigned(hostname); }, true},
            {"time-signed, wrong password",
             [&](const std::string&) { return TimeSigned(hostname, kWrongPassword); }, false},
            {"time-signed, an unsigned zero byte after it",
             [&](const std::string&) { return TimeSigned(hostname) + '\0'; }, false},
            {"time-signed, two commands separated by a zero byte",
             [&](const std::string&) { return TimeSigned(hostname + '\0' + "rcon_secure"); }, true},
            {"time-signed, 6 s late",
             [&](const std::string&) {
                 return ts::secureRconRequest(
                     "TIME", kRconPassword,
                     ts::rconTime(std::chrono::system_clock::now() - std::chrono::seconds(6)),
                     hostname);
             },
             false},
            {"getchallenge", Fixed(kOutOfBand + "getchallenge"), true},
            {"challenge-signed, wrong password", ChallengeSigned(hostname, kWrongPassword), false},
            {"challenge-signed", ChallengeSigned(hostname), true},
            {"the same challenge again", ChallengeSigned(hostname), false},
        });
}

// At rcon_secure 2 only challenge-signed commands count; the level changes over rcon and the
// password stays.
TEST_F(DarkPlaces, RconAtLevelTwoAsTheTestServerAnswersIt) {
    ExpectSameExchange(
        Server(),
        {
            {"to level 2", [](const std::string&) { return TimeSigned("rcon_secure 2"); }, true},
            {"time-signed", [](const std::string&) { return TimeSigned("hostname"); }, false},
            {"getchallenge", Fixed(kOutOfBand + "getchallenge"), true},
            {"challenge-signed", ChallengeSigned("rcon_secure"), true},
            {"getchallenge again", Fixed(kOutOfBand + "getchallenge"), true},
            {"back to level 1", ChallengeSigned("rcon_secure 1"), true},
            {"time-signed again", [](const std::string&) { return TimeSigned("hostname"); }, true},
        });
}

// About 190 KB for Nexuiz's 2,221 variables, cut into datagrams of 1,399 bytes wherever the text
// stands, with no zero byte: exactly how the test server cuts the same text.
TEST_F(DarkPlaces, CvarlistComesAsTheTestServerCutsIt) {
    RawClient client(Server().Host());
    const std::vector<std::string> reply =
        client.Ask(Server().port(), TimeSigned("cvarlist"), 2000ms, 400);
    const std::string text = ConsoleText(reply);
    std::cout << "Nexuiz: cvarlist came as " << reply.size() << " datagrams, " << text.size()
              << " characters\n";
    EXPECT_GT(text.size(), 150000u);
    EXPECT_EQ(ts::rconReply(ts::Game::DarkPlaces, text), reply);
    EXPECT_EQ(text.find('\0'), std::string::npos);

    const std::vector<std::string> lines = Lines(text);
    ASSERT_GT(lines.size(), 1000u);
    EXPECT_EQ(lines.back(), std::to_string(lines.size() - 1) + " cvar(s)");
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::size_t is = line.find(" is \"");
        const std::size_t defaultAt = line.find("\" [\"", is);
        ASSERT_TRUE(is != std::string::npos && is > 0 && defaultAt != std::string::npos) << line;
        ASSERT_NE(line.find("\"] ", defaultAt), std::string::npos) << line;
    }
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end() - 1)) << "sorted by name";
}

// "status" in DarkPlaces' own layout: the test server prints the same players the same way.
TEST_F(DarkPlaces, StatusCommandHasTheTestServersLayout) {
    RawClient client(Server().Host());
    const std::vector<std::string> lines =
        Lines(ConsoleText(client.Ask(Server().port(), TimeSigned("status"), 2000ms)));
    ASSERT_EQ(lines.size(), 7u + 2 * darkplaces::kBots);

    // Each player as "#SLOT NAME FRAGS H:MM:SS", then its address or "botclient".
    ts::Config config = Mirror();
    config.keys = {
        {"sv_maxclients", "8"}, {"mapname", darkplaces::kMap}, {"hostname", darkplaces::kHostname}};
    for (int i = 0; i < darkplaces::kBots; ++i) {
        const std::string& line = lines[7 + 2 * i];
        ASSERT_GE(line.size(), 36u) << line;
        ts::Player bot;
        bot.userid = std::stoi(line.substr(1, 3));
        bot.name = line.substr(5, 16);
        bot.name.erase(bot.name.find_last_not_of(' ') + 1);
        bot.score = std::stoi(line.substr(22, 4));
        bot.minutes = std::stoi(line.substr(28, 2)) * 60 + std::stoi(line.substr(31, 2));
        bot.bot = true;
        config.players.push_back(bot);
    }
    ts::TestServer mirror(config);
    RawClient local("127.0.0.1");
    const std::vector<std::string> mirrored =
        Lines(ConsoleText(local.Ask(mirror.port(), TimeSigned("status"), 2000ms)));
    ASSERT_EQ(mirrored.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string real = lines[i];
        std::string ours = mirrored[i];
        if (real.starts_with("timing:")) {
            real.resize(10); // the server's load, which the test server makes up
            ours.resize(10);
        } else if (i >= 7 && i % 2 == 1) {
            real.replace(34, 2, "ss"); // seconds connected, which the test server does not keep
            ours.replace(34, 2, "ss");
        }
        EXPECT_EQ(ours, real);
    }
}

// "kick NAME" takes any case; both that and "kick # SLOT" print the drop, nothing for nobody.
TEST_F(DarkPlaces, KickSaysWhatTheTestServerSays) {
    const StatusReply parsed = Parse(Status());
    ASSERT_EQ(parsed.players.size(), static_cast<std::size_t>(darkplaces::kBots));
    std::string name = parsed.players.front().name;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    ExpectSameExchange(
        Server(),
        {
            {"kick by name", [&](const std::string&) { return TimeSigned("kick " + name); }, true},
            {"kick nobody", [](const std::string&) { return TimeSigned("kick Nobody"); }, true},
        },
        Mirror(parsed));

    RawClient client(Server().Host());
    const std::string text =
        ConsoleText(client.Ask(Server().port(), TimeSigned("kick # 2"), 2000ms));
    EXPECT_EQ(text.rfind("Client \"[BOT]", 0), 0u) << text;
    EXPECT_TRUE(text.ends_with("^4 disconnected\n")) << text;
}

TEST_F(DarkPlaces, AnswersOnIpv6Too) {
    RawClient client("::1");
    const std::vector<std::string> status =
        client.Ask(Server().port(), kOutOfBand + "getstatus" + '\0');
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(Parse(status[0]).players.size(), static_cast<std::size_t>(darkplaces::kBots));
    EXPECT_EQ(client.Ask(Server().port(), TimeSigned("hostname")),
              std::vector<std::string>{kRconHead + "\"hostname\" is \"" + darkplaces::kHostname +
                                       "\" [\"Nexuiz 2.5.2 Server\"]\n"});
}

} // namespace
} // namespace kestrun::realservers
