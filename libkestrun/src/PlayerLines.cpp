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
    explicit LineReader(std::string_view line)
        : at_(line.data()), end_(line.data() + line.size()) {}

    // A decimal integer as %d reads it; values beyond the int range saturate.
    bool number(std::int32_t& value) {
        skip_blanks();
        bool negative = false;
        if (at_ < end_ && (*at_ == '+' || *at_ == '-'))
            negative = *at_++ == '-';
        if (at_ == end_ || *at_ < '0' || *at_ > '9')
            return false;
        long long magnitude = 0;
        for (; at_ < end_ && *at_ >= '0' && *at_ <= '9'; ++at_) {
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
        if (at_ == end_ || *at_ != '"')
            return false;
        const char* start = ++at_;
        while (at_ < end_ && *at_ != '\0' && *at_ != '"')
            ++at_;
        auto length = static_cast<std::size_t>(at_ - start);
        if (length == 0)
            return false;
        copy_text(name, sizeof name, start, length);
        return true;
    }

private:
    void skip_blanks() {
        while (at_ < end_ && is_blank(*at_))
            ++at_;
    }

    const char* at_;
    const char* end_;
};

// The next non-empty line of `text`, without its newline; false when none is left.
bool next_line(const char*& text, std::string_view& line) {
    while (*text == '\n')
        ++text;
    if (*text == '\0')
        return false;
    const char* start = text;
    while (*text != '\0' && *text != '\n')
        ++text;
    line = std::string_view(start, static_cast<std::size_t>(text - start));
    return true;
}

} // namespace

bool parse_player_line(std::string_view line, int server_type, PlayerRecord& record) {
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

int parse_player_lines(const char* reply, int server_type,
                       PlayerRecord (&players)[kPlayerTableSize]) {
    int header_lines = server_type == 1 ? 1 : 2;
    const char* rest = reply;
    std::string_view line;
    for (int skipped = 0; skipped < header_lines && next_line(rest, line); ++skipped) {
    }
    int stored = 0;
    while (stored < kMaxPlayers && next_line(rest, line))
        parse_player_line(line, server_type, players[stored++]);
    if (stored < kMaxPlayers)
        players[stored].name[0] = '\0';
    return stored;
}

} // namespace kestrun
