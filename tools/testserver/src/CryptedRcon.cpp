// SPDX-License-Identifier: GPL-3.0-or-later
#include "CryptedRcon.h"

#include <nettle/sha1.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kestrun::testserver {

namespace {

constexpr std::size_t digestDigits = 2 * SHA1_DIGEST_SIZE;
constexpr std::size_t timeDigits = 16;

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// mvdsv's words of one line: blanks part them, quotes group them (and go), "//" ends the line.
std::vector<std::string> mvdsvWords(std::string_view line) {
    line = line.substr(0, line.find('\n'));
    std::vector<std::string> words;
    std::size_t i = 0;
    const auto blank = [&] { return line[i] == ' ' || line[i] == '\t' || line[i] == '\r'; };
    while (true) {
        while (i < line.size() && blank()) {
            ++i;
        }
        if (i == line.size() || line.substr(i, 2) == "//") {
            return words;
        }
        std::string word;
        if (line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                word += line[i];
            }
            i = i < line.size() ? i + 1 : i;
        } else {
            for (; i < line.size() && !blank(); ++i) {
                word += line[i];
            }
        }
        words.push_back(std::move(word));
    }
}

std::string sha1Hex(std::string_view message) {
    sha1_ctx context;
    sha1_init(&context);
    sha1_update(&context, message.size(), reinterpret_cast<const std::uint8_t*>(message.data()));
    std::uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&context, sizeof digest, digest);
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t byte : digest) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

} // namespace

bool cryptedRconAccepted(std::string_view password, std::string_view field,
                         std::string_view command, std::chrono::system_clock::time_point now) {
    if (password.empty() || field.size() < digestDigits + timeDigits) {
        return false;
    }
    const std::string_view time = field.substr(digestDigits);
    std::int64_t clientTime = 0;
    for (std::size_t byte = 0; byte < timeDigits / 2; ++byte) {
        const int high = hexValue(time[2 * byte]);
        const int low = hexValue(time[2 * byte + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        clientTime |= static_cast<std::int64_t>(high * 16 + low) << (8 * byte);
    }
    const std::int64_t serverTime =
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    const std::int64_t apart = serverTime - clientTime;
    if (apart > cryptedRconTimeTolerance.count() || apart < -cryptedRconTimeTolerance.count()) {
        return false;
    }
    std::string message = "rcon " + std::string(password) + std::string(time) + " ";
    for (const std::string& word : mvdsvWords(command)) {
        message += word + " ";
    }
    // mvdsv compares the first 40 characters only, and in upper case as it writes them.
    return field.substr(0, digestDigits) == sha1Hex(message);
}

} // namespace kestrun::testserver
