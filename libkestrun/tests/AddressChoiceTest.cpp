// SPDX-License-Identifier: GPL-3.0-or-later
// Which of a name's addresses is asked, on resolver answers built by hand: a machine's own
// resolver may list only one family for every name.
#include "AddressChoice.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A resolver's answer: the entries in the order given, linked.
class Answer {
public:
    explicit Answer(const std::vector<std::string>& addresses) {
        for (const std::string& text : addresses) {
            addrinfo& entry = entries_.emplace_back();
            sockaddr_storage& storage = storage_.emplace_back();
            if (text.find(':') != std::string::npos) {
                auto& v6 = reinterpret_cast<sockaddr_in6&>(storage);
                v6.sin6_family = AF_INET6;
                inet_pton(AF_INET6, text.c_str(), &v6.sin6_addr);
                entry.ai_family = AF_INET6;
                entry.ai_addrlen = sizeof v6;
            } else {
                auto& v4 = reinterpret_cast<sockaddr_in&>(storage);
                v4.sin_family = AF_INET;
                inet_pton(AF_INET, text.c_str(), &v4.sin_addr);
                entry.ai_family = AF_INET;
                entry.ai_addrlen = sizeof v4;
            }
            entry.ai_addr = reinterpret_cast<sockaddr*>(&storage);
            if (entries_.size() > 1)
                entries_[entries_.size() - 2].ai_next = &entry;
        }
    }
    const addrinfo* list() const { return entries_.empty() ? nullptr : &entries_.front(); }

    // The chosen entry as numeric text, "none" when there is none.
    static std::string text_of(const addrinfo* chosen) {
        if (chosen == nullptr)
            return "none";
        char text[INET6_ADDRSTRLEN] = {};
        if (chosen->ai_family == AF_INET6)
            inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(chosen->ai_addr)->sin6_addr,
                      text, sizeof text);
        else
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(chosen->ai_addr)->sin_addr,
                      text, sizeof text);
        return text;
    }

private:
    // Deques keep every element in place as more are added: the links stay valid.
    std::deque<addrinfo> entries_;
    std::deque<sockaddr_storage> storage_;
};

struct ChoiceCase {
    const char* name;
    std::vector<std::string> answer;
    std::string chosen;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) {
    *out << c.name;
}

class AddressChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(AddressChoice, PrefersIPv4AndFallsBackToIPv6) {
    const Answer answer(GetParam().answer);
    EXPECT_EQ(Answer::text_of(kestrun::net::preferred_address(answer.list(), 128)),
              GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AddressChoice,
    testing::Values(ChoiceCase{"DualStackNameListedIPv6First", {"::1", "127.0.0.1"}, "127.0.0.1"},
                    ChoiceCase{"SeveralIPv6BeforeTheIPv4One",
                               {"2001:db8::1", "2001:db8::2", "192.0.2.7", "192.0.2.8"},
                               "192.0.2.7"},
                    ChoiceCase{"IPv4ListedFirst", {"192.0.2.7", "2001:db8::1"}, "192.0.2.7"},
                    ChoiceCase{
                        "IPv6OnlyTakesTheFirst", {"2001:db8::1", "2001:db8::2"}, "2001:db8::1"},
                    ChoiceCase{"NoAddressAtAll", {}, "none"}),
    [](const auto& info) { return std::string(info.param.name); });

// An entry too long for the handle's storage is passed over, never cut.
TEST(AddressChoiceRoom, AnEntryThatDoesNotFitIsPassedOver) {
    const Answer answer({"::1", "127.0.0.1"});
    EXPECT_EQ(
        Answer::text_of(kestrun::net::preferred_address(answer.list(), sizeof(sockaddr_in6) - 1)),
        "127.0.0.1");
    EXPECT_EQ(
        Answer::text_of(kestrun::net::preferred_address(answer.list(), sizeof(sockaddr_in) - 1)),
        "none");
}

} // namespace
