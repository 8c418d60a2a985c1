// SPDX-License-Identifier: GPL-3.0-or-later
// mvdsv's crypted rcon (sv_crypt_rcon 1): the password never travels; in its place go 40 uppercase
// hex digits of SHA-1 over the command as the server splits it into words, and the time the
// digest was made, which the server takes only within sv_timestamplen (60 s) of its own clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestrun {

inline constexpr std::size_t kCryptedDigestDigits = 40;
inline constexpr std::size_t kCryptedTimeDigits = 16;

// The client's time as mvdsv reads it back: the 8 bytes of a 64-bit time_t in little-endian
// order, each byte high nibble first, in uppercase hex.
void crypted_time_hex(std::int64_t unix_seconds, char (&hex)[kCryptedTimeDigits + 1]);

// Calls `word` with each argument mvdsv's tokenizer makes of `command` (its first line only):
// blanks, tabs and carriage returns part words, double quotes group them and are dropped, and a
// word that begins with "//" ends the line. Returns the number of words.
template <typename Word>
std::size_t for_each_word(std::string_view command, Word&& word);

// SHA-1 over "rcon " + password + time_hex + " " + each word of `command` followed by " ", as
// 40 uppercase hex digits.
void crypted_rcon_digest(std::string_view password, std::string_view time_hex,
                         std::string_view command, char (&digest)[kCryptedDigestDigits + 1]);

// Writes "\xff\xff\xff\xffrcon DIGEST+TIME COMMAND" and a closing zero byte into `request`; the
// command is cut first to fit `capacity`, so that the digest covers what goes out. Returns the
// request's length with its zero byte, or 0 when not even the head fits.
std::size_t crypted_rcon_request(char* request, std::size_t capacity, std::string_view password,
                                 std::int64_t unix_seconds, std::string_view command);

// Whether an rcon reply's text (its head included) is mvdsv's refusal, which also answers a
// request over the server's sv_rconlim and so is no proof of a wrong password.
bool is_rcon_refusal(std::string_view reply);

template <typename Word>
std::size_t for_each_word(std::string_view command, Word&& word) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::size_t count = 0;
    std::size_t i = 0;
    for (;;) {
        while (i < command.size() && blank(command[i]))
            ++i;
        if (i == command.size() || command[i] == '\n' || command[i] == '\0')
            return count;
        if (command.substr(i).starts_with("//"))
            return count; // the rest of the line is a comment
        if (command[i] == '"') {
            const std::size_t close = command.find_first_of(std::string_view("\"\n\0", 3), i + 1);
            const std::size_t end = close == std::string_view::npos ? command.size() : close;
            word(command.substr(i + 1, end - i - 1));
            ++count;
            i = end < command.size() && command[end] == '"' ? end + 1 : end;
            continue;
        }
        const std::size_t start = i;
        while (i < command.size() && !blank(command[i]) && command[i] != '\n' && command[i] != '\0')
            ++i;
        word(command.substr(start, i - start));
        ++count;
    }
}

} // namespace kestrun
