// SPDX-License-Identifier: GPL-3.0-or-later
// Many servers through one sweep: every reply finds its server by where it came from, silence
// is asked again and then given up, and no server's reply is counted twice.
#include "kestrun/StatusSweep.h"

#include <cerrno>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "kestrun/testserver/TestServer.h"

namespace {

using kestrun::StatusSweep;
namespace ts = kestrun::testserver;
using namespace std::chrono_literals;

ts::Config named(ts::Game game, const std::string& name) {
    ts::Config config = ts::demoConfig(game);
    for (auto& [key, value] : config.keys) {
        if (key == "hostname" || key == "sv_hostname")
            value = name;
    }
    return config;
}

std::string keyValue(const StatusSweep& sweep, int index, std::string_view wanted) {
    int cursor = 0;
    StatusPair pair;
    while (sweep.next_status_pair(index, cursor, pair) == 0) {
        if (std::string_view(pair.key, pair.key_length) == wanted)
            return {pair.value, pair.value_length};
    }
    return "(none)";
}

int playerCount(const StatusSweep& sweep, int index) {
    int cursor = 0;
    int count = 0;
    StatusPlayer player;
    while (sweep.next_status_player(index, cursor, player) == 0)
        ++count;
    return count;
}

TEST(StatusSweep, EachReplyGoesToItsServerAndTheGameIsLearntFromIt) {
    struct Case {
        ts::Game game;
        int askedAs; // 0: learnt from the reply
        int expectedType;
        const char* nameKey;
    };
    const std::vector<Case> cases = {
        {ts::Game::QuakeWorld, 0, 1, "hostname"}, {ts::Game::Quake2, 0, 2, "hostname"},
        {ts::Game::Quake3, 0, 3, "sv_hostname"},  {ts::Game::DarkPlaces, 0, 3, "hostname"},
        {ts::Game::QuakeWorld, 1, 1, "hostname"}, {ts::Game::Quake3, 3, 3, "sv_hostname"},
        {ts::Game::DarkPlaces, 4, 4, "hostname"},
    };
    std::vector<std::unique_ptr<ts::TestServer>> servers;
    StatusSweep sweep;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        servers.push_back(
            std::make_unique<ts::TestServer>(named(cases[i].game, "server " + std::to_string(i))));
        ASSERT_EQ(sweep.add("127.0.0.1", servers.back()->port(), cases[i].askedAs),
                  static_cast<int>(i));
    }
    EXPECT_EQ(sweep.run(), static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const int index = static_cast<int>(i);
        EXPECT_EQ(sweep.state(index), StatusSweep::answered);
        EXPECT_EQ(sweep.type(index), cases[i].expectedType);
        EXPECT_EQ(keyValue(sweep, index, cases[i].nameKey), "server " + std::to_string(i));
        EXPECT_EQ(playerCount(sweep, index), static_cast<int>(servers[i]->config().players.size()));
        EXPECT_STREQ(sweep.address_text(index), "127.0.0.1");
        EXPECT_EQ(sweep.port(index), servers[i]->port());
        // A server asked in both protocols got both requests; one asked as its game, one.
        EXPECT_EQ(servers[i]->requests().size(), cases[i].askedAs == 0 ? 2u : 1u);
    }
}

TEST(StatusSweep, ASilentServerIsAskedAgainAndThenGivenUpWhileTheOthersAnswer) {
    ts::TestServer silent(ts::demoConfig(ts::Game::Quake3));
    silent.setFaults(ts::silence());
    ts::TestServer talking(ts::demoConfig(ts::Game::Quake3));
    StatusSweep sweep;
    sweep.set_timeout_ms(900);
    sweep.set_resend_ms(300);
    sweep.add("127.0.0.1", silent.port(), 3);
    sweep.add("127.0.0.1", talking.port(), 3);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sweep.run(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s); // bounded, not a speed check
    EXPECT_EQ(sweep.state(0), StatusSweep::no_reply);
    EXPECT_EQ(sweep.state(1), StatusSweep::answered);
    EXPECT_EQ(silent.requests().size(), 3u); // once, and twice again
    EXPECT_EQ(talking.requests().size(), 1u);
    std::size_t length = 1;
    EXPECT_EQ(sweep.reply(0, length), nullptr);
    EXPECT_EQ(length, 0u);

    // A second run asks only whoever has not answered.
    silent.setFaults(ts::Faults{});
    EXPECT_EQ(sweep.run(), 2);
    EXPECT_EQ(talking.requests().size(), 1u);
}

// The sweep sends a silent server's request again as a handle does: twice within the default
// two-second bound.
TEST(StatusSweep, ByDefaultASilentServerIsAskedAFewTimesWithinTheBound) {
    ts::TestServer silent(ts::demoConfig(ts::Game::Quake3));
    silent.setFaults(ts::silence());
    StatusSweep sweep;
    sweep.add("127.0.0.1", silent.port(), 3);
    EXPECT_EQ(sweep.run(), 0);
    EXPECT_EQ(silent.requests().size(), 3u); // at 0, 1 and 1.5 s
}

TEST(StatusSweep, APortNobodyListensOnIsRefusedAtOnce) {
    std::uint16_t closedPort = 0;
    {
        ts::TestServer gone(ts::demoConfig(ts::Game::Quake3));
        closedPort = gone.port();
    }
    ts::TestServer talking(ts::demoConfig(ts::Game::Quake3));
    StatusSweep sweep;
    sweep.set_timeout_ms(3000);
    sweep.add("127.0.0.1", closedPort, 0);
    sweep.add("127.0.0.1", talking.port(), 3);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sweep.run(), 1);
    EXPECT_EQ(sweep.state(0), StatusSweep::refused);
    // Well before the time-out: the refusal ended the wait, not the clock.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
}

TEST(StatusSweep, ForeignAndRepeatedDatagramsAreNoReplies) {
    ts::TestServer server(ts::demoConfig(ts::Game::Quake3));
    const std::string reply = ts::statusReply(server.config());
    // A copy of the reply, a datagram that is no status reply, and one from another port.
    server.scriptReplies({{"\xff\xff\xff\xffprint\nhello\n"},
                          {"\xff\xff\xff\xffstatusResponse\n\\sv_hostname\\foreign\n", 0ms, true},
                          {reply},
                          {reply}});
    ts::TestServer second(ts::demoConfig(ts::Game::Quake3));
    StatusSweep sweep;
    sweep.add("127.0.0.1", server.port(), 3);
    sweep.add("127.0.0.1", second.port(), 3);
    ASSERT_EQ(sweep.run(), 2);
    std::size_t length = 0;
    const char* kept = sweep.reply(0, length);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::string(kept, length), reply);
    EXPECT_EQ(playerCount(sweep, 0), static_cast<int>(server.config().players.size()));
}

TEST(StatusSweep, AServerListedTwiceIsAskedTwiceAndAnsweredTwice) {
    ts::TestServer server(ts::demoConfig(ts::Game::Quake2));
    StatusSweep sweep;
    sweep.add("127.0.0.1", server.port(), 2);
    sweep.add("127.0.0.1", server.port(), 2);
    EXPECT_EQ(sweep.run(), 2);
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST(StatusSweep, AddressesThatNameNoServerAreRefusedWithoutTraffic) {
    StatusSweep sweep;
    // The same refusals, for the same reasons, as CQServer::set_address's.
    const std::vector<std::pair<const char*, int>> addresses = {{"0.0.0.0", EDESTADDRREQ},
                                                                {"::", EDESTADDRREQ},
                                                                {"no.such.host.invalid", ENXIO},
                                                                {"::ffff:0.0.0.0", EDESTADDRREQ},
                                                                {"0", EDESTADDRREQ}};
    for (const auto& [address, error] : addresses)
        sweep.add(address, 27960, 3);
    sweep.add("127.0.0.1", 0, 3); // port 0 is nobody's
    EXPECT_EQ(sweep.run(), 0);
    for (int i = 0; i < sweep.count(); ++i)
        EXPECT_EQ(sweep.state(i), StatusSweep::bad_address) << i;
    for (std::size_t i = 0; i < addresses.size(); ++i)
        EXPECT_EQ(sweep.error(static_cast<int>(i)), addresses[i].second) << i;
    EXPECT_STREQ(sweep.address_text(2), "no.such.host.invalid");
    EXPECT_EQ(sweep.add("127.0.0.1", 27960, 5), -1); // no such game
}

TEST(StatusSweep, AnAddressIsAskedInTheNumericFormTheSystemWrites) {
    // IPv4 is written by hand, as inet_ntop writes it: every digit, no leading zeros.
    const std::vector<std::pair<const char*, const char*>> addresses = {
        {"10.0.0.9", "10.0.0.9"},
        {"1.20.100.7", "1.20.100.7"},
        {"192.168.0.10", "192.168.0.10"},
        {"255.255.255.254", "255.255.255.254"},
        {"100.99.109.200", "100.99.109.200"},
        {"::ffff:10.1.2.3", "::ffff:10.1.2.3"},
        {"2001:db8:0:0::1", "2001:db8::1"}};
    StatusSweep sweep; // added, never run: nothing is sent
    for (const auto& [given, numeric] : addresses) {
        const int index = sweep.add(given, 27960, 3);
        EXPECT_STREQ(sweep.address_text(index), numeric) << given;
    }
}

TEST(StatusSweep, ManyServersThroughANarrowWindowAllAnswer) {
    constexpr int kServers = 40;
    std::vector<std::unique_ptr<ts::TestServer>> servers;
    StatusSweep sweep;
    sweep.set_max_in_flight(3);
    for (int i = 0; i < kServers; ++i) {
        servers.push_back(std::make_unique<ts::TestServer>(ts::demoConfig(ts::Game::Quake3)));
        sweep.add("127.0.0.1", servers.back()->port(), 3);
    }
    EXPECT_EQ(sweep.run(), kServers);
    for (int i = 0; i < kServers; ++i)
        EXPECT_EQ(servers[static_cast<std::size_t>(i)]->requests().size(), 1u) << i;
}

// Silent servers hold the few places in flight for a while each and are then asked again: none of
// that may keep a server listed after them from its first request and its whole wait.
TEST(StatusSweep, EveryServerIsAskedHoweverManySilentOnesComeFirst) {
    enum class Order { SilentFirst, TalkingFirst, Mixed };
    struct Case {
        const char* name;
        Order order;
    };
    const Case cases[] = {{"silent first", Order::SilentFirst},
                          {"talking first", Order::TalkingFirst},
                          {"mixed", Order::Mixed}};
    constexpr int kSilent = 20;
    constexpr int kTalking = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<ts::TestServer>> servers;
        std::vector<bool> silent;
        for (int i = 0; i < kSilent + kTalking; ++i) {
            bool quiet = i < kSilent;
            if (c.order == Order::TalkingFirst)
                quiet = i >= kTalking;
            else if (c.order == Order::Mixed)
                quiet = i % 5 != 4;
            servers.push_back(std::make_unique<ts::TestServer>(ts::demoConfig(ts::Game::Quake3)));
            ts::Faults faults;
            faults.silent = quiet;
            servers.back()->setFaults(faults);
            silent.push_back(quiet);
        }
        StatusSweep sweep;
        // Four places, each held 250 ms by a silent server: 20 silent ones need more than a
        // second and a quarter to be asked once, twice the wait.
        sweep.set_max_in_flight(4);
        sweep.set_timeout_ms(600);
        for (const auto& server : servers)
            sweep.add("127.0.0.1", server->port(), 3);
        EXPECT_EQ(sweep.run(), kTalking);
        for (std::size_t i = 0; i < servers.size(); ++i) {
            SCOPED_TRACE(i);
            const int index = static_cast<int>(i);
            EXPECT_EQ(sweep.state(index),
                      silent[i] ? StatusSweep::no_reply : StatusSweep::answered);
            EXPECT_GE(servers[i]->requests().size(), 1u);
            if (!silent[i]) {
                EXPECT_EQ(servers[i]->requests().size(), 1u);
            }
        }
    }
}

// The reply to a request sent again cannot be told from the reply to the first: the ping runs from
// the first, so a slow server shows how slow it is rather than the time since the last send.
TEST(StatusSweep, APingCountsFromTheFirstRequestOfTheWait) {
    ts::TestServer slow(ts::demoConfig(ts::Game::Quake3));
    ts::Faults faults;
    faults.delay = 700ms;
    slow.setFaults(faults);
    StatusSweep sweep;
    sweep.set_timeout_ms(2000);
    sweep.set_resend_ms(300);
    sweep.add("127.0.0.1", slow.port(), 3);
    ASSERT_EQ(sweep.run(), 1);
    EXPECT_GE(slow.requests().size(), 2u); // the reply came after a request sent again
    EXPECT_GE(sweep.ping_ms(0), 700u);
}

struct Outcomes {
    StatusSweep* sweep = nullptr;
    std::vector<int> done;                    // in the order reported
    std::vector<StatusSweep::State> othersAt; // the other server's state at each report
    int other = -1;
};

void noteOutcome(void* context, int index) {
    auto* outcomes = static_cast<Outcomes*>(context);
    outcomes->done.push_back(index);
    outcomes->othersAt.push_back(outcomes->sweep->state(outcomes->other));
}

// A server's outcome is handed on when it is known, not when the slowest server's wait ends.
TEST(StatusSweep, EachOutcomeIsReportedOnceAsSoonAsItIsKnown) {
    ts::TestServer silent(ts::demoConfig(ts::Game::Quake3));
    silent.setFaults(ts::silence());
    ts::TestServer talking(ts::demoConfig(ts::Game::Quake3));
    StatusSweep sweep;
    sweep.set_timeout_ms(800);
    sweep.add("127.0.0.1", silent.port(), 3);
    sweep.add("127.0.0.1", talking.port(), 3);
    sweep.add("0.0.0.0", 27960, 3);
    Outcomes outcomes;
    outcomes.sweep = &sweep;
    outcomes.other = 0;
    EXPECT_EQ(sweep.run(noteOutcome, &outcomes), 1);
    ASSERT_EQ(outcomes.done.size(), 3u);
    // The address that names no server and the answer come while the silent one still waits.
    EXPECT_EQ(outcomes.done[0], 2);
    EXPECT_EQ(outcomes.done[1], 1);
    EXPECT_EQ(outcomes.othersAt[1], StatusSweep::waiting);
    EXPECT_EQ(outcomes.done[2], 0);
    EXPECT_EQ(outcomes.othersAt[2], StatusSweep::no_reply);
}

TEST(StatusSweep, RunForLeavesRequestsOutAndAServerCanBeAskedAgain) {
    ts::TestServer silent(ts::demoConfig(ts::Game::Quake3));
    silent.setFaults(ts::silence());
    ts::TestServer talking(ts::demoConfig(ts::Game::Quake3));
    StatusSweep sweep;
    sweep.set_timeout_ms(600);
    sweep.set_resend_ms(0);
    sweep.add("127.0.0.1", silent.port(), 3);
    sweep.add("127.0.0.1", talking.port(), 3);
    EXPECT_EQ(sweep.run_for(200), 1); // the silent one, still in its wait
    EXPECT_EQ(sweep.state(0), StatusSweep::waiting);
    EXPECT_EQ(sweep.state(1), StatusSweep::answered);
    sweep.ask_again(0); // still asked: nothing changes
    sweep.ask_again(1);
    EXPECT_EQ(sweep.run_for(5000), 0);
    EXPECT_EQ(sweep.state(0), StatusSweep::no_reply);
    EXPECT_EQ(sweep.state(1), StatusSweep::answered);
    EXPECT_EQ(silent.requests().size(), 1u);
    EXPECT_EQ(talking.requests().size(), 2u);
}

TEST(StatusSweep, IPv4AndIPv6ServersInOneSweep) {
    std::unique_ptr<ts::TestServer> v6;
    try {
        v6 = std::make_unique<ts::TestServer>(named(ts::Game::Quake3, "six"), 0, "::1");
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    ts::TestServer v4(named(ts::Game::Quake3, "four"));
    StatusSweep sweep;
    sweep.add("::1", v6->port(), 3);
    sweep.add("127.0.0.1", v4.port(), 3);
    // A name with an IPv4 address is reached over IPv4, whatever the resolver lists first.
    sweep.add("localhost", v4.port(), 3);
    EXPECT_EQ(sweep.run(), 3);
    EXPECT_EQ(keyValue(sweep, 0, "sv_hostname"), "six");
    EXPECT_EQ(keyValue(sweep, 1, "sv_hostname"), "four");
    EXPECT_STREQ(sweep.address_text(2), "127.0.0.1");
}

} // namespace
