// SPDX-License-Identifier: GPL-3.0-or-later
// Misbehaviour on request: silence, foreign and late datagrams, delays and scripted replies.
#include "Support.h"

#include <gtest/gtest.h>

namespace kestrun::testserver::test {
namespace {

using std::chrono::milliseconds;

Config quake3() {
    Config config;
    config.game = Game::Quake3;
    config.rconPassword = "pw";
    config.keys = {{"sv_hostname", "Faulty"}};
    config.players = {{0, 1, 0, 20, "Alpha"}};
    config.consoleReplies = {{"one", "first\n"}, {"long", std::string(3000, 'z')}};
    return config;
}

TEST(Faults, SilentAnswersNothingAndKeepsTheScript) {
    TestServer server(quake3());
    UdpClient client;
    server.setFaults(silence());
    server.scriptReplies({{"scripted"}});
    client.send(server.port(), rconRequest("pw", "one"));
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(2)));
    server.setFaults({});
    // Had the first request been answered, its reply would come before this one's.
    client.send(server.port(), statusRequest(Game::Quake3));
    const auto first = client.receive();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bytes, "scripted");
    EXPECT_EQ(ask(server, client, statusRequest(Game::Quake3)).at(0).bytes, statusReply(quake3()));
}

TEST(Faults, ForeignDatagramComesFirstFromAnotherPort) {
    TestServer server(quake3());
    UdpClient client;
    Faults faults;
    faults.foreignDatagramFirst = true;
    server.setFaults(faults);
    const auto reply = ask(server, client, statusRequest(Game::Quake3));
    ASSERT_EQ(reply.size(), 2u);
    EXPECT_NE(reply[0].fromPort, server.port());
    EXPECT_TRUE(reply[0].bytes.starts_with(oob + "statusResponse\n"));
    EXPECT_NE(reply[0].bytes, reply[1].bytes);
    EXPECT_EQ(reply[1].fromPort, server.port());
    EXPECT_EQ(reply[1].bytes, statusReply(quake3()));
}

TEST(Faults, LateDatagramFollowsTheReplyWithoutHoldingUpOthers) {
    TestServer server(quake3());
    UdpClient client;
    Faults faults;
    faults.lateDatagram = "late";
    faults.lateDelay = milliseconds(500);
    server.setFaults(faults);
    client.send(server.port(), statusRequest(Game::Quake3));
    const auto reply = client.receive();
    client.send(server.port(), rconRequest("pw", "one"));
    std::vector<Incoming> rest;
    for (int i = 0; i < 3; ++i) {
        auto incoming = client.receive();
        ASSERT_TRUE(incoming) << i;
        rest.push_back(*incoming);
    }
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->bytes, statusReply(quake3()));
    EXPECT_EQ(rest[0].bytes, oob + "print\nfirst\n");
    EXPECT_EQ(rest[1].bytes, "late");
    EXPECT_EQ(rest[2].bytes, "late");
    EXPECT_EQ(rest[1].fromPort, server.port());
}

TEST(Faults, DelaysKeepTheBytesAndTheirOrder) {
    TestServer server(quake3());
    UdpClient client;
    Faults faults;
    faults.delay = milliseconds(30);
    faults.gapBetweenDatagrams = milliseconds(10);
    server.setFaults(faults);
    client.send(server.port(), rconRequest("pw", "long"));
    const auto expected = rconReply(Game::Quake3, std::string(3000, 'z'));
    ASSERT_EQ(expected.size(), 3u);
    for (const std::string& bytes : expected) {
        const auto incoming = client.receive();
        ASSERT_TRUE(incoming);
        EXPECT_EQ(incoming->bytes, bytes);
    }
}

TEST(Faults, ScriptedRepliesAreSentExactlyAndOnce) {
    TestServer server(quake3());
    UdpClient client;
    const std::vector<Datagram> script = {
        {""},
        {std::string(4, '\0')},
        {"\0statusResponse\n"s},
        {std::string(9000, 'n')},
        {std::string(65000, 'b')},
        {oob + "print\nfrom elsewhere\n", milliseconds(0), true},
        {"last", milliseconds(20)},
    };
    server.scriptReplies(script);
    client.send(server.port(), oob + "anything at all");
    for (const Datagram& expected : script) {
        const auto incoming = client.receive();
        ASSERT_TRUE(incoming);
        EXPECT_EQ(incoming->bytes, expected.bytes);
        EXPECT_EQ(incoming->fromPort != server.port(), expected.fromOtherPort);
    }
    const auto next = ask(server, client, statusRequest(Game::Quake3));
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].bytes, statusReply(quake3()));
}

TEST(Faults, DelayedScriptDoesNotHoldUpLaterRequests) {
    TestServer server(quake3());
    UdpClient client;
    server.scriptReplies({{"now"}, {"much later", milliseconds(500)}});
    client.send(server.port(), oob + "first");
    const auto first = client.receive();
    client.send(server.port(), statusRequest(Game::Quake3));
    const auto second = client.receive();
    const auto third = client.receive();
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->bytes, "now");
    EXPECT_EQ(second->bytes, statusReply(quake3()));
    EXPECT_EQ(third->bytes, "much later");
}

} // namespace
} // namespace kestrun::testserver::test
