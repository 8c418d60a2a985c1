// SPDX-License-Identifier: GPL-3.0-or-later
#include "Json.h"

#include <gtest/gtest.h>

#include <string>

#include "support/JsonReader.h"

namespace kestrun::query {
namespace {

using test::latin1;
using test::parseJson;

// Checks that jsonString and appendJsonString write any byte string as valid JSON by giving each
// byte the code point of the same value. Round trips go through parseJson and latin1, which undo
// the escaping; fixed texts then pin the exact escapes. The bytes come from a loop counting in
// int, since a char could not reach 256.
std::string allBytes() {
    std::string bytes;
    for (int value = 0; value < 256; ++value)
        bytes += static_cast<char>(value);
    return bytes;
}

TEST(Json, EveryByteRoundTripsAsOneLatin1CodePoint) {
    for (int value = 0; value < 256; ++value) {
        SCOPED_TRACE(value);
        const std::string bytes(1, static_cast<char>(value));
        const std::string json = jsonString(bytes);
        std::string error;
        auto parsed = parseJson(json, &error); // also checks that it is valid UTF-8
        ASSERT_TRUE(parsed.has_value()) << error << " in " << json;
        EXPECT_EQ(latin1(*parsed), bytes);
    }
}

TEST(Json, AllBytesTogetherRoundTripAndStayValid) {
    const std::string bytes = allBytes() + allBytes();
    const std::string json = jsonString(bytes);
    for (char c : json) {
        // Where char is signed, bytes from 0x80 up would be negative and wrongly fall below 0x20.
        auto byte = static_cast<unsigned char>(c);
        EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "raw byte " << int(byte);
    }
    std::string error;
    auto parsed = parseJson(json, &error);
    ASSERT_TRUE(parsed.has_value()) << error;
    EXPECT_EQ(latin1(*parsed), bytes);
}

TEST(Json, UsesTheShortEscapesAndLowercaseHex) {
    EXPECT_EQ(jsonString(""), "\"\"");
    EXPECT_EQ(jsonString("plain ^1text"), "\"plain ^1text\"");
    EXPECT_EQ(jsonString("\"\\/"), "\"\\\"\\\\/\"");
    EXPECT_EQ(jsonString("\n\t\r\b\f"), "\"\\n\\t\\r\\b\\f\"");
    // The explicit length keeps the leading NUL, which would otherwise end the string at once.
    EXPECT_EQ(jsonString(std::string("\0\x01\x1b\x1f", 4)), "\"\\u0000\\u0001\\u001b\\u001f\"");
    EXPECT_EQ(jsonString("\x7f"), "\"\\u007f\"");
    EXPECT_EQ(jsonString("\xe9"), "\"\xc3\xa9\"");
    // 0xFF becomes U+00FF, in UTF-8 the two bytes C3 BF.
    EXPECT_EQ(jsonString("\x80\xff"), "\"\xc2\x80\xc3\xbf\"");
}

TEST(Json, AppendKeepsWhatIsThere) {
    std::string out = "{\"a\": ";
    appendJsonString(out, "b");
    EXPECT_EQ(out, "{\"a\": \"b\"");
}

} // namespace
} // namespace kestrun::query
