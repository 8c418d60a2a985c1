#include "InfoString.h"

#include <algorithm>
#include <cstring>

#include "TextCopy.h"

namespace kestrun {
namespace {

// Hands out the tokens of a text in which every run of backslashes is one separator, so no
// token is empty. The text is not changed: a token is a pointer and a length.
class BackslashTokens {
public:
    explicit BackslashTokens(const char* text) : next_(text) {}

    bool next(const char*& token, std::size_t& length) {
        while (*next_ == '\\')
            ++next_;
        if (*next_ == '\0')
            return false;
        token = next_;
        while (*next_ != '\0' && *next_ != '\\')
            ++next_;
        length = static_cast<std::size_t>(next_ - token);
        return true;
    }

private:
    const char* next_;
};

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

int parse_info_string(const char* reply, ServerKey (&keys)[kKeyTableSize]) {
    char copy[kInfoTextLimit + 1];
    copy_text(copy, sizeof copy, reply, bounded_length(reply, kInfoTextLimit));

    const char* first = std::strchr(copy, '\\');
    int filled = 0;
    if (first != nullptr) {
        BackslashTokens tokens(first);
        const char* token;
        std::size_t length;
        while (filled < kMaxKeyPairs && tokens.next(token, length)) {
            ServerKey& entry = keys[filled++];
            copy_text(entry.key, sizeof entry.key, token, length);
            if (tokens.next(token, length))
                copy_text(entry.value, sizeof entry.value, token, length);
            else
                entry.value[0] = '\0';
        }
        if (filled > 0) {
            char* value = keys[filled - 1].value;
            if (char* newline = std::strchr(value, '\n'))
                *newline = '\0';
        }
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
