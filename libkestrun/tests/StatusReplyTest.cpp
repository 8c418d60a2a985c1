// SPDX-License-Identifier: GPL-3.0-or-later
// A status reply read in place: its heads, the info string's pairs and the player lines whole.
#include "StatusReply.h"

#include <climits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using kestrun::InfoPair;
using kestrun::PlayerLine;

const std::string kQwHead = "\xff\xff\xff\xffn";
const std::string kQ2Head = "\xff\xff\xff\xffprint\n";
const std::string kQ3Head = "\xff\xff\xff\xffstatusResponse\n";

std::vector<std::pair<std::string, std::string>> all_pairs(const std::string& reply) {
    std::string_view info =
        kestrun::status_layout(reply, kestrun::status_dialect(reply.c_str(), 3)).info;
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t at = 0;
    InfoPair pair;
    while (kestrun::next_info_pair(info, at, pair))
        pairs.emplace_back(pair.key, pair.value);
    return pairs;
}

// Real OpenArena servers send 43 keys, one a version of 66 characters: none may be lost or cut.
TEST(StatusReply, EveryPairComesWholeInReplyOrder) {
    std::vector<std::pair<std::string, std::string>> sent;
    for (int i = 0; i < 41; ++i)
        sent.emplace_back("key" + std::to_string(i), std::to_string(i * 7));
    sent.emplace_back("version", "ioq3 1.36_GIT_ba6b2b3d-2018-04-04 linux-x86_64 Apr  4 2018 " +
                                     std::string(7, 'x'));
    sent.emplace_back("g_needpass", "");
    ASSERT_EQ(sent[41].second.size(), 66u);
    std::string reply = kQ3Head;
    for (const auto& [key, value] : sent)
        reply += "\\" + key + "\\" + value;
    reply += "\n0 10 \"a\\b\"\n";
    EXPECT_EQ(all_pairs(reply), sent);
}

TEST(StatusReply, TheHeadTellsWhereTheInfoStringIs) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(all_pairs(kQwHead + "\\map\\e1m1\n1 2 3 4 \"p\"\n"), (Pairs{{"map", "e1m1"}}));
    EXPECT_EQ(all_pairs(kQ2Head + "\\map\\q2dm1\n1 2 \"p\"\n"), (Pairs{{"map", "q2dm1"}}));
    EXPECT_EQ(all_pairs(kQ3Head + "\\\\\n"), (Pairs{{"", ""}})); // an empty key is still a pair
    EXPECT_EQ(all_pairs(kQ3Head), Pairs{});
}

struct HeadCase {
    const char* name;
    int type;
    std::string datagram;
    bool accepted;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const HeadCase& c, std::ostream* out) {
    *out << c.name;
}

class StatusHeads : public testing::TestWithParam<HeadCase> {};

TEST_P(StatusHeads, OnlyAStatusReplyAnswersAStatusRequest) {
    const HeadCase& c = GetParam();
    EXPECT_EQ(kestrun::is_status_reply(c.datagram.data(), c.datagram.size(), c.type), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Datagrams, StatusHeads,
    testing::Values(
        HeadCase{"QuakeWorldStatus", 1, kQwHead + "\\map\\e1m1\n", true},
        HeadCase{"Quake2StatusToAQuakeWorldHandle", 1, kQ2Head + "\\k\\v\n", true},
        HeadCase{"QuakeWorldStatusToAQuake2Handle", 2, kQwHead + "\\k\\v\n", true},
        HeadCase{"QuakeWorldRconTail", 1, kQwHead + "tail of a listing\n", false},
        HeadCase{"Quake2RconTail", 2, kQ2Head + "tail of a listing\n", false},
        HeadCase{"Quake3Status", 3, kQ3Head + "\\k\\v\n", true},
        HeadCase{"Quake3RconTail", 3, kQ2Head + "\\k\\v\n", false},
        HeadCase{"CutHead", 3, kQ3Head.substr(0, 10), false},
        HeadCase{"Quake3StatusCrLf", 3, "\xff\xff\xff\xffstatusResponse\r\n\\k\\v\r\n", true},
        HeadCase{"Quake2StatusCrLf", 2, "\xff\xff\xff\xffprint\r\n\\k\\v\r\n", true},
        HeadCase{"Quake2RconTailCrLf", 2, "\xff\xff\xff\xffprint\r\ntail\r\n", false},
        HeadCase{"Quake3HeadEndingInALoneCr", 3, "\xff\xff\xff\xffstatusResponse\r\\k\\v\n", false},
        HeadCase{"Empty", 1, "", false}, HeadCase{"TypeZero", 0, kQ3Head + "\\k\\v\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct PlayerCase {
    const char* line;
    bool quakeworld;
    bool player;
    std::int32_t userid, score, ping, team;
    std::string name;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PlayerCase& c, std::ostream* out) {
    *out << c.line;
}

class PlayerLineFields : public testing::TestWithParam<PlayerCase> {};

TEST_P(PlayerLineFields, AreReadWhole) {
    const PlayerCase& c = GetParam();
    PlayerLine player;
    ASSERT_EQ(kestrun::read_player_line(c.line, c.quakeworld, player), c.player);
    if (!c.player)
        return;
    EXPECT_EQ(player.userid, c.userid);
    EXPECT_EQ(player.score, c.score);
    EXPECT_EQ(player.ping, c.ping);
    EXPECT_EQ(player.team, c.team);
    EXPECT_EQ(std::string(player.name), c.name);
    EXPECT_EQ(player.line, std::string_view(c.line));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PlayerLineFields,
    testing::Values(
        PlayerCase{"12 50 2 \"teamed\"", false, true, 0, 12, 50, 2, "teamed"},
        PlayerCase{"12 50 \"no team\"", false, true, 0, 12, 50, -1, "no team"},
        PlayerCase{"7.25 50 5 \"float score\"", false, true, 0, 7, 50, 5, "float score"},
        PlayerCase{"-666 0 \"\"", false, true, 0, -666, 0, -1, ""},
        PlayerCase{"1 2 \"a name of forty characters, not cut at 31\" \"x\"", false, true, 0, 1, 2,
                   -1, "a name of forty characters, not cut at 31"},
        PlayerCase{"1 2 3 2pac", false, true, 0, 1, 2, 3, "2pac"},
        PlayerCase{"5 12 30 80 \"player\" \"base\" 4 3", true, true, 5, 12, 80, -1, "player"},
        PlayerCase{"5 12 30 \"early\"", true, false, 0, 0, 0, 0, ""},
        PlayerCase{"nan 12 \"n\"", false, true, 0, 0, 12, -1, "n"}, // a text score, not a number
        PlayerCase{"", false, false, 0, 0, 0, 0, ""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// CRLF line ends read as LF ends: no carriage return stays in a value or a line.
TEST(StatusReply, CrLfLinesReadAsLfLines) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    const std::string reply =
        "\xff\xff\xff\xffstatusResponse\r\n\\map\\q3dm17\\name\\Box\r\n1 2 \"a\"\r\n3 4 b\r\n";
    EXPECT_EQ(kestrun::status_dialect(reply, 1), 3);
    EXPECT_EQ(all_pairs(reply), (Pairs{{"map", "q3dm17"}, {"name", "Box"}}));
    const kestrun::StatusLayout layout = kestrun::status_layout(reply, 3);
    std::vector<std::string> lines;
    std::size_t at = 0;
    PlayerLine player;
    while (kestrun::next_player_line(layout.players, at, layout.quakeworld, player))
        lines.emplace_back(player.line);
    EXPECT_EQ(lines, (std::vector<std::string>{"1 2 \"a\"", "3 4 b"}));
    EXPECT_EQ(kestrun::status_dialect("\xff\xff\xff\xffprint\r\n\\k\\v", 3), 2);
}

// Zero bytes end a status datagram's text only at its end (QuakeWorld's terminator).
TEST(StatusReply, StatusTextDropsOnlyTrailingZeroBytes) {
    const std::string datagram = kQwHead + "\\k\\v\0w\n1 2 3 4 \"A\0l\"\n" + std::string(3, '\0');
    EXPECT_EQ(kestrun::status_text(datagram.data(), datagram.size()),
              datagram.substr(0, datagram.size() - 3));
    EXPECT_EQ(kestrun::status_text("\0\0", 2), "");
}

TEST(StatusReply, PlayerLinesSkipWhatIsNoPlayer) {
    std::string reply = kQ3Head + "\\k\\v\n1 2 \"a\"\n\nnot a player\n3 4 \"\"\n5 6 7 \"b\"";
    kestrun::StatusLayout layout = kestrun::status_layout(reply, 3);
    std::vector<std::string> lines;
    std::size_t at = 0;
    PlayerLine player;
    while (kestrun::next_player_line(layout.players, at, layout.quakeworld, player))
        lines.emplace_back(player.line);
    EXPECT_EQ(lines, (std::vector<std::string>{"1 2 \"a\"", "3 4 \"\"", "5 6 7 \"b\""}));
}

} // namespace
