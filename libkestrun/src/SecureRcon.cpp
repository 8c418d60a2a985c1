// SPDX-License-Identifier: GPL-3.0-or-later
#include "SecureRcon.h"

#include <cstring>

#include <nettle/hmac.h>
#include <nettle/md4.h>

namespace kestrun {
namespace {

constexpr std::string_view kSecureHead("\xff\xff\xff\xffsrcon HMAC-MD4 ", 19);
constexpr std::string_view kChallengeHead("\xff\xff\xff\xff"
                                          "challenge ",
                                          14);

const std::uint8_t* bytes(std::string_view text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

// Appends `text` at `at` while it fits; returns the new end.
std::size_t put(char* request, std::size_t capacity, std::size_t at, std::string_view text) {
    std::size_t taken = text.size() < capacity - at ? text.size() : capacity - at;
    std::memcpy(request + at, text.data(), taken);
    return at + taken;
}

} // namespace

void hmac_md4(std::string_view key, std::string_view salt, std::string_view command,
              unsigned char (&digest)[kHmacMd4Size]) {
    md4_ctx outer;
    md4_ctx inner;
    md4_ctx state;
    hmac_set_key(&outer, &inner, &state, &nettle_md4, key.size(), bytes(key));
    hmac_update(&state, &nettle_md4, salt.size(), bytes(salt));
    hmac_update(&state, &nettle_md4, 1, bytes(" "));
    hmac_update(&state, &nettle_md4, command.size(), bytes(command));
    hmac_digest(&outer, &inner, &state, &nettle_md4, MD4_DIGEST_SIZE, digest);
}

std::size_t secure_rcon_request(char* request, std::size_t capacity, std::string_view mode,
                                std::string_view password, std::string_view salt,
                                std::string_view command) {
    // The digest must cover exactly the command that goes out, so cut the command first.
    const std::size_t fixed =
        kSecureHead.size() + mode.size() + 1 + kHmacMd4Size + 1 + salt.size() + 1;
    if (fixed > capacity)
        return 0;
    if (command.size() > capacity - fixed)
        command = command.substr(0, capacity - fixed);
    unsigned char digest[kHmacMd4Size];
    hmac_md4(password, salt, command, digest);
    std::size_t at = put(request, capacity, 0, kSecureHead);
    at = put(request, capacity, at, mode);
    at = put(request, capacity, at, " ");
    at = put(request, capacity, at,
             std::string_view(reinterpret_cast<const char*>(digest), kHmacMd4Size));
    at = put(request, capacity, at, " ");
    at = put(request, capacity, at, salt);
    at = put(request, capacity, at, " ");
    return put(request, capacity, at, command);
}

std::string_view challenge_of(std::string_view datagram) {
    if (!datagram.starts_with(kChallengeHead))
        return {};
    std::string_view challenge = datagram.substr(kChallengeHead.size());
    return challenge.substr(0, challenge.find('\0'));
}

} // namespace kestrun
