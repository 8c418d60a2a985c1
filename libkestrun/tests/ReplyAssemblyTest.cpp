// SPDX-License-Identifier: GPL-3.0-or-later
// How the datagrams of a reply are joined, without a socket.
#include "ReplyAssembly.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using kestrun::ReplyAssembly;

std::string assemble(int type, const std::vector<std::string>& datagrams) {
    char text[kestrun::kReplyTextLimit + 1];
    ReplyAssembly reply(text, type);
    for (const std::string& datagram : datagrams)
        reply.append(datagram.data(), datagram.size());
    EXPECT_EQ(std::string(text).size(), reply.length());
    return text;
}

const std::string kPrint = "\xff\xff\xff\xffprint\n";
const std::string kQwHead = "\xff\xff\xff\xffn";

struct AssemblyCase {
    const char* name;
    int type;
    std::vector<std::string> datagrams;
    std::string expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const AssemblyCase& c, std::ostream* out) {
    *out << c.name;
}

class ReplyAssemblyCases : public testing::TestWithParam<AssemblyCase> {};

TEST_P(ReplyAssemblyCases, JoinsTheServersOutput) {
    EXPECT_EQ(assemble(GetParam().type, GetParam().datagrams), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyAssemblyCases,
    testing::Values(AssemblyCase{"Quake2DropsTenBytesFromEveryLaterDatagram",
                                 2,
                                 {kPrint + "first li", kPrint + "ne\nsecond", kPrint + "\n"},
                                 kPrint + "first line\nsecond\n"},
                    AssemblyCase{"Quake2KeepsAContinuationWithoutTheHead",
                                 2,
                                 {kPrint + "a", "0123456789", kPrint + "b"},
                                 kPrint + "a0123456789b"},
                    AssemblyCase{"Quake3DropsItsRepeatedHead",
                                 3,
                                 {kPrint + "cvar_one \"1\"\ncvar_t", kPrint + "wo \"2\"\n"},
                                 kPrint + "cvar_one \"1\"\ncvar_two \"2\"\n"},
                    AssemblyCase{"Quake3KeepsADatagramWithoutTheHead",
                                 3,
                                 {kPrint + "a", "\xff\xff\xff\xffprin"},
                                 kPrint + "a\xff\xff\xff\xffprin"},
                    AssemblyCase{"QuakeWorldDropsItsHeadAndStopsAtTheZero",
                                 1,
                                 {kQwHead + "line one\n" + std::string(1, '\0'),
                                  kQwHead + "line two\n" + std::string(1, '\0') + "junk"},
                                 kQwHead + "line one\nline two\n"},
                    AssemblyCase{"TypeZeroKeepsEveryHead",
                                 0,
                                 {kPrint + "a", kPrint + "b"},
                                 kPrint + "a" + kPrint + "b"},
                    AssemblyCase{"FirstDatagramIsNeverTrimmed", 2, {kPrint}, kPrint}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplyAssembly, CutsAt8191CharactersButKeepsTakingDatagrams) {
    char text[kestrun::kReplyTextLimit + 1];
    ReplyAssembly reply(text, 3);
    std::string chunk = kPrint + std::string(1000, 'x');
    for (int i = 0; i < 12; ++i)
        reply.append(chunk.data(), chunk.size());
    EXPECT_EQ(reply.length(), kestrun::kReplyTextLimit);
    EXPECT_TRUE(reply.cut());
    EXPECT_EQ(text[kestrun::kReplyTextLimit], '\0');
    EXPECT_EQ(std::string(text, 10), kPrint);
    EXPECT_EQ(std::string(text + 10), std::string(8181, 'x'));
}

// Only text that did not fit makes a reply cut, not a reply that fills its room exactly.
TEST(ReplyAssembly, IsCutOnlyWhenTextWasDropped) {
    std::vector<char> text(2001);
    ReplyAssembly reply(text.data(), 3, 2000);
    std::string chunk = kPrint + std::string(990, 'x');
    reply.append(chunk.data(), chunk.size());
    reply.append(chunk.data(), chunk.size()); // the head is dropped: 1000 + 990 characters
    EXPECT_EQ(reply.length(), 1990u);
    EXPECT_FALSE(reply.cut());
    reply.append("\xff\xff\xff\xffprint\n0123456789", 20);
    EXPECT_EQ(reply.length(), 2000u);
    EXPECT_FALSE(reply.cut());
    reply.append("\xff\xff\xff\xffprint\n!", 11);
    EXPECT_EQ(reply.length(), 2000u);
    EXPECT_TRUE(reply.cut());
    EXPECT_EQ(std::string(text.data()).substr(1990), "0123456789");
}

// The head in front of the first datagram takes the head room, so the capacity counts the
// server's text alone; a first datagram without a head gets no room.
TEST(ReplyAssembly, TheFirstHeadTakesTheHeadRoom) {
    struct Case {
        int type;
        std::string first;
        std::size_t kept;
    };
    for (const Case& c :
         {Case{3, kPrint + std::string(25, 'x'), 30}, Case{1, kQwHead + std::string(25, 'x'), 25},
          Case{3, std::string(25, 'x'), 20}, Case{3, kPrint + std::string(20, 'x'), 30},
          Case{0, kPrint + std::string(25, 'x'), 20}}) {
        SCOPED_TRACE(c.type);
        std::vector<char> text(20 + 10 + 1);
        ReplyAssembly reply(text.data(), c.type, 20, 10);
        reply.append(c.first.data(), c.first.size());
        EXPECT_EQ(reply.length(), std::min(c.kept, c.first.size()));
        EXPECT_EQ(reply.cut(), c.first.size() > c.kept);
        EXPECT_EQ(std::string(text.data()), c.first.substr(0, reply.length()));
    }
}

} // namespace
