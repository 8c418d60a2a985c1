// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary text to the info-string parser and holds the key table to its contract, and to
// a plain std::string model of the info-string grammar, line and pairs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FuzzCheck.h"
#include "InfoString.h"
#include "ReplyAssembly.h"

namespace {

using Pair = std::pair<std::string, std::string>;

bool terminated_within(const char* field, std::size_t size) {
    return std::memchr(field, '\0', size) != nullptr;
}

// The info string's line: right behind QuakeWorld's one-letter code, else the second line.
std::string model_info_line(const std::string& text) {
    std::size_t begin;
    if (text.rfind("\xff\xff\xff\xffn", 0) == 0) {
        begin = 5;
    } else {
        std::size_t newline = text.find('\n');
        if (newline == std::string::npos)
            return {};
        begin = newline + 1;
    }
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos)
        return text.substr(begin);
    std::string line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') // a CRLF line end
        line.pop_back();
    return line;
}

std::vector<Pair> model_pairs(const char* reply) {
    const std::string info =
        model_info_line(std::string(reply, strnlen(reply, kestrun::kInfoTextLimit)));
    std::vector<Pair> pairs;
    std::size_t at = info.find('\\');
    while (at != std::string::npos && at + 1 < info.size() &&
           pairs.size() < static_cast<std::size_t>(kestrun::kMaxKeyPairs)) {
        std::size_t key_end = std::min(info.find('\\', at + 1), info.size());
        std::string key = info.substr(at + 1, key_end - at - 1);
        std::string value;
        at = std::string::npos;
        if (key_end < info.size()) {
            std::size_t value_end = std::min(info.find('\\', key_end + 1), info.size());
            value = info.substr(key_end + 1, value_end - key_end - 1);
            at = value_end < info.size() ? value_end : std::string::npos;
        }
        if (!key.empty())
            pairs.emplace_back(key.substr(0, 31), value.substr(0, 63));
    }
    return pairs;
}

// Keys equal under compare_keys come out of the sort in no particular order, so both sides are
// compared as multisets.
void sort_fully(std::vector<Pair>& pairs) {
    std::sort(pairs.begin(), pairs.end(), [](const Pair& left, const Pair& right) {
        int order = kestrun::compare_keys(left.first.c_str(), right.first.c_str());
        return order != 0 ? order < 0 : left < right;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Sized to the text exactly, so that a read past its terminator is a heap overflow.
    std::size_t length = std::min(size, kestrun::kReplyTextLimit);
    std::unique_ptr<char[]> reply(new char[length + 1]);
    std::memcpy(reply.get(), data, length);
    reply[length] = '\0';

    ServerKey keys[32];
    std::memset(keys, 0xA5, sizeof keys);
    int count = kestrun::parse_info_string(reply.get(), keys);

    FUZZ_CHECK(count >= 0 && count <= 31);
    for (int i = 0; i < count; ++i) {
        FUZZ_CHECK(terminated_within(keys[i].key, sizeof keys[i].key));
        FUZZ_CHECK(terminated_within(keys[i].value, sizeof keys[i].value));
        FUZZ_CHECK(keys[i].key[0] != '\0');
        if (i > 0)
            FUZZ_CHECK(kestrun::compare_keys(keys[i - 1].key, keys[i].key) <= 0);
    }
    FUZZ_CHECK(keys[count].key[0] == '\0' && keys[count].value[0] == '\0');

    for (int i = 0; i < count; ++i) {
        char* found = kestrun::find_key(keys, keys[i].key);
        FUZZ_CHECK(found != nullptr);
        auto offset = static_cast<std::size_t>(found - keys[0].value);
        std::size_t index = offset / sizeof(ServerKey);
        FUZZ_CHECK(offset % sizeof(ServerKey) == 0 && index <= static_cast<std::size_t>(i));
        FUZZ_CHECK(kestrun::compare_keys(keys[index].key, keys[i].key) == 0);
        // The table is sorted, so the first match is the first entry of its run of equal keys.
        FUZZ_CHECK(index == 0 || kestrun::compare_keys(keys[index - 1].key, keys[i].key) != 0);
    }
    FUZZ_CHECK(kestrun::find_key(keys, "") == nullptr);

    std::vector<Pair> expected = model_pairs(reply.get());
    std::vector<Pair> actual;
    for (int i = 0; i < count; ++i)
        actual.emplace_back(keys[i].key, keys[i].value);
    FUZZ_CHECK(actual.size() == expected.size());
    sort_fully(expected);
    sort_fully(actual);
    FUZZ_CHECK(actual == expected);
    return 0;
}
