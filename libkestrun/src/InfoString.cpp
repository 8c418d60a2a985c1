// SPDX-License-Identifier: GPL-3.0-or-later
#include "InfoString.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "StatusReply.h"
#include "TextCopy.h"

namespace kestrun {
namespace {

unsigned char fold(char c) {
    auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

} // namespace

int compare_keys(const char* left, const char* right) {
    for (;; ++left, ++right) {
        unsigned char a = fold(*left);
        unsigned char b = fold(*right);
        if (a != b || a == 0)
            return a - b;
    }
}

int parse_info_string(std::string_view reply, ServerKey (&keys)[kKeyTableSize], int server_type) {
    const std::string_view text = reply.substr(0, kInfoTextLimit);
    const std::string_view info = status_layout(text, status_dialect(reply, server_type)).info;
    int filled = 0;
    std::size_t at = 0;
    InfoPair pair;
    while (filled < kMaxKeyPairs && next_info_pair(info, at, pair)) {
        // An empty key would read as the table's end entry.
        if (pair.key.empty())
            continue;
        ServerKey& entry = keys[filled++];
        copy_text(entry.key, sizeof entry.key, pair.key.data(), pair.key.size());
        copy_text(entry.value, sizeof entry.value, pair.value.data(), pair.value.size());
    }
    keys[filled].key[0] = '\0';
    keys[filled].value[0] = '\0';

    std::sort(keys, keys + filled, [](const ServerKey& left, const ServerKey& right) {
        return compare_keys(left.key, right.key) < 0;
    });
    return filled;
}

char* find_key(ServerKey (&keys)[kKeyTableSize], const char* name) {
    for (ServerKey& entry : keys) {
        if (entry.key[0] == '\0')
            break;
        if (compare_keys(entry.key, name) == 0)
            return entry.value;
    }
    return nullptr;
}

} // namespace kestrun
