// SPDX-License-Identifier: GPL-3.0-or-later
// The player-line parser, without a socket.
#include "PlayerLines.h"

#include <climits>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using kestrun::parse_player_line;
using kestrun::parse_player_lines;

struct Record {
    int userid;
    int score;
    int ping;
    std::string name;
    bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Record& r) {
    return out << "{" << r.userid << ", " << r.score << ", " << r.ping << ", \"" << r.name << "\"}";
}

// Runs the parser on a table full of stale records, as a handle's table is between queries.
std::vector<Record> parse(std::string reply, int type, int* count = nullptr) {
    PlayerRecord players[64];
    for (PlayerRecord& p : players)
        p = {-7, -7, -7, -7, "stale"};
    reply.push_back('\0');
    int stored = parse_player_lines(reply.data(), type, players);
    if (count)
        *count = stored;
    std::vector<Record> records;
    for (const PlayerRecord& p : players) {
        if (p.name[0] == '\0')
            break;
        records.push_back({p.userid, p.score, p.ping, p.name});
    }
    return records;
}

TEST(PlayerLines, QuakeWorldLineGivesUseridFragsPingAndName) {
    auto records = parse("\xff\xff\xff\xffn\\maxclients\\8\\map\\e1m1\n"
                         "5 12 30 80 \"player\" \"base\" 4 3\n",
                         1);
    EXPECT_EQ(records, (std::vector<Record>{{5, 12, 80, "player"}}));
}

TEST(PlayerLines, Quake2And3LinesLeaveTheUseridAlone) {
    for (int type : {2, 3}) {
        auto records = parse("\xff\xff\xff\xffstatusResponse\n\\k\\v\n7 45 \"^1Red\x1b\xe9\"\n"
                             "-3 999 \"two words\"\n",
                             type);
        EXPECT_EQ(records,
                  (std::vector<Record>{{-7, 7, 45, "^1Red\x1b\xe9"}, {-7, -3, 999, "two words"}}))
            << "type " << type;
    }
}

TEST(PlayerLines, EmptyLinesAreSkippedAndTheTableEndsAfterTheLast) {
    int count = -1;
    auto records =
        parse("\xff\xff\xff\xffprint\n\\k\\v\n\n\n1 2 \"a\"\n\n3 4 \"b\"\n\n", 2, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(records, (std::vector<Record>{{-7, 1, 2, "a"}, {-7, 3, 4, "b"}}));
}

TEST(PlayerLines, NoPlayerLinesGiveAnEmptyTable) {
    int count = -1;
    EXPECT_TRUE(parse("\xff\xff\xff\xffprint\n\\k\\v\n", 2, &count).empty());
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(parse("\xff\xff\xff\xffn\\k\\v\n", 1, &count).empty());
    EXPECT_EQ(count, 0);
}

TEST(PlayerLines, SeventyLinesGiveSixtyFourRecordsAndNoEndEntry) {
    std::string reply = "\xff\xff\xff\xffprint\n\\k\\v\n";
    for (int i = 0; i < 70; ++i)
        reply += std::to_string(i) + " 0 \"p" + std::to_string(i) + "\"\n";
    PlayerRecord players[64];
    reply.push_back('\0');
    EXPECT_EQ(parse_player_lines(reply.data(), 2, players), 64);
    EXPECT_STREQ(players[63].name, "p63");
    EXPECT_EQ(players[63].score, 63);
}

// A line that is no player line, or a player with an empty name, must cost only itself: the
// empty name that would stand for it ends the table for every reader.
TEST(PlayerLines, OneBadLineCostsOnlyItself) {
    auto records = parse("\xff\xff\xff\xffprint\n\\k\\v\n"
                         "1 10 \"first\"\n"
                         "2 20 \"\"\n"
                         "3.5 30 \"float\"\n"
                         "garbage\n"
                         "1e30 40 bare name \n"
                         "5 50 \"last\"\n",
                         2);
    EXPECT_EQ(records, (std::vector<Record>{{-7, 1, 10, "first"},
                                            {-7, 3, 30, "float"},
                                            {-7, INT_MAX, 40, "bare name"},
                                            {-7, 5, 50, "last"}}));
}

struct LineCase {
    const char* line;
    int type;
    bool matched;
    Record expected; // userid -7 means "left alone"; a line that gives no record leaves it stale
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.line;
}

class PlayerLineCases : public testing::TestWithParam<LineCase> {};

TEST_P(PlayerLineCases, StoresDefinedValues) {
    const LineCase& c = GetParam();
    PlayerRecord record{-7, -7, -7, -7, "stale"};
    EXPECT_EQ(parse_player_line(c.line, c.type, record), c.matched);
    EXPECT_EQ((Record{record.userid, record.score, record.ping, record.name}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PlayerLineCases,
    testing::Values(
        LineCase{"  +4\t-2 \"x", 3, true, {-7, 4, -2, "x"}}, // blanks, signs, unclosed name
        LineCase{"1 2\"glued\"", 2, true, {-7, 1, 2, "glued"}},
        LineCase{"1 2 \"0123456789012345678901234567890123456789\"",
                 3,
                 true,
                 {-7, 1, 2, "0123456789012345678901234567890"}},
        LineCase{"99999999999 -99999999999 \"big\"", 3, true, {-7, INT_MAX, INT_MIN, "big"}},
        LineCase{"2147483647 -2147483648 \"edge\"", 3, true, {-7, INT_MAX, INT_MIN, "edge"}},
        LineCase{"2147483648 -2147483649 \"past\"", 3, true, {-7, INT_MAX, INT_MIN, "past"}},
        LineCase{"-0 000000000000000000000012 \"zeros\"", 3, true, {-7, 0, 12, "zeros"}},
        LineCase{"1 2 \"\"", 3, false, {-7, -7, -7, "stale"}}, // an empty name would end tables
        LineCase{"1 x \"n\"", 2, false, {-7, -7, -7, "stale"}},
        LineCase{"garbage", 3, false, {-7, -7, -7, "stale"}},
        LineCase{"5 12 30 80 \"player\" \"base\" 4 3", 1, true, {5, 12, 80, "player"}},
        LineCase{"5 12 \"early\"", 1, false, {-7, -7, -7, "stale"}},
        LineCase{"3.9 20 \"float\"", 3, true, {-7, 3, 20, "float"}},
        LineCase{"-3.9 20 \"negative\"", 3, true, {-7, -3, 20, "negative"}},
        LineCase{"1e30 20 \"huge\"", 3, true, {-7, INT_MAX, 20, "huge"}},
        LineCase{"-1e30 1e-30 \"tiny\"", 3, true, {-7, INT_MIN, 0, "tiny"}},
        LineCase{"7 45   no quotes  ", 2, true, {-7, 7, 45, "no quotes"}},
        LineCase{"12 50 2 \"teamed\"", 3, true, {-7, 12, 50, "teamed"}},
        LineCase{"spectator 50 \"text score\"", 3, true, {-7, 0, 50, "text score"}},
        LineCase{"5 12 30.5 80 bare", 1, true, {5, 12, 80, "bare"}},
        LineCase{"7 45", 3, false, {-7, -7, -7, "stale"}}), // no name field at all
    [](const auto& info) { return "Case" + std::to_string(info.index); });

} // namespace
