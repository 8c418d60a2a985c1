// SPDX-License-Identifier: GPL-3.0-or-later
// Status replies as odd or hostile servers send them, read alike by a handle and by a sweep: a
// zero byte costs only the name or value it is in, a second copy of the reply adds nobody, and
// CRLF line ends read as LF.
#include "kestrun/CQServer.h"
#include "kestrun/StatusSweep.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ExchangeFixture.h"

namespace {

using namespace kestrun_test;
using namespace std::string_literals;

const std::string kQ3Head = "\xff\xff\xff\xffstatusResponse\n";

struct OddStatusCase {
    const char* name;
    int type;
    std::vector<std::string> datagrams; // the answer to one status request
    std::string hostname;               // the value of "hostname", whole
    std::vector<std::string> players;   // the names, whole, in reply order
};

void PrintTo(const OddStatusCase& c, std::ostream* out) {
    *out << c.name;
}

// What a table keeps of a field: up to its first zero byte, cut to fit.
std::string in_table(const std::string& whole, std::size_t size) {
    return whole.substr(0, std::min(whole.find('\0'), size - 1));
}

struct Read {
    std::string hostname = "(none)";
    std::vector<std::string> players;
};

template <typename NextPair, typename NextPlayer>
Read read_view(NextPair next_pair, NextPlayer next_player) {
    Read read;
    int cursor = 0;
    StatusPair pair;
    while (next_pair(cursor, pair) == 0) {
        if (std::string(pair.key, pair.key_length) == "hostname")
            read.hostname.assign(pair.value, pair.value_length);
    }
    cursor = 0;
    StatusPlayer player;
    while (next_player(cursor, player) == 0)
        read.players.emplace_back(player.name, player.name_length);
    return read;
}

class OddStatus : public Exchange, public testing::WithParamInterface<OddStatusCase> {
protected:
    void SetUp() override { start(ts::Game::Quake3); }
    void script() {
        std::vector<ts::Datagram> datagrams;
        for (const std::string& bytes : GetParam().datagrams)
            datagrams.push_back({bytes});
        server->scriptReplies(datagrams);
    }
};

TEST_P(OddStatus, IsReadWholeByTheHandle) {
    const OddStatusCase& c = GetParam();
    handle.set_type(c.type);
    script();
    ASSERT_NE(handle.get_status(), nullptr);
    const Read view = read_view(
        [&](int& cursor, StatusPair& pair) { return handle.next_status_pair(cursor, pair); },
        [&](int& cursor, StatusPlayer& player) {
            return handle.next_status_player(cursor, player);
        });
    EXPECT_EQ(view.hostname, c.hostname);
    EXPECT_EQ(view.players, c.players);
    // The tables: each field up to its zero byte, every other one whole.
    EXPECT_STREQ(handle.get_key("hostname"),
                 in_table(c.hostname, sizeof(ServerKey::value)).c_str());
    std::size_t count = 0;
    while (count < kPlayerTableSize && handle.players[count].name[0] != '\0')
        ++count;
    ASSERT_EQ(count, c.players.size());
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ(handle.players[i].name, in_table(c.players[i], sizeof(PlayerRecord::name))) << i;
}

TEST_P(OddStatus, IsReadAlikeByASweep) {
    const OddStatusCase& c = GetParam();
    script();
    kestrun::StatusSweep sweep;
    sweep.set_timeout_ms(1000);
    sweep.add("127.0.0.1", server->port(), c.type);
    ASSERT_EQ(sweep.run(), 1);
    const Read view = read_view(
        [&](int& cursor, StatusPair& pair) { return sweep.next_status_pair(0, cursor, pair); },
        [&](int& cursor, StatusPlayer& player) {
            return sweep.next_status_player(0, cursor, player);
        });
    EXPECT_EQ(view.hostname, c.hostname);
    EXPECT_EQ(view.players, c.players);
}

const std::string kQwTwo =
    kQwHead + "\\hostname\\Box\n1 2 3 4 \"Al\" \"base\" 0 0\n5 6 7 8 \"Bob\" \"base\" 0 0\n" + '\0';

INSTANTIATE_TEST_SUITE_P(
    Replies, OddStatus,
    testing::Values(
        OddStatusCase{"Quake3ZeroByteInAName",
                      3,
                      {kQ3Head + "\\hostname\\Box\n1 2 \"Al\0ice\"\n3 4 \"Bob\"\n"s},
                      "Box",
                      {"Al\0ice"s, "Bob"}},
        OddStatusCase{"Quake2ZeroByteInAName",
                      2,
                      {kPrint + "\\hostname\\Box\n1 2 \"Al\0ice\"\n3 4 \"Bob\"\n"s},
                      "Box",
                      {"Al\0ice"s, "Bob"}},
        OddStatusCase{
            "QuakeWorldZeroByteInAName",
            1,
            {kQwHead +
             "\\hostname\\Box\n1 2 3 4 \"Al\0ice\" \"base\" 0 0\n5 6 7 8 \"Bob\" \"base\" 0 0\n\0"s},
            "Box",
            {"Al\0ice"s, "Bob"}},
        OddStatusCase{"ZeroByteInAValue",
                      3,
                      {kQ3Head + "\\hostname\\B\0ox\\mapname\\q3dm17\n1 2 \"Al\"\n"s},
                      "B\0ox"s,
                      {"Al"}},
        OddStatusCase{"QuakeWorldZeroByteInAValue",
                      1,
                      {kQwHead + "\\hostname\\B\0ox\n1 2 3 4 \"Al\" \"base\" 0 0\n\0"s},
                      "B\0ox"s,
                      {"Al"}},
        OddStatusCase{"Quake3ReplyTwice",
                      3,
                      {kQ3Head + "\\hostname\\Box\n1 2 \"Al\"\n3 4 \"Bob\"\n",
                       kQ3Head + "\\hostname\\Box\n1 2 \"Al\"\n3 4 \"Bob\"\n"},
                      "Box",
                      {"Al", "Bob"}},
        OddStatusCase{
            "Quake2ReplyTwice",
            2,
            {kPrint + "\\hostname\\Box\n1 2 \"Al\"\n", kPrint + "\\hostname\\Box\n1 2 \"Al\"\n"},
            "Box",
            {"Al"}},
        OddStatusCase{"QuakeWorldReplyTwice", 1, {kQwTwo, kQwTwo}, "Box", {"Al", "Bob"}},
        OddStatusCase{"Quake3StreamOfCopies",
                      3,
                      std::vector<std::string>(40, kQ3Head + "\\hostname\\Box\n1 2 \"Al\"\n"),
                      "Box",
                      {"Al"}},
        OddStatusCase{
            "Quake3CrLf",
            3,
            {"\xff\xff\xff\xffstatusResponse\r\n\\hostname\\Box\r\n1 2 \"Al\"\r\n3 4 \"Bob\"\r\n"},
            "Box",
            {"Al", "Bob"}},
        OddStatusCase{"Quake2CrLf",
                      2,
                      {"\xff\xff\xff\xffprint\r\n\\hostname\\Box\r\n1 2 \"Al\"\r\n3 4 \"Bob\"\r\n"},
                      "Box",
                      {"Al", "Bob"}},
        OddStatusCase{"QuakeWorldCrLf",
                      1,
                      {kQwHead + "\\hostname\\Box\r\n1 2 3 4 \"Al\" \"base\" 0 0\r\n"},
                      "Box",
                      {"Al"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
