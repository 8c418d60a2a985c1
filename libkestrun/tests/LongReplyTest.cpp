// Long replies: gathered whole into the handle up to its capacity, and never read for longer
// than the reply timeout.
#include "kestrun/CQServer.h"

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
    EXPECT_EQ(whole(cut), (kPrint + output).substr(0, kReplyCapacity));
    EXPECT_TRUE(cut);
}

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
