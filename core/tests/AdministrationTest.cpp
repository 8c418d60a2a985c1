// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's commands as each engine spells them, and what each refuses.
#include "kestrun/core/Administration.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

using kestrun::core::AdminCommand;
using kestrun::core::BanDuration;
using kestrun::core::GameType;
namespace core = kestrun::core;
using std::chrono::seconds;

constexpr GameType QW = GameType::QuakeWorld;
constexpr GameType Q2 = GameType::Quake2;
constexpr GameType Q3 = GameType::Quake3;
constexpr GameType DP = GameType::DarkPlaces;

struct Case {
    const char* what;
    std::function<AdminCommand()> compose;
    const char* command; // empty: refused
    const char* refusal; // the refusal, or a part of it that names what was wrong
};

void check(const Case& c) {
    SCOPED_TRACE(c.what);
    const AdminCommand result = c.compose();
    EXPECT_EQ(result.command, c.command);
    EXPECT_EQ(static_cast<bool>(result), std::string_view(c.command) != "");
    if (std::string_view(c.refusal).empty()) {
        EXPECT_EQ(result.refusal, "");
    } else {
        EXPECT_NE(result.refusal.find(c.refusal), std::string::npos) << result.refusal;
    }
}

TEST(Administration, EachEngineSpellsItsCommands) {
    const BanDuration tenMinutes = seconds(600);
    const Case cases[] = {
        {"q3 status", [] { return core::playerStatusCommand(Q3); }, "status", ""},
        {"dp status", [] { return core::playerStatusCommand(DP); }, "status 1", ""},
        {"qw kick", [] { return core::kickCommand(18, "Bob", "", QW); }, "kick 18", ""},
        {"qw kick reason", [] { return core::kickCommand(18, "Bob", "camping the quad", QW); },
         "kick 18 camping the quad", ""},
        {"q3 kick", [] { return core::kickCommand(3, "Bob", "", Q3); }, "clientkick 3", ""},
        {"q2 kick", [] { return core::kickCommand(0, "Bob", "", Q2); }, "kick 0", ""},
        {"dp kick", [] { return core::kickCommand(2, "Bob", "spam", DP); }, "kick # 2 spam", ""},
        {"q3 ban", [] { return core::banCommand("10.9.8.7", {}, Q3); }, "banaddr 10.9.8.7", ""},
        {"q3 range", [] { return core::banCommand("10.9.0.0/16", {}, Q3); }, "banaddr 10.9.0.0/16",
         ""},
        {"q3 ipv6", [] { return core::banCommand("2001:db8::1/64", {}, Q3); },
         "banaddr 2001:db8::1/64", ""},
        {"qw timed", [&] { return core::banCommand("10.9.8.7", tenMinutes, QW); },
         "addip 10.9.8.7 ban +600", ""},
        {"qw permanent range", [] { return core::banCommand("10.9.8", {}, QW); }, "addip 10.9.8",
         ""},
        {"q2 ban", [] { return core::banCommand("1.2.3.4", {}, Q2); }, "sv addip 1.2.3.4", ""},
        {"dp ban", [&] { return core::banCommand("1.2.3", tenMinutes, DP); },
         "sv_cmd ban 1.2.3 600", ""},
        {"q3 unban number", [] { return core::unbanCommand("2", Q3); }, "bandel 2", ""},
        {"q3 unban address", [] { return core::unbanCommand("10.9.8.7/32", Q3); },
         "bandel 10.9.8.7/32", ""},
        {"qw unban", [] { return core::unbanCommand("10.9.8", QW); }, "removeip 10.9.8", ""},
        {"q2 unban", [] { return core::unbanCommand("1.2.3.4", Q2); }, "sv removeip 1.2.3.4", ""},
        {"dp unban", [] { return core::unbanCommand("0", DP); }, "sv_cmd unban 0", ""},
        {"q3 bans", [] { return core::listBansCommand(Q3); }, "listbans", ""},
        {"qw bans", [] { return core::listBansCommand(QW); }, "listip", ""},
        {"q2 bans", [] { return core::listBansCommand(Q2); }, "sv listip", ""},
        {"dp bans", [] { return core::listBansCommand(DP); }, "sv_cmd bans", ""},
        {"qw save", [] { return core::saveBansCommand(QW); }, "writeip", ""},
        {"q2 save", [] { return core::saveBansCommand(Q2); }, "sv writeip", ""},
        {"say", [] { return core::sayCommand("gg, all! (rematch?) 10:30 'ok'", Q3); },
         "say gg, all! (rematch?) 10:30 'ok'", ""},
        {"qw say dollar", [] { return core::sayCommand("$5 bet", QW); }, "say $5 bet", ""},
        {"q3 maps", [] { return core::listMapsCommand(Q3); }, "dir maps bsp", ""},
        {"q2 maps", [] { return core::listMapsCommand(Q2); }, "listmaps", ""},
        {"dp maps", [] { return core::listMapsCommand(DP); }, "maps", ""},
        {"q3 map", [] { return core::changeMapCommand("oasis", false, Q3); }, "map oasis", ""},
        {"dp keeping", [] { return core::changeMapCommand("dm+1/x-y_z.2", true, DP); },
         "changelevel dm+1/x-y_z.2", ""},
        {"dp reconnecting", [] { return core::changeMapCommand("dm1", false, DP); }, "map dm1", ""},
        {"cmdlist", [] { return core::listCommandsCommand(QW); }, "cmdlist", ""},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(Administration, RefusesWhatTheEngineCannotDoNamingIt) {
    const Case cases[] = {
        {"q3 reason", [] { return core::kickCommand(3, "Bob", "bye", Q3); }, "",
         "Quake 3: Arena servers kick without a reason"},
        {"q2 reason", [] { return core::kickCommand(3, "Bob", "bye", Q2); }, "",
         "Quake 2 servers kick without a reason"},
        {"no id", [] { return core::kickCommand(-1, "Bob", "", QW); }, "", "Bob"},
        {"q3 duration", [] { return core::banCommand("10.9.8.7", seconds(600), Q3); }, "",
         "Quake 3: Arena servers ban until the ban is removed: they take no duration."},
        {"q2 duration", [] { return core::banCommand("10.9.8.7", seconds(600), Q2); }, "",
         "Quake 2 servers ban until the ban is removed"},
        {"dp permanent", [] { return core::banCommand("10.9.8.7", {}, DP); }, "",
         "DarkPlaces servers lift every ban after its time"},
        {"dp unban by address", [] { return core::unbanCommand("10.9.8.7", DP); }, "",
         "DarkPlaces servers remove a ban by its number"},
        {"q3 save", [] { return core::saveBansCommand(Q3); }, "", "Quake 3: Arena servers keep"},
        {"dp save", [] { return core::saveBansCommand(DP); }, "", "DarkPlaces servers keep"},
        {"qw maps", [] { return core::listMapsCommand(QW); }, "",
         "QuakeWorld servers do not let ordinary rcon list their files: type the map's name."},
        {"q3 keeping", [] { return core::changeMapCommand("oasis", true, Q3); }, "",
         "Quake 3: Arena servers reconnect every player"},
        {"q2 keeping", [] { return core::changeMapCommand("q2dm1", true, Q2); }, "",
         "Quake 2 servers reconnect every player"},
        {"unknown", [] { return core::sayCommand("hi", GameType::Unknown); }, "", "not known yet"},
        {"unknown bans", [] { return core::listBansCommand(GameType::Unknown); }, "",
         "not known yet"},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(Administration, RefusesTextThatWouldChangeTheCommand) {
    const Case cases[] = {
        {"line break", [] { return core::sayCommand("hi\nquit", Q3); }, "", "line break"},
        {"return", [] { return core::sayCommand("hi\rquit", QW); }, "", "line break"},
        {"control", [] { return core::sayCommand(std::string_view("a\0b", 3), Q2); }, "",
         "control character"},
        {"escape", [] { return core::sayCommand("a\x1b[2J", DP); }, "", "control character"},
        {"semicolon", [] { return core::sayCommand("hi; rcon_password x", DP); }, "",
         "DarkPlaces servers would read it"},
        {"quote", [] { return core::sayCommand("say \"hi", Q3); }, "", "'\"'"},
        {"dp variable", [] { return core::sayCommand("$rcon_password", DP); }, "", "'$'"},
        {"q2 variable", [] { return core::sayCommand("$rcon_password", Q2); }, "", "'$'"},
        {"empty", [] { return core::sayCommand("", Q3); }, "", "nothing to say"},
        {"blank", [] { return core::sayCommand("   ", Q3); }, "", "nothing to say"},
        {"reason", [] { return core::kickCommand(2, "Bob", "bye;quit", DP); }, "", "';'"},
        {"ban command", [] { return core::banCommand("1.2.3.4;quit", {}, QW); }, "",
         "is no ban target"},
        {"ban name", [] { return core::banCommand("Bob", {}, Q3); }, "", "is no ban target"},
        {"octet", [] { return core::banCommand("1.2.3.256", {}, Q2); }, "", "is no ban target"},
        {"five octets", [] { return core::banCommand("1.2.3.4.5", {}, Q2); }, "",
         "is no ban target"},
        {"trailing dot", [] { return core::banCommand("1.2.", seconds(60), QW); }, "",
         "is no ban target"},
        {"q3 octets", [] { return core::banCommand("10.9.8", {}, Q3); }, "", "is no ban target"},
        {"bits", [] { return core::banCommand("10.9.8.7/33", {}, Q3); }, "", "is no ban target"},
        {"nul", [] { return core::banCommand(std::string_view("10.9.8.7\0\n;quit", 14), {}, Q3); },
         "", "is no ban target"},
        {"nul in range", [] { return core::banCommand(std::string_view("::1\0/8", 6), {}, Q3); },
         "", "is no ban target"},
        {"qw ipv6", [] { return core::banCommand("::1", {}, QW); }, "", "is no ban target"},
        {"unban text", [] { return core::unbanCommand("1 ; quit", Q3); }, "", "names no ban"},
        {"map blank", [] { return core::changeMapCommand("q3dm1 ; quit", false, Q3); }, "",
         "is no map name"},
        {"map quote", [] { return core::changeMapCommand("dm1\"", true, DP); }, "",
         "is no map name"},
        {"map empty", [] { return core::changeMapCommand("", false, QW); }, "", "is no map name"},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(Administration, AbilitiesFollowTheCommands) {
    struct Ability {
        GameType type;
        bool reason, temporary, permanent, memory, byNumber, maps, keepPlayers;
    };
    const Ability cases[] = {
        {QW, true, true, true, true, false, false, false},
        {Q2, false, false, true, true, false, true, false},
        {Q3, false, false, true, false, true, true, false},
        {DP, true, true, false, false, true, true, true},
        {GameType::Unknown, false, false, false, false, false, false, false},
    };
    for (const Ability& c : cases) {
        SCOPED_TRACE(core::displayName(c.type));
        const core::AdminAbilities a = core::adminAbilities(c.type);
        EXPECT_EQ(a.kickWithReason, c.reason);
        EXPECT_EQ(a.temporaryBans, c.temporary);
        EXPECT_EQ(a.permanentBans, c.permanent);
        EXPECT_EQ(a.bansKeptInMemory, c.memory);
        EXPECT_EQ(a.unbanByNumber, c.byNumber);
        EXPECT_EQ(a.listsMaps, c.maps);
        EXPECT_EQ(core::canChangeMapKeepingPlayers(c.type), c.keepPlayers);
        // What an ability says, the builder does.
        EXPECT_EQ(static_cast<bool>(core::kickCommand(1, "a", "why", c.type)), c.reason);
        EXPECT_EQ(static_cast<bool>(core::banCommand("1.2.3.4", seconds(60), c.type)), c.temporary);
        EXPECT_EQ(static_cast<bool>(core::banCommand("1.2.3.4", {}, c.type)), c.permanent);
        // A duration is refused before any address is read, in the builder's own words.
        EXPECT_EQ(core::banDurationRefusal(seconds(60), c.type).empty(), c.temporary);
        EXPECT_EQ(core::banDurationRefusal({}, c.type).empty(), c.permanent);
        for (const BanDuration duration :
             {BanDuration(seconds(60)), BanDuration{}, BanDuration(seconds(0))})
            EXPECT_EQ(core::banDurationRefusal(duration, c.type),
                      core::banCommand("1.2.3.4", duration, c.type).refusal);
        EXPECT_EQ(static_cast<bool>(core::saveBansCommand(c.type)), c.memory);
        EXPECT_EQ(static_cast<bool>(core::listMapsCommand(c.type)), c.maps);
        EXPECT_EQ(static_cast<bool>(core::changeMapCommand("dm1", true, c.type)), c.keepPlayers);
        // The range the operator is shown as an example is one the engine's ban takes.
        const std::string_view range = core::banRangeExample(c.type);
        EXPECT_EQ(range.empty(), !c.permanent && !c.temporary);
        if (!range.empty()) {
            const core::BanDuration duration =
                c.permanent ? core::BanDuration{} : core::BanDuration{seconds(600)};
            EXPECT_TRUE(core::banCommand(range, duration, c.type)) << range;
        }
    }
}

TEST(Administration, BanDurationsReadAndDescribed) {
    struct Duration {
        const char* text;
        std::optional<BanDuration> parsed;
        const char* described; // of the parsed duration
    };
    const Duration cases[] = {
        {"10m", BanDuration{seconds(600)}, "10 minutes"},
        {"1h", BanDuration{seconds(3600)}, "1 hour"},
        {"1d", BanDuration{seconds(86400)}, "1 day"},
        {"2w", BanDuration{seconds(1209600)}, "2 weeks"},
        {"90", BanDuration{seconds(90)}, "90 seconds"},
        {"90s", BanDuration{seconds(90)}, "90 seconds"},
        {" 3H ", BanDuration{seconds(10800)}, "3 hours"},
        {"1s", BanDuration{seconds(1)}, "1 second"},
        {"permanent", BanDuration{}, "permanent"},
        {"", std::nullopt, ""},
        {"0", std::nullopt, ""},
        {"-5m", std::nullopt, ""},
        {"10 m", std::nullopt, ""},
        {"10y", std::nullopt, ""},
        {"m", std::nullopt, ""},
        {"99999999999w", std::nullopt, ""},
        {"forever", std::nullopt, ""},
    };
    for (const Duration& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = core::parseBanDuration(c.text);
        EXPECT_EQ(parsed, c.parsed);
        if (parsed) {
            EXPECT_EQ(core::describeBanDuration(*parsed), c.described);
        }
    }
}

} // namespace
