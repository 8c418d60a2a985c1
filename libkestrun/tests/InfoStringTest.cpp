// SPDX-License-Identifier: GPL-3.0-or-later
// The info-string parser and key lookup, without a socket.
#include "InfoString.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using kestrun::compare_keys;
using kestrun::find_key;
using kestrun::parse_info_string;

struct Pair {
    std::string key;
    std::string value;
    bool operator==(const Pair&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Pair& pair) {
    return out << "{\"" << pair.key << "\", \"" << pair.value << "\"}";
}

std::vector<Pair> table(const ServerKey (&keys)[32]) {
    std::vector<Pair> pairs;
    for (const ServerKey& entry : keys) {
        if (entry.key[0] == '\0')
            break;
        pairs.push_back({entry.key, entry.value});
    }
    return pairs;
}

std::vector<Pair> parse(const std::string& reply, int* count = nullptr) {
    ServerKey keys[32];
    std::memset(keys, 'x', sizeof keys); // stale bytes must never show through
    int pairs = parse_info_string(reply.c_str(), keys);
    if (count)
        *count = pairs;
    EXPECT_EQ(keys[pairs].key[0], '\0');
    EXPECT_EQ(keys[pairs].value[0], '\0');
    return table(keys);
}

const std::string kQ3 = "\xff\xff\xff\xffstatusResponse\n";

struct InfoCase {
    const char* name;
    std::string reply;
    std::vector<Pair> expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const InfoCase& c, std::ostream* out) {
    *out << c.name;
}

class InfoStringCases : public testing::TestWithParam<InfoCase> {};

TEST_P(InfoStringCases, ParsesAsTheGamesSendIt) {
    EXPECT_EQ(parse(GetParam().reply), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, InfoStringCases,
    testing::Values(
        InfoCase{
            "QuakeWorldSortsMapBeforeMaxclients",
            "\xff\xff\xff\xffn\\maxclients\\8\\map\\e1m1\n5 12 30 80 \"player\" \"base\" 4 3\n",
            {{"map", "e1m1"}, {"maxclients", "8"}}},
        InfoCase{
            "Quake3InfoOnSecondLine",
            "\xff\xff\xff\xffstatusResponse\n\\sv_hostname\\Arena\\g_gametype\\0\n7 45 \"x\"\n",
            {{"g_gametype", "0"}, {"sv_hostname", "Arena"}}},
        InfoCase{"UnderscoreBeforeLettersOfEitherCase",
                 kQ3 + "\\b\\1\\_admin\\2\\A\\3",
                 {{"_admin", "2"}, {"A", "3"}, {"b", "1"}}},
        InfoCase{
            "PrefixSortsFirst", kQ3 + "\\mapname\\x\\map\\y", {{"map", "y"}, {"mapname", "x"}}},
        InfoCase{"TrailingKeyWithoutValue", kQ3 + "\\a\\1\\last", {{"a", "1"}, {"last", ""}}},
        InfoCase{"EmptyValueIsAValue", kQ3 + "\\a\\\\b\\2", {{"a", ""}, {"b", "2"}}},
        InfoCase{"PairsEndWithTheInfoLine",
                 "\xff\xff\xff\xffprint\n\\k\\v\n0 0 \"a\\b\\c\"\n1 1 \"d\"\n",
                 {{"k", "v"}}},
        InfoCase{"TrailingBackslashStartsNoPair", kQ3 + "\\a\\1\\\n0 0 \"x\"\n", {{"a", "1"}}},
        InfoCase{"KeyInAPlayersNameIsNoSecondKey",
                 kQ3 + "\\mapname\\q3dm17\n0 0 \"\\mapname\\evil\"\n",
                 {{"mapname", "q3dm17"}}},
        InfoCase{"QuakeWorldInfoEndsWithTheFirstLine",
                 "\xff\xff\xff\xffn\\map\\e1m1\\\n1 2 3 4 \"a\\b\" \"base\" 0 0\n",
                 {{"map", "e1m1"}}},
        InfoCase{"EmptyKeyIsLeftOut", kQ3 + "\\\\orphan\\k\\w", {{"k", "w"}}},
        InfoCase{"NoBackslashGivesEmptyTable", "\xff\xff\xff\xffprint\nno info\n", {}},
        InfoCase{"OverlongFieldsAreCut",
                 kQ3 + "\\" + std::string(40, 'k') + "\\" + std::string(80, 'v'),
                 {{std::string(31, 'k'), std::string(63, 'v')}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InfoString, KeepsTheFirst31PairsOfTheReplySorted) {
    std::string reply = "\xff\xff\xff\xffstatusResponse\n";
    for (int i = 39; i >= 0; --i)
        reply += "\\k" + std::to_string(100 + i) + "\\" + std::to_string(i);
    int count = 0;
    auto pairs = parse(reply + "\n", &count);
    ASSERT_EQ(count, 31);
    ASSERT_EQ(pairs.size(), 31u);
    // The reply lists k139 down to k100; the first 31 are k139..k109.
    EXPECT_EQ(pairs.front(), (Pair{"k109", "9"}));
    EXPECT_EQ(pairs.back(), (Pair{"k139", "39"}));
}

TEST(InfoString, LooksAtTheFirst3071CharactersOnly) {
    // The copy ends right before the backslash of "late".
    std::string reply = kQ3 + "\\a\\" + std::string(3071 - kQ3.size() - 3, 'v') + "\\late\\1";
    auto pairs = parse(reply);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].key, "a");
}

TEST(InfoString, CompareKeysFoldsOnlyAsciiLettersAndComparesUnsigned) {
    EXPECT_EQ(compare_keys("MapName", "mapname"), 0);
    EXPECT_LT(compare_keys("_x", "A"), 0);
    EXPECT_LT(compare_keys("z", "\xe9"), 0);    // high bytes sort after ASCII
    EXPECT_NE(compare_keys("\xc9", "\xe9"), 0); // no folding beyond A-Z
    EXPECT_LT(compare_keys("map", "mapname"), 0);
}

TEST(InfoString, FindKeyIgnoresCaseAndStopsAtTheEndEntry) {
    ServerKey keys[32];
    parse_info_string((kQ3 + "\\hostname\\Box\\maxclients\\8").c_str(), keys);
    ASSERT_NE(find_key(keys, "HOSTNAME"), nullptr);
    EXPECT_STREQ(find_key(keys, "HOSTNAME"), "Box");
    EXPECT_EQ(find_key(keys, "map"), nullptr);
    EXPECT_EQ(find_key(keys, ""), nullptr);
}

} // namespace
