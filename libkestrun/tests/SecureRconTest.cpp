// SPDX-License-Identifier: GPL-3.0-or-later
// DarkPlaces' secure rcon requests, without a socket.
#include "SecureRcon.h"

#include <string>

#include <gtest/gtest.h>

namespace {

std::string hex(const unsigned char* bytes, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// The digest as the DarkPlaces engine computes it for password "rcontest", challenge "abc" and
// command "status".
const std::string kDigest = "a77bccff949e0d903eee660e0db105dc";

TEST(SecureRcon, HmacMd4MatchesTheEngine) {
    unsigned char digest[kestrun::kHmacMd4Size];
    kestrun::hmac_md4("rcontest", "abc", "status", digest);
    EXPECT_EQ(hex(digest, sizeof digest), kDigest);
}

TEST(SecureRcon, RequestCarriesTheDigestAndNeverThePassword) {
    char request[256];
    std::size_t size = kestrun::secure_rcon_request(request, sizeof request, "CHALLENGE",
                                                    "rcontest", "abc", "status");
    const std::string sent(request, size);
    const std::string head = "\xff\xff\xff\xffsrcon HMAC-MD4 CHALLENGE ";
    ASSERT_EQ(size, head.size() + 16 + std::string(" abc status").size());
    EXPECT_EQ(sent.substr(0, head.size()), head);
    EXPECT_EQ(hex(reinterpret_cast<const unsigned char*>(request) + head.size(), 16), kDigest);
    EXPECT_EQ(sent.substr(head.size() + 16), " abc status"); // no closing zero byte
    EXPECT_EQ(sent.find("rcontest"), std::string::npos);
}

// A long command is cut before hashing, so the digest still matches what goes out.
TEST(SecureRcon, LongCommandIsCutToFitAndHashedAsCut) {
    char request[100];
    const std::string command(200, 'c');
    std::size_t size =
        kestrun::secure_rcon_request(request, sizeof request, "TIME", "pw", "12.000001", command);
    ASSERT_EQ(size, sizeof request);
    const std::size_t fixed = 19 + 4 + 1 + 16 + 1 + 9 + 1;
    const std::string sent_command(request + fixed, size - fixed);
    EXPECT_EQ(sent_command, std::string(size - fixed, 'c'));
    unsigned char digest[kestrun::kHmacMd4Size];
    kestrun::hmac_md4("pw", "12.000001", sent_command, digest);
    EXPECT_EQ(std::string(request + 24, 16), std::string(reinterpret_cast<char*>(digest), 16));
}

TEST(SecureRcon, ChallengeEndsAtItsZeroByte) {
    using namespace std::string_literals;
    EXPECT_EQ(kestrun::challenge_of("\xff\xff\xff\xff"
                                    "challenge -s|]~i[uP&?\0vlen\0"s),
              "-s|]~i[uP&?");
    EXPECT_EQ(kestrun::challenge_of("\xff\xff\xff\xff"
                                    "challenge x"),
              "x");
    EXPECT_EQ(kestrun::challenge_of("\xff\xff\xff\xffnchallenge x"), "");
    EXPECT_EQ(kestrun::challenge_of("\xff\xff\xff\xff"
                                    "challenge "),
              "");
}

} // namespace
