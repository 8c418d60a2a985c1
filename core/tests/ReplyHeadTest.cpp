// SPDX-License-Identifier: GPL-3.0-or-later
// Taking a reply's protocol head off only where it is there.
#include "kestrun/core/ReplyHead.h"

#include <gtest/gtest.h>

namespace {

namespace core = kestrun::core;
using core::GameType;

TEST(ReplyHead, IsTakenOffOnlyWhereTheReplyBeginsWithIt) {
    struct Case {
        GameType type;
        std::string_view reply;
        std::string_view text;
    };
    const Case cases[] = {
        {GameType::QuakeWorld, "\xff\xff\xff\xffnhello\n", "hello\n"},
        {GameType::Quake2, "\xff\xff\xff\xffprint\nhello\n", "hello\n"},
        {GameType::Quake3, "\xff\xff\xff\xffprint\n", ""},
        {GameType::Quake3, "\xff\xff\xff\xffprin", "\xff\xff\xff\xffprin"},     // cut short
        {GameType::Quake3, "\xff\xff\xff\xffnhello", "\xff\xff\xff\xffnhello"}, // not its head
        {GameType::QuakeWorld, "plain text", "plain text"},
        {GameType::DarkPlaces, "\xff\xff\xff\xffnhello\n", "hello\n"}, // a print packet
        {GameType::DarkPlaces, "\xff\xff\xff\xffprint\nhello", "\xff\xff\xff\xffprint\nhello"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::withoutPrintHead(c.reply, c.type), c.text) << c.reply;
}

TEST(ReplyHead, TheSharedStatusRequestsReplyTellsQuake2FromQuakeWorld) {
    EXPECT_EQ(core::statusReplyGame("\xff\xff\xff\xffprint\n\\k\\v"), GameType::Quake2);
    EXPECT_EQ(core::statusReplyGame("\xff\xff\xff\xffn\\k\\v"), GameType::QuakeWorld);
    EXPECT_EQ(core::statusReplyGame("\xff\xff\xff\xff"), GameType::QuakeWorld);
}

} // namespace
