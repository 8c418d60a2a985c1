// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusReply.h"
#include "GameCodes.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>

namespace kestrun {
namespace {

constexpr std::string_view kQuakeWorldHead("\xff\xff\xff\xffn", 5);
// Quake 2's and Quake 3's heads are a line of their own, which may end in CRLF.
constexpr std::string_view kQuake2Head("\xff\xff\xff\xffprint", 9);
constexpr std::string_view kQuake3Head("\xff\xff\xff\xffstatusResponse", 18);

// The length of `head` and its line end at the start of `bytes`, 0 when it is not there.
std::size_t head_line(std::string_view bytes, std::string_view head) {
    if (!bytes.starts_with(head))
        return 0;
    const std::string_view rest = bytes.substr(head.size());
    if (rest.starts_with('\n'))
        return head.size() + 1;
    return rest.starts_with("\r\n") ? head.size() + 2 : 0;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The integer part of a decimal number that is the whole token: an optional sign, then digits
// with an optional fraction and exponent. Read with from_chars, which is independent of the
// locale; beyond the int range it saturates.
bool read_number(std::string_view token, std::int32_t& value) {
    std::size_t at = 0;
    bool negative = false;
    if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
        negative = token[0] == '-';
        at = 1;
    }
    // from_chars alone would also take "inf" and "nan", which are names, not numbers.
    if (at == token.size() || !(is_digit(token[at]) || (token[at] == '.' && at + 1 < token.size() &&
                                                        is_digit(token[at + 1]))))
        return false;
    // Nearly every score and ping is a plain integer: read digit by digit, it costs a fraction of
    // from_chars' floating-point path, which two numbers a line made most of a table's parsing.
    std::int64_t magnitude = 0;
    std::size_t digit = at;
    for (; digit < token.size() && is_digit(token[digit]); ++digit) {
        if (magnitude <= INT_MAX) // past the int range already: saturates below
            magnitude = magnitude * 10 + (token[digit] - '0');
    }
    if (digit == token.size()) {
        value = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(negative ? -magnitude : magnitude, INT_MIN, INT_MAX));
        return true;
    }
    double number = 0;
    const char* end = token.data() + token.size();
    auto [stop, error] = std::from_chars(token.data() + at, end, number);
    if (stop != end)
        return false;
    if (error == std::errc::result_out_of_range) {
        // Too small underflows to zero, too big saturates.
        std::string_view digits = token.substr(at);
        bool tiny = digits.find("e-") != digits.npos || digits.find("E-") != digits.npos;
        number = tiny ? 0.0 : 1e300;
    } else if (error != std::errc()) {
        return false;
    }
    if (negative)
        number = -number;
    if (number >= 2147483647.0)
        value = INT_MAX;
    else if (number <= -2147483648.0)
        value = INT_MIN;
    else
        value = static_cast<std::int32_t>(number); // truncates toward zero
    return true;
}

// The fields of one player line, left to right.
class Fields {
public:
    explicit Fields(std::string_view line) : rest_(line) {}

    // The next run of characters up to a blank or a double quote; empty at a quote or the end.
    std::string_view token() {
        skip_blanks();
        std::size_t length = 0;
        while (length < rest_.size() && !is_blank(rest_[length]) && rest_[length] != '"')
            ++length;
        std::string_view taken = rest_.substr(0, length);
        rest_.remove_prefix(length);
        return taken;
    }

    // Looks at the next token without taking it.
    std::string_view peek() {
        Fields copy = *this;
        return copy.token();
    }

    bool number(std::int32_t& value) { return read_number(token(), value); }

    // The name: between the quotes (to the line's end when the closing one is missing), or the
    // rest of the line trimmed. False when nothing is left.
    bool name(std::string_view& name) {
        skip_blanks();
        if (rest_.empty())
            return false;
        if (rest_[0] == '"') {
            std::string_view quoted = rest_.substr(1);
            name = quoted.substr(0, quoted.find('"'));
            return true;
        }
        std::size_t length = rest_.size();
        while (length > 0 && is_blank(rest_[length - 1]))
            --length;
        name = rest_.substr(0, length);
        return true;
    }

private:
    void skip_blanks() {
        while (!rest_.empty() && is_blank(rest_[0]))
            rest_.remove_prefix(1);
    }

    std::string_view rest_;
};

// The line that begins at `at`, without its newline (LF or CRLF); `at` moves behind the newline.
std::string_view take_line(std::string_view text, std::size_t& at) {
    std::size_t end = text.find('\n', at);
    if (end == text.npos)
        end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (end < text.size() && line.ends_with('\r'))
        line.remove_suffix(1);
    at = end < text.size() ? end + 1 : end;
    return line;
}

} // namespace

bool is_status_reply(const char* datagram, std::size_t size, int server_type) {
    std::string_view bytes(datagram, size);
    switch (server_type) {
    case 1:
    case 2: {
        const std::size_t quake2 = head_line(bytes, kQuake2Head);
        return (bytes.starts_with(kQuakeWorldHead) && bytes.size() > kQuakeWorldHead.size() &&
                bytes[kQuakeWorldHead.size()] == '\\') ||
               (quake2 != 0 && bytes.size() > quake2 && bytes[quake2] == '\\');
    }
    case 3:
    case 4:
        return head_line(bytes, kQuake3Head) != 0;
    default:
        return false;
    }
}

std::string_view status_text(const char* datagram, std::size_t size) {
    std::string_view text(datagram, size);
    while (text.ends_with('\0'))
        text.remove_suffix(1);
    return text;
}

int status_dialect(std::string_view reply, int server_type) {
    if (head_line(reply, kQuake2Head) != 0)
        return game_code::quake2;
    if (head_line(reply, kQuake3Head) != 0)
        return game_code::quake3;
    if (reply.starts_with(kQuakeWorldHead))
        return game_code::quakeworld;
    return server_type == game_code::quakeworld || server_type == game_code::quake2
               ? server_type
               : game_code::quake3;
}

StatusLayout status_layout(std::string_view reply, int dialect) {
    StatusLayout layout;
    layout.quakeworld = dialect == game_code::quakeworld;
    std::size_t at = 0;
    if (layout.quakeworld) {
        // The info string begins right behind the code, on the first line.
        at = std::min(reply.find('\n'), std::min(reply.size(), kQuakeWorldHead.size()));
    } else {
        take_line(reply, at); // the head
    }
    layout.info = take_line(reply, at);
    layout.players = reply.substr(at);
    return layout;
}

bool next_info_pair(std::string_view info, std::size_t& at, InfoPair& pair) {
    if (at == 0)
        at = info.find('\\');
    if (at >= info.size() || at + 1 == info.size()) {
        at = info.size();
        return false;
    }
    std::size_t key_end = info.find('\\', at + 1);
    if (key_end == info.npos)
        key_end = info.size();
    pair.key = info.substr(at + 1, key_end - at - 1);
    if (key_end == info.size()) {
        pair.value = info.substr(key_end);
        at = key_end;
        return true;
    }
    std::size_t value_end = info.find('\\', key_end + 1);
    if (value_end == info.npos)
        value_end = info.size();
    pair.value = info.substr(key_end + 1, value_end - key_end - 1);
    at = value_end;
    return true;
}

bool read_player_line(std::string_view line, bool quakeworld, PlayerLine& player) {
    PlayerLine read;
    read.line = line;
    Fields fields(line);
    if (quakeworld) {
        std::int32_t minutes;
        if (!fields.number(read.userid) || !fields.number(read.score) || !fields.number(minutes) ||
            !fields.number(read.ping))
            return false;
    } else {
        std::string_view score = fields.token();
        if (score.empty())
            return false;
        if (!read_number(score, read.score))
            read.score = 0; // a mod's text in place of the score
        if (!fields.number(read.ping))
            return false;
        std::int32_t team;
        if (read_number(fields.peek(), team)) {
            fields.token();
            read.team = team;
        }
    }
    if (!fields.name(read.name))
        return false;
    player = read;
    return true;
}

bool next_player_line(std::string_view players, std::size_t& at, bool quakeworld,
                      PlayerLine& player) {
    while (at < players.size()) {
        std::string_view line = take_line(players, at);
        if (read_player_line(line, quakeworld, player))
            return true;
    }
    return false;
}

} // namespace kestrun
