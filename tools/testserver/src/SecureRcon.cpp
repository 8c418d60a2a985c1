// SPDX-License-Identifier: GPL-3.0-or-later
// DarkPlaces' secure rcon: the signature and the request that carries it.
#include "kestrun/testserver/TestServer.h"

#include "Dialects.h"

#include <nettle/hmac.h>
#include <nettle/md4.h>

#include <cstdio>

namespace kestrun::testserver {

std::string hmacMd4(std::string_view key, std::string_view message) {
    md4_ctx outer;
    md4_ctx inner;
    md4_ctx state;
    hmac_set_key(&outer, &inner, &state, &nettle_md4, key.size(),
                 reinterpret_cast<const std::uint8_t*>(key.data()));
    hmac_update(&state, &nettle_md4, message.size(),
                reinterpret_cast<const std::uint8_t*>(message.data()));
    std::string digest(MD4_DIGEST_SIZE, '\0');
    hmac_digest(&outer, &inner, &state, &nettle_md4, MD4_DIGEST_SIZE,
                reinterpret_cast<std::uint8_t*>(digest.data()));
    return digest;
}

std::string rconTime(std::chrono::system_clock::time_point time) {
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%06lld", static_cast<long long>(micros / 1000000),
                  static_cast<long long>(micros % 1000000));
    return text;
}

std::string secureRconRequest(std::string_view mode, std::string_view password,
                              std::string_view stamp, std::string_view command) {
    const std::string signedText = std::string(stamp) + ' ' + std::string(command);
    return std::string(outOfBand) + "srcon HMAC-MD4 " + std::string(mode) + ' ' +
           hmacMd4(password, signedText) + ' ' + signedText;
}

} // namespace kestrun::testserver
