// SPDX-License-Identifier: GPL-3.0-or-later
// Long replies: gathered whole into the handle up to its capacity, and never read for longer
// than the reply timeout.
#include "kestrun/CQServer.h"

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ExchangeFixture.h"

namespace {

using namespace kestrun_test;

class LongReply : public Exchange {
protected:
    // The whole reply of the last exchange, "<null>" when it had none.
    std::string whole(bool& cut) {
        std::size_t length = 0;
        const char* reply = handle.get_reply(length, cut);
        return reply ? std::string(reply, length) : "<null>";
    }
};

std::string listing(std::size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i)
        text += "sv_variable_" + std::to_string(i) + " \"some value\"\n";
    text.resize(size);
    return text;
}

// A DarkPlaces cvarlist is some 190 KB: all of it must reach the caller, while rcon() keeps
// returning its first 8191 characters.
TEST_F(LongReply, IsGatheredWholeUpToTheCapacity) {
    const std::string output = listing(190 * 1024);
    for (auto [game, head] :
         {std::pair{ts::Game::Quake3, kPrint}, std::pair{ts::Game::QuakeWorld, kQwHead}}) {
        SCOPED_TRACE(static_cast<int>(game));
        ts::Config config = config_for(game);
        config.consoleReplies["cvarlist"] = output;
        start(config);
        handle.set_timeout(2);
        EXPECT_EQ(text(handle.rcon("cvarlist")), (head + output).substr(0, 8191));
        bool cut = true;
        EXPECT_EQ(whole(cut), head + output);
        EXPECT_FALSE(cut);
    }
}

TEST_F(LongReply, IsCutAtTheCapacityAndSaysSo) {
    const std::string output = listing(kReplyCapacity + 40000);
    ts::Config config = config_for(ts::Game::Quake3);
    config.consoleReplies["cvarlist"] = output;
    start(config);
    handle.set_timeout(2);
    ASSERT_NE(handle.rcon("cvarlist"), nullptr);
    bool cut = false;
    EXPECT_EQ(whole(cut), kPrint + output.substr(0, kReplyCapacity));
    EXPECT_TRUE(cut);
}

struct SizeCase {
    const char* name;
    ts::Game game;
    std::string head;
    std::size_t size; // of the console text
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.name;
}

class ReplySizes : public LongReply, public testing::WithParamInterface<SizeCase> {};

// kReplyCapacity counts the server's text: the game's head in front of it takes nothing away.
TEST_P(ReplySizes, KeepTheCapacityOfTextBehindTheHead) {
    const SizeCase& c = GetParam();
    const std::string output = listing(c.size);
    ts::Config config = config_for(c.game);
    config.consoleReplies["cvarlist"] = output;
    start(config);
    handle.set_timeout(3);
    ASSERT_NE(handle.rcon("cvarlist"), nullptr);
    bool cut = !(c.size > kReplyCapacity);
    const std::string reply = whole(cut);
    EXPECT_EQ(reply.size(), c.head.size() + std::min(c.size, kReplyCapacity));
    EXPECT_TRUE(reply == c.head + output.substr(0, kReplyCapacity)) << "the text differs";
    EXPECT_EQ(cut, c.size > kReplyCapacity);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ReplySizes,
    testing::Values(
        SizeCase{"Quake3OneHeadShort", ts::Game::Quake3, kPrint, kReplyCapacity - kPrint.size()},
        SizeCase{"Quake3OneHeadShortAndOne", ts::Game::Quake3, kPrint,
                 kReplyCapacity - kPrint.size() + 1},
        SizeCase{"Quake3Full", ts::Game::Quake3, kPrint, kReplyCapacity},
        SizeCase{"Quake3OneOver", ts::Game::Quake3, kPrint, kReplyCapacity + 1},
        SizeCase{"QuakeWorldFull", ts::Game::QuakeWorld, kQwHead, kReplyCapacity},
        SizeCase{"QuakeWorldOneOver", ts::Game::QuakeWorld, kQwHead, kReplyCapacity + 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct StreamCase {
    const char* name;
    int datagrams;
    std::chrono::milliseconds gap;
    bool cut;
};

void PrintTo(const StreamCase& c, std::ostream* out) {
    *out << c.name;
}

class StreamingReply : public LongReply, public testing::WithParamInterface<StreamCase> {};

// A reply that the reply timeout ends while its datagrams still come is cut, as one past the
// capacity is; one that ends well inside the timeout is whole.
TEST_P(StreamingReply, IsCutWhenTheTimeoutEndsIt) {
    const StreamCase& c = GetParam();
    start(ts::Game::Quake3); // a 1-second timeout
    std::vector<ts::Datagram> datagrams;
    for (int i = 0; i < c.datagrams; ++i)
        datagrams.push_back({kPrint + "line " + std::to_string(i) + "\n", i == 0 ? 0ms : c.gap});
    server->scriptReplies(datagrams);
    ASSERT_NE(handle.rcon("x"), nullptr);
    bool cut = !c.cut;
    const std::string reply = whole(cut);
    EXPECT_EQ(cut, c.cut) << reply;
    EXPECT_EQ(reply.find("line " + std::to_string(c.datagrams - 1) + "\n") != std::string::npos,
              !c.cut);
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamingReply,
                         testing::Values(StreamCase{"OverTheTimeout", 40, 50ms, true},
                                         StreamCase{"WellWithinTheTimeout", 5, 50ms, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LongReply, NoReplyGivesNull) {
    start(ts::Game::Quake3);
    ts::Faults faults;
    faults.silent = true;
    server->setFaults(faults);
    EXPECT_EQ(handle.rcon("status"), nullptr);
    bool cut = true;
    EXPECT_EQ(whole(cut), "<null>");
    EXPECT_FALSE(cut);
}

// A server (or anyone spoofing it) that sends a datagram every 80 ms would restart the 100 ms
// continuation wait for ever: the exchange ends at the reply timeout counted from the request.
TEST_F(LongReply, EndsAtTheReplyTimeoutHoweverManyDatagramsFollow) {
    start(ts::Game::Quake3); // a 1-second timeout
    std::vector<ts::Datagram> datagrams;
    for (int i = 0; i < 30; ++i)
        datagrams.push_back({kPrint + "d" + std::to_string(100 + i) + "\n", i == 0 ? 0ms : 80ms});
    server->scriptReplies(datagrams);
    const std::string reply = text(handle.rcon("x"));
    EXPECT_EQ(reply.rfind(kPrint + "d100\n", 0), 0u);
    EXPECT_NE(reply.find("d105\n"), std::string::npos);          // at 400 ms
    EXPECT_EQ(reply.find("d115\n"), std::string::npos) << reply; // at 1200 ms
}

} // namespace
