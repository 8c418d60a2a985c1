// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange over real UDP against the project's test server on 127.0.0.1.
#include "kestrun/CQServer.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "ExchangeFixture.h"

namespace {

using namespace kestrun_test;

ts::Faults silent() {
    ts::Faults faults;
    faults.silent = true;
    return faults;
}

ts::Faults spaced_out(std::chrono::milliseconds gap) {
    ts::Faults faults;
    faults.gapBetweenDatagrams = gap;
    return faults;
}

ts::Faults straggler(std::string bytes, std::chrono::milliseconds after) {
    ts::Faults faults;
    faults.lateDatagram = std::move(bytes);
    faults.lateDelay = after;
    return faults;
}

ts::Faults foreign_first() {
    ts::Faults faults;
    faults.foreignDatagramFirst = true;
    return faults;
}

struct RequestCase {
    const char* name;
    ts::Game game;
    const char* password;
    std::string expected_status;
    std::string expected_rcon;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RequestCase& c, std::ostream* out) {
    *out << c.name;
}

class RequestBytes : public Exchange, public testing::WithParamInterface<RequestCase> {};

TEST_P(RequestBytes, AreExactlyWhatTheGamesExpect) {
    const RequestCase& c = GetParam();
    start(c.game);
    handle.set_rcon_password(c.password);
    handle.status();
    handle.rcon("map q3dm6");
    EXPECT_EQ(server->requests(), (std::vector<std::string>{c.expected_status, c.expected_rcon}));
}

INSTANTIATE_TEST_SUITE_P(
    Games, RequestBytes,
    testing::Values(RequestCase{"QuakeWorld", ts::Game::QuakeWorld, "secret",
                                std::string("\xff\xff\xff\xffstatus\0", 11),
                                std::string("\xff\xff\xff\xffrcon secret map q3dm6\0", 26)},
                    RequestCase{"Quake2", ts::Game::Quake2, "secret",
                                std::string("\xff\xff\xff\xffstatus\0", 11),
                                std::string("\xff\xff\xff\xffrcon secret map q3dm6\0", 26)},
                    RequestCase{"Quake3EmptyPassword", ts::Game::Quake3, "",
                                std::string("\xff\xff\xff\xffgetstatus\0", 14),
                                std::string("\xff\xff\xff\xffrcon  map q3dm6\0", 20)}),
    [](const auto& info) { return std::string(info.param.name); });

struct TypeZeroCase {
    const char* name;
    ts::Game game;
};

void PrintTo(const TypeZeroCase& c, std::ostream* out) {
    *out << c.name;
}

class TypeZero : public testing::TestWithParam<TypeZeroCase> {};

// A handle of no game asks in both protocols at once and reads whichever reply comes by its own
// head; rcon goes as ever.
TEST_P(TypeZero, AsksBothProtocolsAtOnceAndTakesEitherReply) {
    const TypeZeroCase& c = GetParam();
    ts::Config config = config_for(c.game);
    ts::TestServer server(config);
    CQServer handle(0, "127.0.0.1", server.port(), "secret");
    handle.set_timeout(1);
    ASSERT_NE(handle.get_status(), nullptr);
    EXPECT_EQ(handle.get_last_error(), 0);
    EXPECT_EQ(handle.get_type(), 0);
    EXPECT_STREQ(handle.get_key("mapname"), "q3dm17");
    EXPECT_STREQ(handle.players[1].name, "two words");
    int cursor = 0;
    StatusPair pair{};
    ASSERT_EQ(handle.next_status_pair(cursor, pair), 0);
    EXPECT_EQ(std::string(pair.key, pair.key_length), "sv_hostname");
    ASSERT_TRUE(server.waitForRequests(2, 2s));
    EXPECT_EQ(server.requests(),
              (std::vector<std::string>{std::string("\xff\xff\xff\xffgetstatus\0", 14),
                                        std::string("\xff\xff\xff\xffstatus\0", 11)}));

    server.clearRequests();
    EXPECT_NE(handle.rcon("status"), nullptr);
    ASSERT_TRUE(server.waitForRequests(1, 2s));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].rfind("\xff\xff\xff\xffrcon secret status", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Games, TypeZero,
                         testing::Values(TypeZeroCase{"QuakeWorld", ts::Game::QuakeWorld},
                                         TypeZeroCase{"Quake2", ts::Game::Quake2},
                                         TypeZeroCase{"Quake3", ts::Game::Quake3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Exchange, LongRconRequestIsCutTo8191Characters) {
    start(ts::Game::Quake2);
    std::string command(9000, 'c');
    handle.rcon(command.c_str());
    ASSERT_TRUE(server->waitForRequests(1, 2s));
    std::string request = server->requests()[0];
    ASSERT_EQ(request.size(), 8192u); // 8191 characters and the zero byte
    EXPECT_EQ(request.back(), '\0');
    EXPECT_EQ(request.substr(0, 16), "\xff\xff\xff\xffrcon secret ");
}

// The tables as config_for() fills them.
void expect_tables_of_config(CQServer& handle, ts::Game game) {
    EXPECT_STREQ(handle.players[0].name, "^1Red\x1b\xe9");
    EXPECT_EQ(handle.players[0].score, 5);
    EXPECT_EQ(handle.players[0].ping, 45);
    EXPECT_STREQ(handle.players[1].name, "two words");
    EXPECT_EQ(handle.players[2].name[0], '\0');
    if (game == ts::Game::QuakeWorld) {
        EXPECT_EQ(handle.players[1].userid, 2);
    }
    EXPECT_STREQ(handle.keys[0].key, "mapname");
    EXPECT_STREQ(handle.keys[1].key, "sv_hostname");
    EXPECT_STREQ(handle.keys[2].key, "sv_maxclients");
    EXPECT_EQ(handle.keys[3].key[0], '\0');
    EXPECT_STREQ(handle.get_key("SV_HOSTNAME"), "Box");
}

TEST_F(Exchange, StatusReturnsTheReplyAsReceivedAndTheTablesFollowIt) {
    for (ts::Game game : {ts::Game::QuakeWorld, ts::Game::Quake2, ts::Game::Quake3}) {
        SCOPED_TRACE(static_cast<int>(game));
        start(game);
        std::string expected = ts::statusReply(server->config());
        EXPECT_EQ(text(handle.status()), expected.substr(0, expected.find('\0')));
        ASSERT_EQ(handle.get_players(), 0);
        ASSERT_EQ(handle.get_keys(), 0);
        expect_tables_of_config(handle, game);
    }
}

TEST_F(Exchange, GetStatusFillsBothTablesFromOneReplyAndReturnsItIntact) {
    for (ts::Game game : {ts::Game::QuakeWorld, ts::Game::Quake2, ts::Game::Quake3}) {
        SCOPED_TRACE(static_cast<int>(game));
        start(game);
        std::string expected = ts::statusReply(server->config());
        EXPECT_EQ(text(handle.get_status()), expected.substr(0, expected.find('\0')));
        EXPECT_EQ(server->requests().size(), 1u);
        expect_tables_of_config(handle, game);
    }
}

// QuakeWorld and Quake 2 share the request, so a handle of either type may reach the other game.
TEST_F(Exchange, GetStatusReadsThePlayerLinesByTheReplysOwnHead) {
    for (auto [game, type] : {std::pair{ts::Game::QuakeWorld, 2}, std::pair{ts::Game::Quake2, 1}}) {
        SCOPED_TRACE(type);
        start(game);
        handle.set_type(type);
        ASSERT_NE(handle.get_status(), nullptr);
        expect_tables_of_config(handle, game);
        EXPECT_EQ(handle.get_type(), type);
    }
}

TEST_F(Exchange, FullTablesFromABigServer) {
    ts::Config config = config_for(ts::Game::Quake3);
    config.players = ts::generatePlayers(70);
    config.keys.clear();
    for (int i = 0; i < 40; ++i)
        config.keys.push_back({"key" + std::to_string(10 + i), std::to_string(i)});
    start(config);
    ASSERT_EQ(handle.get_players(), 0);
    EXPECT_NE(handle.players[63].name[0], '\0'); // 64 records, no end entry
    EXPECT_STREQ(handle.players[63].name, config.players[63].name.c_str());
    ASSERT_EQ(handle.get_keys(), 0);
    EXPECT_STREQ(handle.keys[0].key, "key10");
    EXPECT_STREQ(handle.keys[30].key, "key40");
    EXPECT_EQ(handle.keys[31].key[0], '\0');
}

TEST_F(Exchange, FailedQueryKeepsTheTablesOfTheLastGoodOne) {
    start(ts::Game::Quake3);
    ASSERT_EQ(handle.get_players(), 0);
    ASSERT_EQ(handle.get_keys(), 0);
    server->setFaults(silent());
    EXPECT_EQ(handle.get_players(), -1);
    EXPECT_EQ(handle.get_keys(), -1);
    EXPECT_EQ(handle.get_status(), nullptr);
    EXPECT_STREQ(handle.players[0].name, "^1Red\x1b\xe9");
    EXPECT_STREQ(handle.get_key("mapname"), "q3dm17");
}

TEST_F(Exchange, SilentServerGivesNullAndTheNextCallWaitsAgainInFull) {
    start(ts::Game::Quake2);
    server->setFaults(silent());
    EXPECT_EQ(handle.status(), nullptr);
    EXPECT_EQ(handle.rcon("status"), nullptr);
    // A reply late in the wait is still taken: the second call waits its full time again.
    server->setFaults({});
    server->scriptReplies({{kPrint + "late but in time\n", 600ms}});
    EXPECT_EQ(text(handle.rcon("status")), kPrint + "late but in time\n");
}

TEST_F(Exchange, WrongPasswordBringsTheServersOwnMessage) {
    for (auto [game, head, message] :
         {std::tuple{ts::Game::QuakeWorld, kQwHead, "Bad rcon_password.\n"},
          std::tuple{ts::Game::Quake2, kPrint, "Bad rcon_password.\n"},
          std::tuple{ts::Game::Quake3, kPrint, "Bad rconpassword.\n"}}) {
        start(game);
        handle.set_rcon_password("wrong");
        EXPECT_EQ(text(handle.rcon("status")), head + message);
    }
}

// Long console output arrives as a train of datagrams, each with the game's head, cut in the
// middle of a line (QuakeWorld at line ends), here spaced out as over a slow link.
TEST_F(Exchange, LongRconOutputIsGatheredWholeWithoutRepeatedHeads) {
    std::string output;
    for (int i = 0; output.size() < 6000; ++i)
        output += "line " + std::to_string(i) + " of a long console listing\n";
    for (auto [game, head] :
         {std::pair{ts::Game::QuakeWorld, kQwHead}, std::pair{ts::Game::Quake2, kPrint},
          std::pair{ts::Game::Quake3, kPrint}}) {
        SCOPED_TRACE(static_cast<int>(game));
        ts::Config config = config_for(game);
        config.consoleReplies["listing"] = output;
        start(config);
        ASSERT_GT(ts::rconReply(game, output).size(), 4u);
        server->setFaults(spaced_out(40ms));
        EXPECT_EQ(text(handle.rcon("listing")), head + output);
    }
}

TEST_F(Exchange, ReplyOverTheLimitIsCutAndTheRestIsStillRead) {
    ts::Config config = config_for(ts::Game::Quake3);
    config.consoleReplies["cvarlist"] = std::string(12000, 'v');
    start(config);
    std::string reply = text(handle.rcon("cvarlist"));
    EXPECT_EQ(reply.size(), 8191u);
    EXPECT_EQ(reply, kPrint + std::string(8181, 'v'));
    // Nothing of the long reply is left for the next exchange.
    std::string expected = ts::statusReply(server->config());
    EXPECT_EQ(text(handle.status()), expected);
}

// A datagram that straggles in after its exchange has ended must not become the head of the next
// reply: the next query would parse rcon text as players.
TEST_F(Exchange, StaleDatagramIsDiscardedBeforeTheNextRequest) {
    start(ts::Game::Quake3);
    server->setFaults(straggler(kPrint + "straggler of cvarlist\n", 150ms));
    EXPECT_EQ(text(handle.rcon("status")).rfind(kPrint, 0), 0u);
    server->setFaults({});
    std::this_thread::sleep_for(400ms); // let the straggler land in the socket's queue
    ASSERT_EQ(handle.get_players(), 0);
    EXPECT_STREQ(handle.players[0].name, "^1Red\x1b\xe9");
    EXPECT_EQ(text(handle.status()), ts::statusReply(server->config()));
}

TEST_F(Exchange, DatagramsFromAnyOtherEndpointAreIgnored) {
    start(ts::Game::Quake3);
    server->setFaults(foreign_first());
    EXPECT_EQ(text(handle.status()), ts::statusReply(server->config()));
    server->setFaults({});
    // A foreign datagram alone is no reply, however it looks.
    server->scriptReplies({{kPrint + "spoofed\n", 0ms, true}});
    EXPECT_EQ(handle.rcon("status"), nullptr);
}

// What the system says to a datagram sent to address:port from a socket of its own: 0 when it
// goes out, else the send's errno.
int plain_send_error(const char* address, const char* port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(address, port, &hints, &found) != 0)
        return -1;
    int error = -1;
    const int fd = ::socket(found->ai_family, SOCK_DGRAM, 0);
    if (fd >= 0) {
        error = ::sendto(fd, "x", 1, 0, found->ai_addr, found->ai_addrlen) == 1 ? 0 : errno;
        ::close(fd);
    }
    freeaddrinfo(found);
    return error;
}

struct UnsendableCase {
    const char* name;
    const char* address;
    unsigned short port;
    int type;
};

void PrintTo(const UnsendableCase& c, std::ostream* out) {
    *out << c.name;
}

class Unsendable : public testing::TestWithParam<UnsendableCase> {};

// A request that cannot go out fails at once, and the handle tells why: the system's own reason
// for the same send.
TEST_P(Unsendable, RequestsFailWithTheSystemsReason) {
    const UnsendableCase& c = GetParam();
    const int expected = plain_send_error(c.address, std::to_string(c.port).c_str());
    if (expected == 0)
        GTEST_SKIP() << "this system sends a datagram to " << c.address;
    ASSERT_GT(expected, 0);
    CQServer handle(c.type, c.address, c.port, "secret");
    ASSERT_EQ(handle.get_last_error(), 0);
    EXPECT_EQ(handle.status(), nullptr);
    EXPECT_EQ(handle.get_last_error(), expected);
    handle.set_address(c.address); // clears the reason
    EXPECT_EQ(handle.rcon("status"), nullptr);
    EXPECT_EQ(handle.get_last_error(), expected);
    EXPECT_EQ(handle.get_status(), nullptr);
    EXPECT_EQ(handle.get_last_error(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, Unsendable,
    testing::Values(UnsendableCase{"PortZero", "127.0.0.1", 0, 3},
                    UnsendableCase{"PortZeroIPv6", "::1", 0, 1},
                    UnsendableCase{"BroadcastWithoutPermission", "255.255.255.255", 27960, 2},
                    UnsendableCase{"LinkLocalOnLoopback", "fe80::1%lo", 27960, 3},
                    UnsendableCase{"DarkPlacesChallengeToPortZero", "127.0.0.1", 0, 4}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    const char* address;
    int type;
    bool rcon;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.name;
}

class Refused : public testing::TestWithParam<RefusedCase> {};

// A port nobody listens on is told apart from a silent server: the system's refusal ends the
// exchange and says why. The refusal stays with that exchange: the next one, to a server that
// answers, finds no trace of it.
TEST_P(Refused, APortNobodyListensOnSaysRefused) {
    const RefusedCase& c = GetParam();
    ts::Config config = config_for(c.type == 4   ? ts::Game::DarkPlaces
                                   : c.type == 3 ? ts::Game::Quake3
                                                 : ts::Game::Quake2);
    unsigned short closed = 0;
    {
        ts::TestServer gone(config, 0, c.address);
        closed = gone.port();
    }
    CQServer handle(c.type, c.address, closed, "secret");
    handle.set_timeout(1);
    EXPECT_EQ(c.rcon ? handle.rcon("status") : handle.get_status(), nullptr);
    EXPECT_EQ(handle.get_last_error(), ECONNREFUSED);

    ts::TestServer talking(config, 0, c.address);
    handle.set_udp_port(talking.port());
    EXPECT_NE(c.rcon ? handle.rcon("status") : handle.get_status(), nullptr);
    EXPECT_EQ(handle.get_last_error(), 0);
}

INSTANTIATE_TEST_SUITE_P(Requests, Refused,
                         testing::Values(RefusedCase{"Quake3Status", "127.0.0.1", 3, false},
                                         RefusedCase{"Quake2Status", "127.0.0.1", 2, false},
                                         RefusedCase{"EitherProtocolsStatus", "127.0.0.1", 0,
                                                     false},
                                         RefusedCase{"StatusOverIPv6", "::1", 3, false},
                                         RefusedCase{"Quake3Rcon", "127.0.0.1", 3, true},
                                         RefusedCase{"DarkPlacesChallenge", "127.0.0.1", 4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// One lost datagram, the request or its reply, is no failed refresh: the status request goes out
// again within the same wait, and the reply to either send is the answer.
TEST_F(Exchange, ALostStatusRequestIsSentAgainWithinTheWait) {
    for (auto [game, type] : {std::pair{ts::Game::QuakeWorld, 1}, std::pair{ts::Game::Quake2, 2},
                              std::pair{ts::Game::Quake3, 3}, std::pair{ts::Game::Quake3, 4}}) {
        SCOPED_TRACE(type);
        start(game);
        handle.set_type(type);
        server->scriptReplies({}); // the first request, or its reply, is lost
        ASSERT_NE(handle.get_status(), nullptr);
        EXPECT_STREQ(handle.players[0].name, "^1Red\x1b\xe9");
        const std::vector<std::string> requests = server->requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1], requests[0]);
    }
}

// A silent server is asked a few times within the wait, no more; an rcon command goes once, as
// running it twice may do twice what it does.
TEST_F(Exchange, OnlyStatusRequestsGoAgainAndOnlyAFewTimes) {
    start(ts::Game::Quake3);
    handle.set_timeout(2);
    server->setFaults(silent());
    EXPECT_EQ(handle.status(), nullptr);
    const std::size_t status_sends = server->requests().size(); // at 0, 1 and 1.5 s
    EXPECT_GE(status_sends, 2u);
    EXPECT_LE(status_sends, 3u);
    server->clearRequests();
    EXPECT_EQ(handle.rcon("kick all"), nullptr);
    EXPECT_EQ(server->requests().size(), 1u);

    // DarkPlaces: neither the challenge request nor the signed command goes twice.
    server->clearRequests();
    handle.set_type(4);
    handle.set_timeout(1);
    EXPECT_EQ(handle.rcon("kick all"), nullptr);
    const std::vector<std::string> requests = server->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], "\xff\xff\xff\xffgetchallenge");
    EXPECT_EQ(requests[1].rfind("\xff\xff\xff\xffsrcon", 0), 0u);
}

// Silence is no error: the request went out.
TEST_F(Exchange, SilenceAndRepliesLeaveNoError) {
    start(ts::Game::Quake3);
    ASSERT_NE(handle.status(), nullptr);
    EXPECT_EQ(handle.get_last_error(), 0);
    server->setFaults(silent());
    EXPECT_EQ(handle.status(), nullptr);
    EXPECT_EQ(handle.get_last_error(), 0);
    EXPECT_EQ(handle.rcon("status"), nullptr);
    EXPECT_EQ(handle.get_last_error(), 0);
}

struct ScriptCase {
    const char* name;
    int type;
    std::vector<std::string> datagrams;
    std::string expected; // "<null>" for no reply
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ScriptCase& c, std::ostream* out) {
    *out << c.name;
}

// A Quake 3 test server that answers the next request with the case's datagrams.
class Scripted : public Exchange, public testing::WithParamInterface<ScriptCase> {
protected:
    void SetUp() override {
        start(ts::Game::Quake3);
        handle.set_type(GetParam().type);
        std::vector<ts::Datagram> datagrams;
        for (const std::string& bytes : GetParam().datagrams)
            datagrams.push_back({bytes});
        server->scriptReplies(datagrams);
        // A status request sent again gets nothing more: the case's datagrams are all there is.
        for (int resend = 0; resend < 3; ++resend)
            server->scriptReplies({});
    }
};

class ScriptedReplies : public Scripted {};

TEST_P(ScriptedReplies, FollowTheResultRule) {
    EXPECT_EQ(text(handle.rcon("x")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Datagrams, ScriptedReplies,
    testing::Values(
        ScriptCase{"FirstByteZeroIsNoReply", 3, {std::string("\0print\nx", 8)}, "<null>"},
        ScriptCase{"ZeroByteDatagramAfterTheReplyKeepsIt",
                   3,
                   {kPrint + "a", std::string("\0b", 2)},
                   kPrint + "a"},
        ScriptCase{
            "ZeroLengthDatagramIsSkipped", 3, {kPrint + "a", "", kPrint + "b"}, kPrint + "ab"},
        ScriptCase{"Quake2ZeroLengthDatagramIsSkipped",
                   2,
                   {kPrint + "a", "", kPrint + "b"},
                   kPrint + "ab"},
        ScriptCase{"QuakeWorldZeroLengthDatagramIsSkipped",
                   1,
                   {kQwHead + "a", "", kQwHead + "b"},
                   kQwHead + "ab"},
        ScriptCase{"ZeroLengthDatagramFirstIsSkipped", 3, {"", kPrint + "a"}, kPrint + "a"},
        ScriptCase{"TextEndsAtTheFirstZeroByte",
                   3,
                   {kPrint + std::string("a\0hidden", 8), kPrint + "b"},
                   kPrint + "ab"},
        ScriptCase{"OversizedDatagramCannotOverrun",
                   3,
                   {kPrint + std::string(9000, 'x')},
                   kPrint + std::string(8181, 'x')},
        ScriptCase{"Quake2RemovesAHeadOnlyWhereThereIsOne",
                   2,
                   {kPrint + "a", "0123456789b", kPrint + "c"},
                   kPrint + "a0123456789bc"}),
    [](const auto& info) { return std::string(info.param.name); });

// A status exchange takes only a datagram that begins like a status reply: anything else from the
// server (the late tail of an rcon reply, say) is dropped like a foreign datagram.
class ScriptedStatus : public Scripted {};

TEST_P(ScriptedStatus, TakesOnlyAStatusReply) {
    EXPECT_EQ(text(handle.status()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Datagrams, ScriptedStatus,
    testing::Values(
        ScriptCase{"Quake3DropsAnRconTail",
                   3,
                   {kPrint + "tail\n", "\xff\xff\xff\xffstatusResponse\n\\k\\v\n"},
                   "\xff\xff\xff\xffstatusResponse\n\\k\\v\n"},
        ScriptCase{"QuakeWorldDropsAnRconTail",
                   1,
                   {kQwHead + "tail\n", kQwHead + "\\k\\v\n"},
                   kQwHead + "\\k\\v\n"},
        ScriptCase{"Quake2DropsAnRconTail",
                   2,
                   {kPrint + "tail\n", kPrint + "\\k\\v\n"},
                   kPrint + "\\k\\v\n"},
        ScriptCase{"QuakeWorldTakesAQuake2Reply", 1, {kPrint + "\\k\\v\n"}, kPrint + "\\k\\v\n"},
        ScriptCase{"Quake3TakesNoQuake2Reply", 3, {kPrint + "\\k\\v\n"}, "<null>"}),
    [](const auto& info) { return std::string(info.param.name); });

// The tail of a long rcon reply that comes after the continuation wait must not pass for the
// reply to the next status request, which would hide every player.
TEST_F(Exchange, LateRconTailIsNotTakenForTheNextStatusReply) {
    start(ts::Game::Quake3);
    server->scriptReplies({{kPrint + "head of a listing\n"}, {kPrint + "its tail\n", 300ms}});
    EXPECT_EQ(text(handle.rcon("cvarlist")), kPrint + "head of a listing\n");
    ts::Faults slow;
    slow.delay = 600ms; // the status reply comes after the tail
    server->setFaults(slow);
    ASSERT_EQ(handle.get_players(), 0);
    EXPECT_STREQ(handle.players[0].name, "^1Red\x1b\xe9");
}

// The mirror of the case above: a server that answers after the resend sends its status twice,
// and the second copy, coming during the next rcon, is no output of that command.
TEST_F(Exchange, LateStatusCopyIsNotTakenForTheNextRconReply) {
    for (ts::Game game : {ts::Game::QuakeWorld, ts::Game::Quake2, ts::Game::Quake3}) {
        SCOPED_TRACE(static_cast<int>(game));
        start(game);
        ts::Faults slow;
        slow.delay = 600ms; // past the resend at half the 1-second wait
        server->setFaults(slow);
        ASSERT_NE(handle.get_status(), nullptr);
        const std::string reply = text(handle.rcon("echo hi"));
        EXPECT_EQ(reply.find("sv_hostname"), std::string::npos) << testing::PrintToString(reply);
        EXPECT_NE(reply.find("Unknown command \"echo\""), std::string::npos)
            << testing::PrintToString(reply);
        EXPECT_EQ(server->requests().size(), 3u);
    }
}

} // namespace
