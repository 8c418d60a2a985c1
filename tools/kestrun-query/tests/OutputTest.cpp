// SPDX-License-Identifier: GPL-3.0-or-later
#include "Output.h"

#include <gtest/gtest.h>

#include <string>

#include "Terminal.h"
#include "support/JsonReader.h"

namespace kestrun::query {
namespace {

// Compares the text and JSON renderings of server status and rcon replies with exact strings, so
// column widths, blanks and field order are part of what is tested. The status tests start from
// the QuakeWorld snapshot built here or fill their own, then change its type or lists and render
// again. The snapshot holds awkward data on purpose: an escape character in a value, an empty
// value, Latin-1 letters and a DEL byte in a name. Text output passes through terminalSafe, while
// JSON escapes control characters and keeps their values.
StatusSnapshot quakeWorldStatus() {
    StatusSnapshot status;
    status.type = GameType::QuakeWorld;
    status.address = "127.0.0.1";
    status.port = 27500;
    status.keys = {{"hostname", "My \x1b[31mserver"}, {"maxclients", "8"}, {"*version", ""}};
    status.players = {{"Ranger", 12, 50, 3}, {"\xe9l\xe8ve\x7f", -1, 999, 104}};
    return status;
}

TEST(Output, TerminalSafeReplacesControlCharacters) {
    // One '?' stands for one replaced byte, so ten bytes go in and ten come out. By default
    // newline and tab are replaced too, while 0xE9, a Latin-1 letter, passes unchanged.
    EXPECT_EQ(terminalSafe(std::string("a\x1b[2J\x7f\n\t\x01\xe9", 10)), "a?[2J????\xe9");
    // With true as the second argument, newline and tab survive, but carriage return and NUL do
    // not. The explicit length of 7 is needed because the literal contains a NUL, at which the
    // string would otherwise end.
    EXPECT_EQ(terminalSafe(std::string("a\x1b\n\t\r\0b", 7), true), "a?\n\t??b");
    // C1 controls, as Latin-1 bytes and as UTF-8 (CSI is 0x9B, or C2 9B).
    EXPECT_EQ(terminalSafe("\x9b"
                           "2J\xc2\x9b"
                           "2J\xc2\xa0\xa0\xc2"),
              "?2J??2J\xc2\xa0\xa0\xc2");
}

TEST(Output, StatusTextForQuakeWorld) {
    // The value column starts two blanks after the longest key, here "maxclients", and a key with
    // an empty value ends its line without trailing blanks. Numbers are aligned to the right under
    // their headings.
    EXPECT_EQ(renderStatusText(quakeWorldStatus()), "QuakeWorld server at 127.0.0.1:27500\n"
                                                    "\n"
                                                    "Keys:\n"
                                                    "  hostname    My 9[31mserver\n"
                                                    "  maxclients  8\n"
                                                    "  *version\n"
                                                    "\n"
                                                    "Players: 2\n"
                                                    "  userid  score  ping  name\n"
                                                    "       3     12    50  Ranger\n"
                                                    "     104     -1   999  ilhve?\n");
}

TEST(Output, StatusTextForQuake3HasNoUserid) {
    // Only the type and the keys change, so the players still carry userids 3 and 104. The column
    // is missing because of the type, not because the data lacks it. The port stays 27500, as the
    // renderer prints what the snapshot holds.
    StatusSnapshot status = quakeWorldStatus();
    status.type = GameType::Quake3;
    status.keys.clear();
    const std::string text = renderStatusText(status);
    EXPECT_EQ(text, "Quake 3: Arena server at 127.0.0.1:27500\n"
                    "\n"
                    "Keys: none\n"
                    "\n"
                    "Players: 2\n"
                    "  score  ping  name\n"
                    "     12    50  Ranger\n"
                    "     -1   999  \xe9l\xe8ve?\n");
    status.players.clear();
    EXPECT_NE(renderStatusText(status).find("Players: none\n"), std::string::npos);
}

TEST(Output, StatusJsonWithUseridForQuakeWorldOnly) {
    StatusSnapshot status = quakeWorldStatus();
    EXPECT_EQ(renderStatusJson(status),
              "{\"type\": \"qw\", \"address\": \"127.0.0.1\", \"port\": 27500, \"keys\": ["
              "{\"key\": \"hostname\", \"value\": \"My \\u001b[31mserver\"}, "
              "{\"key\": \"maxclients\", \"value\": \"8\"}, "
              "{\"key\": \"*version\", \"value\": \"\"}], \"players\": ["
              "{\"name\": \"Ranger\", \"score\": 12, \"ping\": 50, \"userid\": 3}, "
              "{\"name\": \"\xc3\xa9l\xc3\xa8ve\\u007f\", \"score\": -1, \"ping\": 999, "
              "\"userid\": 104}]}\n");
    status.type = GameType::Quake2;
    status.keys.clear();
    status.players.resize(1);
    EXPECT_EQ(renderStatusJson(status),
              "{\"type\": \"q2\", \"address\": \"127.0.0.1\", \"port\": 27500, \"keys\": [], "
              "\"players\": [{\"name\": \"Ranger\", \"score\": 12, \"ping\": 50}]}\n");
    status.players.clear();
    const std::string empty = renderStatusJson(status);
    // With no keys and no players, both arrays are empty. Parsing the result catches a stray comma
    // or bracket without spelling out the text again.
    EXPECT_TRUE(test::parseJson(empty).has_value()) << empty;
}

// Only DarkPlaces' team games give a team; a player without one shows none.
TEST(Output, TeamsShowWhereTheLinesHaveThem) {
    StatusSnapshot status;
    status.type = GameType::DarkPlaces;
    status.address = "::1";
    status.port = 26000;
    // The last two numbers are userid and team, and a team of -1 means none. Idle then gets a
    // blank team cell in the text, which keeps the names aligned, and no "team" member in the
    // JSON. The IPv6 address has brackets in the text, where a port follows, and none in the JSON.
    status.players = {{"Red", 12, 40, 0, 1}, {"Blue", -666, 5, 0, 2}, {"Idle", 0, 9, 0, -1}};
    EXPECT_EQ(renderStatusText(status), "DarkPlaces server at [::1]:26000\n"
                                        "\n"
                                        "Keys: none\n"
                                        "\n"
                                        "Players: 3\n"
                                        "  score  ping  team  name\n"
                                        "     12    40     1  Red\n"
                                        "   -666     5     2  Blue\n"
                                        "      0     9        Idle\n");
    EXPECT_EQ(renderStatusJson(status),
              "{\"type\": \"dp\", \"address\": \"::1\", \"port\": 26000, \"keys\": [], "
              "\"players\": [{\"name\": \"Red\", \"score\": 12, \"ping\": 40, \"team\": 1}, "
              "{\"name\": \"Blue\", \"score\": -666, \"ping\": 5, \"team\": 2}, "
              "{\"name\": \"Idle\", \"score\": 0, \"ping\": 9}]}\n");
}

TEST(Output, RconTextAddsTheMissingNewline) {
    const auto q2 = GameType::Quake2;
    // A newline is added only to a reply that has text and does not already end in one, so an
    // empty reply prints nothing. Tabs and newlines are kept, and a carriage return becomes '?'.
    // For a reply marked as cut, the missing newline comes first and puts the notice on its own
    // line.
    EXPECT_EQ(renderRconText({"hello\nworld"}, q2), "hello\nworld\n");
    EXPECT_EQ(renderRconText({"hello\n"}, q2), "hello\n");
    EXPECT_EQ(renderRconText({""}, q2), "");
    EXPECT_EQ(renderRconText({"a\tb\x1b[0m\r\n"}, q2), "a\tb?[0m?\n");
    EXPECT_EQ(renderRconText({"part", true}, q2),
              "part\n[kestrun-query: the reply was longer than 262144 bytes and is cut there]\n");
}

// Text output draws the codes away as the game does; --raw keeps the bytes as sent.
TEST(Output, TextAsTheGameDrawsItUnlessRaw) {
    const struct {
        GameType type;
        bool raw;
        std::string sent;
        std::string shown;
    } cases[] = {
        {GameType::Quake3, false, "^1Kestrun ^7demo ^4Arena", "Kestrun demo Arena"},
        {GameType::Quake3, true, "^1Kestrun ^7demo", "^1Kestrun ^7demo"},
        {GameType::DarkPlaces, false, "^x0F0Green^^Box^9", "Green^Box"},
        {GameType::DarkPlaces, true, "^x0F0Green", "^x0F0Green"},
        {GameType::QuakeWorld, false, "\xcb\xe5\xf3 \x10qw\x11", "Kes [qw]"},
        {GameType::QuakeWorld, true, "\xcb\xe5\xf3", "\xcb\xe5\xf3"},
        {GameType::Quake2, false, "^1plain", "^1plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        StatusSnapshot status;
        status.type = c.type;
        status.keys = {{"hostname", c.sent}};
        status.players = {{c.sent, 1, 2, 3}};
        const std::string text = renderStatusText(status, c.raw);
        EXPECT_NE(text.find("  hostname  " + terminalSafe(c.shown) + "\n"), std::string::npos)
            << text;
        // The players come last and the name is their last column, so the whole text has to end
        // with the shown name. The same string was sent as a key's value, which the check before
        // this one covers.
        EXPECT_TRUE(text.ends_with("  " + terminalSafe(c.shown) + "\n")) << text;
        EXPECT_EQ(renderRconText({c.sent + "\nline two\n"}, c.type, c.raw),
                  terminalSafe(c.shown) + "\nline two\n");
    }
}

TEST(Output, RconJson) {
    // The members after the text are cut and refused, both false when left out. The reply's own
    // newline is escaped inside the string, and none is added to a reply without one, so "x" stays
    // "x".
    EXPECT_EQ(renderRconJson({"Bad rconpassword.\n", false, true}),
              "{\"reply\": \"Bad rconpassword.\\n\", \"cut\": false, \"refused\": true}\n");
    EXPECT_EQ(renderRconJson({""}), "{\"reply\": \"\", \"cut\": false, \"refused\": false}\n");
    EXPECT_EQ(renderRconJson({"x", true}),
              "{\"reply\": \"x\", \"cut\": true, \"refused\": false}\n");
}

} // namespace
} // namespace kestrun::query
