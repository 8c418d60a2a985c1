// SPDX-License-Identifier: GPL-3.0-or-later
// mvdsv's crypted rcon requests, without a socket.
#include "CryptedRcon.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct DigestCase {
    const char* what;
    const char* password;
    std::int64_t time;
    const char* command;
    const char* digest;
};

// The first three digests are ones the real mvdsv 0.35 (Debian) accepted at sv_crypt_rcon 1 with
// rcon_password SECRET, sent through this library by kestrun-query; the others are the same
// commands written another way, which mvdsv splits into the same words.
const DigestCase kDigests[] = {
    {"one word", "SECRET", 0x6B3BE4B1, "k_test", "08149F83DBF60938AD76EE843A8499A22E657861"},
    {"quotes kept inside a word", "SECRET", 0x6B3BE4B2, "echo \"a  b\" c",
     "2BCC53DA34B8F37B8A2878270A9EFD767867D6AE"},
    {"a comment ends the words", "SECRET", 0x6B3BE4B0,
     "set  k_test   \"two  words\"  // comment here", "0F8D3BFAF97DFEB2722EEFFEC4889C6B5C14BBBC"},
    {"blanks around the words", "SECRET", 0x6B3BE4B1, "  k_test\t\r ",
     "08149F83DBF60938AD76EE843A8499A22E657861"},
    {"a second line", "SECRET", 0x6B3BE4B1, "k_test\nquit",
     "08149F83DBF60938AD76EE843A8499A22E657861"},
    {"a comment right after a word", "SECRET", 0x6B3BE4B0, "set k_test \"two  words\" //",
     "0F8D3BFAF97DFEB2722EEFFEC4889C6B5C14BBBC"},
};

class Digest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(Digest, IsWhatMvdsvComputes) {
    const DigestCase& c = GetParam();
    char time_hex[kestrun::kCryptedTimeDigits + 1];
    kestrun::crypted_time_hex(c.time, time_hex);
    char digest[kestrun::kCryptedDigestDigits + 1];
    kestrun::crypted_rcon_digest(c.password, time_hex, c.command, digest);
    EXPECT_STREQ(digest, c.digest);
}

void PrintTo(const DigestCase& c, std::ostream* out) {
    *out << c.what;
}

INSTANTIATE_TEST_SUITE_P(CryptedRcon, Digest, ::testing::ValuesIn(kDigests),
                         [](const ::testing::TestParamInfo<DigestCase>& info) {
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

TEST(CryptedRcon, TimeIsLittleEndianBytesHighNibbleFirst) {
    const struct {
        std::int64_t time;
        const char* hex;
    } cases[] = {
        {0x6B3BE4B1, "B1E43B6B00000000"},
        {0, "0000000000000000"},
        {0x0123456789ABCDEF, "EFCDAB8967452301"},
    };
    for (const auto& c : cases) {
        char hex[kestrun::kCryptedTimeDigits + 1];
        kestrun::crypted_time_hex(c.time, hex);
        EXPECT_STREQ(hex, c.hex) << c.time;
    }
}

TEST(CryptedRcon, WordsAreSplitAsMvdsvSplitsThem) {
    const struct {
        const char* command;
        std::vector<std::string> words;
    } cases[] = {
        {"say \"hello  there\" you", {"say", "hello  there", "you"}},
        {"say \"unclosed quote", {"say", "unclosed quote"}},
        {"echo \"\" x", {"echo", "", "x"}},
        {"echo http://x //gone", {"echo", "http://x"}},
        {"kick 3\nquit", {"kick", "3"}},
        {"a\"b\" c", {"a\"b\"", "c"}}, // a quote inside a word is part of it
        {"", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words;
        kestrun::for_each_word(c.command, [&](std::string_view word) { words.emplace_back(word); });
        EXPECT_EQ(words, c.words) << c.command;
    }
}

TEST(CryptedRcon, RequestCarriesDigestAndTimeAndNeverThePassword) {
    char request[256];
    const std::size_t size =
        kestrun::crypted_rcon_request(request, sizeof request, "SECRET", 0x6B3BE4B1, "k_test");
    const std::string sent(request, size);
    EXPECT_EQ(sent, std::string("\xff\xff\xff\xffrcon 08149F83DBF60938AD76EE843A8499A22E657861"
                                "B1E43B6B00000000 k_test") +
                        '\0');
    EXPECT_EQ(sent.find("SECRET"), std::string::npos);
}

TEST(CryptedRcon, ACutCommandIsTheOneDigested) {
    // Room for the head, the digest, the time, a blank, three characters and the zero byte.
    char request[9 + 40 + 16 + 1 + 3 + 1];
    const std::size_t size =
        kestrun::crypted_rcon_request(request, sizeof request, "SECRET", 0x6B3BE4B1, "k_test");
    ASSERT_EQ(size, sizeof request);
    EXPECT_EQ(std::string(request + 9 + 40 + 16 + 1), "k_t");
    char digest[kestrun::kCryptedDigestDigits + 1];
    kestrun::crypted_rcon_digest("SECRET", "B1E43B6B00000000", "k_t", digest);
    EXPECT_EQ(std::string(request + 9, 40), digest);
    EXPECT_EQ(kestrun::crypted_rcon_request(request, 9 + 40 + 16 + 1, "SECRET", 1, "x"), 0u);
}

TEST(CryptedRcon, OnlyTheWholeRefusalIsARefusal) {
    const struct {
        std::string reply;
        bool refusal;
    } cases[] = {
        {"\xff\xff\xff\xffnBad rcon_password.\n", true},
        {std::string("\xff\xff\xff\xffnBad rcon_password.\n") + '\0', true},
        {"\xff\xff\xff\xffnCommand not valid.\n", false},
        {"\xff\xff\xff\xffnBad rcon_password.\nmore\n", false},
        {"\xff\xff\xff\xffnsay Bad rcon_password.\n", false},
        {"Bad rcon_password.\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kestrun::is_rcon_refusal(c.reply), c.refusal) << c.reply;
}

} // namespace
