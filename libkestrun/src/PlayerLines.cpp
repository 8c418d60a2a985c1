#include "PlayerLines.h"

#include <climits>

#include "TextCopy.h"

namespace kestrun {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

class LineReader {
public:
    explicit LineReader(const char* line) : at_(line) {}

    // A decimal integer as %d reads it; values beyond the int range saturate.
    bool number(std::int32_t& value) {
        skip_blanks();
        bool negative = false;
        if (*at_ == '+' || *at_ == '-')
            negative = *at_++ == '-';
        if (*at_ < '0' || *at_ > '9')
            return false;
        long long magnitude = 0;
        for (; *at_ >= '0' && *at_ <= '9'; ++at_) {
            if (magnitude <= INT_MAX)
                magnitude = magnitude * 10 + (*at_ - '0');
        }
        if (negative)
            value = magnitude > -static_cast<long long>(INT_MIN)
                        ? INT_MIN
                        : static_cast<std::int32_t>(-magnitude);
        else
            value = magnitude > INT_MAX ? INT_MAX : static_cast<std::int32_t>(magnitude);
        return true;
    }

    // An opening double quote, then at least one character up to the next quote or line end.
    bool quoted_name(char (&name)[32]) {
        skip_blanks();
        if (*at_ != '"')
            return false;
        const char* start = ++at_;
        while (*at_ != '\0' && *at_ != '"')
            ++at_;
        auto length = static_cast<std::size_t>(at_ - start);
        if (length == 0)
            return false;
        copy_text(name, sizeof name, start, length);
        return true;
    }

private:
    void skip_blanks() {
        while (is_blank(*at_))
            ++at_;
    }

    const char* at_;
};

// Cuts the next line out of `text` in place; null when none is left.
char* next_line(char*& text) {
    while (*text == '\n')
        ++text;
    if (*text == '\0')
        return nullptr;
    char* line = text;
    while (*text != '\0' && *text != '\n')
        ++text;
    if (*text == '\n')
        *text++ = '\0';
    return line;
}

} // namespace

bool parse_player_line(const char* line, int server_type, PlayerRecord& record) {
    record.score = 0;
    record.ping = 0;
    record.name[0] = '\0';
    LineReader reader(line);
    if (server_type == 1) {
        record.userid = 0;
        std::int32_t minutes;
        return reader.number(record.userid) && reader.number(record.score) &&
               reader.number(minutes) && reader.number(record.ping) &&
               reader.quoted_name(record.name);
    }
    return reader.number(record.score) && reader.number(record.ping) &&
           reader.quoted_name(record.name);
}

int parse_player_lines(char* reply, int server_type, PlayerRecord (&players)[64]) {
    int header_lines = server_type == 1 ? 1 : 2;
    char* rest = reply;
    for (int skipped = 0; skipped < header_lines && next_line(rest) != nullptr; ++skipped) {
    }
    int stored = 0;
    while (stored < kMaxPlayers) {
        char* line = next_line(rest);
        if (line == nullptr)
            break;
        parse_player_line(line, server_type, players[stored++]);
    }
    if (stored < kMaxPlayers)
        players[stored].name[0] = '\0';
    return stored;
}

} // namespace kestrun
