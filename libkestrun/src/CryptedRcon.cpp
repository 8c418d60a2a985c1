// SPDX-License-Identifier: GPL-3.0-or-later
#include "CryptedRcon.h"

#include <cstring>

#include <nettle/sha1.h>

namespace kestrun {
namespace {

constexpr std::string_view kRequestHead("\xff\xff\xff\xffrcon ", 9);
constexpr char kHexDigits[] = "0123456789ABCDEF";

void update(sha1_ctx& context, std::string_view text) {
    sha1_update(&context, text.size(), reinterpret_cast<const std::uint8_t*>(text.data()));
}

} // namespace

void crypted_time_hex(std::int64_t unix_seconds, char (&hex)[kCryptedTimeDigits + 1]) {
    auto bits = static_cast<std::uint64_t>(unix_seconds);
    for (std::size_t byte = 0; byte < 8; ++byte, bits >>= 8) {
        hex[2 * byte] = kHexDigits[(bits >> 4) & 0xf];
        hex[2 * byte + 1] = kHexDigits[bits & 0xf];
    }
    hex[kCryptedTimeDigits] = '\0';
}

void crypted_rcon_digest(std::string_view password, std::string_view time_hex,
                         std::string_view command, char (&digest)[kCryptedDigestDigits + 1]) {
    sha1_ctx context;
    sha1_init(&context);
    update(context, "rcon ");
    update(context, password);
    update(context, time_hex);
    update(context, " ");
    for_each_word(command, [&](std::string_view word) {
        update(context, word);
        update(context, " ");
    });
    std::uint8_t bytes[SHA1_DIGEST_SIZE];
    sha1_digest(&context, sizeof bytes, bytes);
    for (std::size_t i = 0; i < SHA1_DIGEST_SIZE; ++i) {
        digest[2 * i] = kHexDigits[bytes[i] >> 4];
        digest[2 * i + 1] = kHexDigits[bytes[i] & 0xf];
    }
    digest[kCryptedDigestDigits] = '\0';
}

std::size_t crypted_rcon_request(char* request, std::size_t capacity, std::string_view password,
                                 std::int64_t unix_seconds, std::string_view command) {
    const std::size_t fixed = kRequestHead.size() + kCryptedDigestDigits + kCryptedTimeDigits + 1;
    if (capacity < fixed + 1)
        return 0;
    if (command.size() > capacity - fixed - 1)
        command = command.substr(0, capacity - fixed - 1);
    char time_hex[kCryptedTimeDigits + 1];
    crypted_time_hex(unix_seconds, time_hex);
    char digest[kCryptedDigestDigits + 1];
    crypted_rcon_digest(password, time_hex, command, digest);
    char* at = request;
    std::memcpy(at, kRequestHead.data(), kRequestHead.size());
    at += kRequestHead.size();
    std::memcpy(at, digest, kCryptedDigestDigits);
    at += kCryptedDigestDigits;
    std::memcpy(at, time_hex, kCryptedTimeDigits);
    at += kCryptedTimeDigits;
    *at++ = ' ';
    std::memcpy(at, command.data(), command.size());
    at += command.size();
    *at++ = '\0';
    return static_cast<std::size_t>(at - request);
}

bool is_rcon_refusal(std::string_view reply) {
    constexpr std::string_view kHead("\xff\xff\xff\xffn", 5);
    if (!reply.starts_with(kHead))
        return false;
    const std::string_view text = reply.substr(kHead.size());
    return text.substr(0, text.find('\0')) == "Bad rcon_password.\n"; // mvdsv ends with a zero
}

} // namespace kestrun
