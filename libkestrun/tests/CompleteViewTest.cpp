// SPDX-License-Identifier: GPL-3.0-or-later
// The complete view of the last status reply: every pair and every player line, whole.
#include "kestrun/CQServer.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ExchangeFixture.h"

namespace {

using namespace kestrun_test;

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Seen {
    std::string name;
    int userid, score, ping, team;
    std::string line;
    bool operator==(const Seen&) const = default;
};

class CompleteView : public Exchange {
protected:
    Pairs pairs() {
        Pairs seen;
        int cursor = 0;
        StatusPair pair;
        while (handle.next_status_pair(cursor, pair) == 0)
            seen.emplace_back(std::string(pair.key, pair.key_length),
                              std::string(pair.value, pair.value_length));
        EXPECT_EQ(handle.next_status_pair(cursor, pair), -1); // and stays at the end
        return seen;
    }

    std::vector<Seen> players() {
        std::vector<Seen> seen;
        int cursor = 0;
        StatusPlayer p;
        while (handle.next_status_player(cursor, p) == 0)
            seen.push_back({std::string(p.name, p.name_length), p.userid, p.score, p.ping, p.team,
                            std::string(p.line, p.line_length)});
        EXPECT_EQ(handle.next_status_player(cursor, p), -1);
        return seen;
    }
};

// OpenArena sends 43 keys, one a version of 66 characters; a big server has more than 64 players,
// some with names longer than 31 characters. The tables cut all that; the view keeps it.
TEST_F(CompleteView, HoldsEveryPairAndPlayerWhole) {
    for (ts::Game game : {ts::Game::Quake3, ts::Game::QuakeWorld}) {
        SCOPED_TRACE(static_cast<int>(game));
        ts::Config config = config_for(game);
        config.keys.clear();
        for (int i = 0; i < 42; ++i)
            config.keys.emplace_back("key_number_" + std::to_string(i), std::to_string(i));
        config.keys.emplace_back("version", std::string(66, 'v'));
        config.players = ts::generatePlayers(70);
        config.players[40].name = "a name of forty characters, not cut here";
        start(config);
        ASSERT_NE(handle.get_status(), nullptr);

        EXPECT_EQ(pairs(), Pairs(config.keys.begin(), config.keys.end()));
        std::vector<Seen> expected;
        for (const ts::Player& p : config.players) {
            std::string line = game == ts::Game::QuakeWorld
                                   ? std::to_string(p.userid) + " " + std::to_string(p.score) +
                                         " " + std::to_string(p.minutes) + " " +
                                         std::to_string(p.ping) + " \"" + p.name + "\" \"" +
                                         p.skin + "\" " + std::to_string(p.top) + " " +
                                         std::to_string(p.bottom)
                                   : std::to_string(p.score) + " " + std::to_string(p.ping) +
                                         " \"" + p.name + "\"";
            expected.push_back(
                {p.name, game == ts::Game::QuakeWorld ? p.userid : 0, p.score, p.ping, -1, line});
        }
        EXPECT_EQ(players(), expected);
    }
}

// A Quake 2 player may have an empty name: the table cannot carry it, the view does.
TEST_F(CompleteView, KeepsWhatTheTablesLeaveOut) {
    start(ts::Game::Quake2);
    server->scriptReplies({{kPrint + "\\k\\\\\\v\n3 10 \"\"\n2.5 20 1 \"teamed\"\nnoise\n"}});
    ASSERT_EQ(handle.get_players(), 0);
    EXPECT_STREQ(handle.players[0].name, "teamed");
    EXPECT_EQ(handle.players[1].name[0], '\0');
    EXPECT_EQ(pairs(), (Pairs{{"k", ""}, {"", "v"}}));
    EXPECT_EQ(players(), (std::vector<Seen>{{"", 0, 3, 10, -1, "3 10 \"\""},
                                            {"teamed", 0, 2, 20, 1, "2.5 20 1 \"teamed\""}}));
}

TEST_F(CompleteView, IsEmptyWhenTheLastExchangeBroughtNoStatusReply) {
    start(ts::Game::Quake3);
    ASSERT_NE(handle.status(), nullptr);
    EXPECT_FALSE(pairs().empty());
    ASSERT_NE(handle.rcon("status"), nullptr);
    EXPECT_TRUE(pairs().empty());
    EXPECT_TRUE(players().empty());
    ts::Faults faults;
    faults.silent = true;
    server->setFaults(faults);
    EXPECT_EQ(handle.get_status(), nullptr);
    EXPECT_TRUE(pairs().empty());
}

} // namespace
