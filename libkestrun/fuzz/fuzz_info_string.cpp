// Feeds arbitrary text to the info-string parser and holds the key table to its contract, and to
// a plain std::string model of the tokenising, since after the sort nothing else tells which pair
// came last in the reply.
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

std::vector<Pair> model_pairs(const char* reply) {
    std::string text(reply, strnlen(reply, kestrun::kInfoTextLimit));
    std::vector<std::string> tokens;
    std::size_t at = text.find('\\');
    while (at != std::string::npos) {
        at = text.find_first_not_of('\\', at);
        if (at == std::string::npos)
            break;
        std::size_t end = text.find('\\', at);
        tokens.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        at = end;
    }
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < tokens.size() && pairs.size() < kestrun::kMaxKeyPairs; i += 2)
        pairs.emplace_back(tokens[i].substr(0, 31),
                           i + 1 < tokens.size() ? tokens[i + 1].substr(0, 63) : std::string());
    if (!pairs.empty()) {
        std::string& last = pairs.back().second;
        last = last.substr(0, last.find('\n'));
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
    // The model cuts the value of the last pair in reply order at its newline, so this also
    // holds the table to that rule.
    FUZZ_CHECK(actual.size() == expected.size());
    sort_fully(expected);
    sort_fully(actual);
    FUZZ_CHECK(actual == expected);
    return 0;
}
