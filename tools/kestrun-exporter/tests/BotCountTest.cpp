// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "BotCount.h"

namespace kestrun::exporter {
namespace {

// Only what the reply tells: DarkPlaces' bots, else ioquake3's humans; nothing for nonsense.
TEST(BotCount, OnlyWhatTheReplyTells) {
    struct Case {
        std::optional<std::string_view> bots;
        std::optional<std::string_view> humans;
        int players;
        std::optional<int> count;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, 5, std::nullopt},
        {"2", std::nullopt, 5, 2},
        {std::nullopt, "3", 5, 2},
        {"1", "3", 5, 1}, // bots said outright wins
        {std::nullopt, "0", 4, 4},
        {"6", std::nullopt, 5, std::nullopt}, // more bots than players
        {std::nullopt, "7", 5, std::nullopt},
        {"-1", std::nullopt, 5, std::nullopt},
        {"2x", std::nullopt, 5, std::nullopt},
        {"", "", 5, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(botCount(c.bots, c.humans, c.players), c.count)
            << c.bots.value_or("-") << " " << c.humans.value_or("-") << " " << c.players;
}

} // namespace
} // namespace kestrun::exporter
