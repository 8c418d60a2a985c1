// SPDX-License-Identifier: GPL-3.0-or-later
// The exporter's text from fixed results: which series each kind of server has, and its labels.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Metrics.h"

namespace kestrun::exporter {
namespace {

using core::GameType;

ServerState configured(std::string address, std::uint16_t port, GameType type,
                       std::string name = {}, std::string group = {}) {
    ServerState state;
    state.configured = {{std::move(address), port, type}, {std::move(name), std::move(group)}};
    return state;
}

ServerState answered(ServerState state, core::ServerSummary summary, unsigned pingMs,
                     std::optional<int> bots) {
    state.asked = true;
    state.up = true;
    state.summary = std::move(summary);
    state.pingMs = pingMs;
    state.summary.bots = bots;
    state.lastAnswerAt = 1799000000.5;
    return state;
}

// The sample lines, without HELP and TYPE.
std::vector<std::string> samples(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        if (!line.starts_with('#'))
            lines.push_back(line);
    return lines;
}

TEST(Metrics, EachKindOfServerHasItsSeries) {
    struct Case {
        const char* why;
        ServerState state;
        std::vector<std::string> lines;
    };
    ServerState silentAfterAnswer =
        answered(configured("10.0.0.2", 26000, GameType::DarkPlaces), {}, 5, std::nullopt);
    silentAfterAnswer.up = false;
    ServerState silentUnknown = configured("h.example", 27960, GameType::Unknown);
    silentUnknown.asked = true;
    const std::vector<Case> cases = {
        {"not asked yet", configured("10.0.0.1", 27960, GameType::Quake3), {}},
        {"answered, named and grouped, bots told",
         answered(configured("10.0.0.1", 27960, GameType::Quake3, "CTF", "EU"),
                  {GameType::Quake3, "^1Red ^7Arena", "q3dm17", 5, 12}, 37, 2),
         {R"(kestrun_up{server="10.0.0.1:27960",game="q3",name="CTF",group="EU"} 1)",
          R"(kestrun_last_answer_timestamp_seconds{server="10.0.0.1:27960",game="q3",name="CTF",group="EU"} 1799000000.500)",
          R"(kestrun_players{server="10.0.0.1:27960",game="q3",name="CTF",group="EU"} 5)",
          R"(kestrun_max_players{server="10.0.0.1:27960",game="q3",name="CTF",group="EU"} 12)",
          R"(kestrun_bots{server="10.0.0.1:27960",game="q3",name="CTF",group="EU"} 2)",
          R"(kestrun_humans{server="10.0.0.1:27960",game="q3",name="CTF",group="EU"} 3)",
          R"(kestrun_ping_seconds{server="10.0.0.1:27960",game="q3",name="CTF",group="EU"} 0.037)",
          R"(kestrun_server_info{server="10.0.0.1:27960",game="q3",name="CTF",group="EU",hostname="Red Arena",map="q3dm17"} 1)"}},
        {"answered as auto: the game of the reply, no limit, no bots",
         answered(configured("::1", 27500, GameType::Unknown),
                  {GameType::QuakeWorld, "QW", "e1m1", 0, -1}, 1000, std::nullopt),
         {R"(kestrun_up{server="[::1]:27500",game="qw"} 1)",
          R"(kestrun_last_answer_timestamp_seconds{server="[::1]:27500",game="qw"} 1799000000.500)",
          R"(kestrun_players{server="[::1]:27500",game="qw"} 0)",
          R"(kestrun_ping_seconds{server="[::1]:27500",game="qw"} 1.000)",
          R"(kestrun_server_info{server="[::1]:27500",game="qw",hostname="QW",map="e1m1"} 1)"}},
        {"silent now, answered before: its last answer stays",
         silentAfterAnswer,
         {R"(kestrun_up{server="10.0.0.2:26000",game="dp"} 0)",
          R"(kestrun_last_answer_timestamp_seconds{server="10.0.0.2:26000",game="dp"} 1799000000.500)"}},
        {"silent, its game never learnt",
         silentUnknown,
         {R"(kestrun_up{server="h.example:27960",game="auto"} 0)"}},
        {"hostile names: quotes, backslashes, line feeds, bytes that are no UTF-8",
         answered(configured("10.0.0.3", 27960, GameType::Quake3, "a\"b\\c\nd", "\xE9t\xC3"),
                  {GameType::Quake3, "x\"}\\\n\xFF", "m\"ap", 1, 2}, 1, std::nullopt),
         {R"(kestrun_up{server="10.0.0.3:27960",game="q3",name="a\"b\\c\nd",group="étÃ"} 1)",
          R"(kestrun_last_answer_timestamp_seconds{server="10.0.0.3:27960",game="q3",name="a\"b\\c\nd",group="étÃ"} 1799000000.500)",
          R"(kestrun_players{server="10.0.0.3:27960",game="q3",name="a\"b\\c\nd",group="étÃ"} 1)",
          R"(kestrun_max_players{server="10.0.0.3:27960",game="q3",name="a\"b\\c\nd",group="étÃ"} 2)",
          R"(kestrun_ping_seconds{server="10.0.0.3:27960",game="q3",name="a\"b\\c\nd",group="étÃ"} 0.001)",
          R"(kestrun_server_info{server="10.0.0.3:27960",game="q3",name="a\"b\\c\nd",group="étÃ",hostname="x\"}\\\nÿ",map="m\"ap"} 1)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(samples(renderServers(std::vector{c.state})), c.lines) << c.why;
}

// Each family's HELP and TYPE once, before its series, whatever the number of servers.
TEST(Metrics, EachFamilyIsIntroducedOnce) {
    const std::vector<ServerState> servers = {
        answered(configured("10.0.0.1", 27960, GameType::Quake3),
                 {GameType::Quake3, "a", "m", 1, 4}, 3, 1),
        answered(configured("10.0.0.2", 27960, GameType::Quake3),
                 {GameType::Quake3, "b", "m", 2, 4}, 3, 0),
    };
    const std::string text = renderServers(servers) + renderExporter({7, 9, 0.25}, true, 2);
    std::vector<std::string> families;
    std::string last;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (line.starts_with("# TYPE ")) {
            families.push_back(line.substr(7, line.find(' ', 7) - 7));
            continue;
        }
        if (line.starts_with('#'))
            continue;
        const std::string family = line.substr(0, line.find_first_of("{ "));
        ASSERT_FALSE(families.empty()) << line;
        EXPECT_EQ(family, families.back()) << "a series away from its family's head: " << line;
    }
    EXPECT_EQ(families,
              (std::vector<std::string>{
                  "kestrun_up", "kestrun_last_answer_timestamp_seconds", "kestrun_players",
                  "kestrun_max_players", "kestrun_bots", "kestrun_humans", "kestrun_ping_seconds",
                  "kestrun_server_info", "kestrun_exporter_rounds_total",
                  "kestrun_exporter_requests_total", "kestrun_exporter_round_duration_seconds",
                  "kestrun_exporter_config_last_reload_successful", "kestrun_exporter_servers"}));
    EXPECT_NE(text.find("\nkestrun_exporter_rounds_total 7\n"), std::string::npos);
    EXPECT_NE(text.find("\nkestrun_exporter_requests_total 9\n"), std::string::npos);
    EXPECT_NE(text.find("\nkestrun_exporter_round_duration_seconds 0.250\n"), std::string::npos);
    EXPECT_NE(text.find("\nkestrun_exporter_config_last_reload_successful 1\n"), std::string::npos);
}

} // namespace
} // namespace kestrun::exporter
