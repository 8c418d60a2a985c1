/*
 * A strict recursive-descent JSON parser that builds a tree of JsonValue, with helpers to look
 * into that tree. parseJson makes a Reader for each text; its document method parses a single
 * value, and arrays and objects call back into parseValue for their contents. The parse methods
 * share one position that moves only forward, and an empty optional passed up through them means
 * failure. Strings are decoded into code points, which lets isValidUtf8 reuse the string parser as
 * an encoding check.
 */
#include "MiniJson.h"

namespace kestrun::query::test {
namespace {

// Serves one document: neither the position nor the error is reset. It holds only a view, so the
// text must outlive it. Each parse method expects the position on its first character and on
// success leaves it just past its last.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::optional<JsonValue> document() {
        skipSpace();
        std::optional<JsonValue> value = parseValue(0);
        if (!value)
            return std::nullopt;
        skipSpace();
        // The value must be the whole input: "1 2" fails with trailing text at byte 2.
        if (pos_ != text_.size())
            return fail("trailing text");
        return value;
    }

    std::string error;

private:
    // Returns nullopt_t so that a method with any optional result can write "return fail(...)".
    // Only the first message is kept, because the innermost failure is nearest the cause.
    std::nullopt_t fail(const std::string& why) {
        if (error.empty())
            error = why + " at byte " + std::to_string(pos_);
        return std::nullopt;
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    // Call only when atEnd() is false. The unsigned type makes bytes from 0x80 up compare as 128
    // to 255, which the UTF-8 range checks rely on.
    unsigned char peek() const { return static_cast<unsigned char>(text_[pos_]); }

    void skipSpace() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++pos_;
    }

    // Moves the position only on a match. Near the end substr returns a shorter piece, which then
    // compares unequal. What follows the word is left to the caller: in "truex" the x is found as
    // trailing text.
    bool literal(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word)
            return false;
        pos_ += word.size();
        return true;
    }

    // The depth bounds the recursion, and with it the stack a deeply nested input can use. The
    // outermost value has depth 0 and each container adds one, so a value at depth 64 is accepted
    // and one at 65 fails.
    std::optional<JsonValue> parseValue(int depth) {
        if (depth > 64)
            return fail("nested too deeply");
        if (atEnd())
            return fail("value expected");
        JsonValue value;
        switch (peek()) {
        case '{':
            return parseObject(depth);
        case '[':
            return parseArray(depth);
        case '"': {
            std::optional<std::u32string> text = parseString();
            if (!text)
                return std::nullopt;
            value.kind = JsonValue::Kind::String;
            value.text = std::move(*text);
            return value;
        }
        case 't':
        case 'f':
        case 'n':
            // Only the kind is set for false, and nothing at all for null, so both rely on the
            // defaults of a fresh JsonValue.
            if (literal("true")) {
                value.kind = JsonValue::Kind::Bool;
                value.boolean = true;
            } else if (literal("false")) {
                value.kind = JsonValue::Kind::Bool;
            } else if (!literal("null")) {
                return fail("bad literal");
            }
            return value;
        default:
            // Any other character lands here too, so a stray letter is reported as "number
            // expected".
            return parseNumber();
        }
    }

    // Checks the JSON grammar by hand before converting, because std::stod alone would also take
    // forms such as leading spaces, a plus sign, hex or "inf".
    std::optional<JsonValue> parseNumber() {
        std::size_t start = pos_;
        if (!atEnd() && peek() == '-')
            ++pos_;
        if (atEnd() || peek() < '0' || peek() > '9')
            return fail("number expected");
        // A leading zero ends the integer part. In "01" the number is 0 and the 1 is left over for
        // the caller to reject.
        if (peek() == '0') {
            ++pos_;
        } else {
            while (!atEnd() && peek() >= '0' && peek() <= '9')
                ++pos_;
        }
        if (!atEnd() && peek() == '.') {
            ++pos_;
            if (atEnd() || peek() < '0' || peek() > '9')
                return fail("digit expected");
            while (!atEnd() && peek() >= '0' && peek() <= '9')
                ++pos_;
        }
        if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
            ++pos_;
            if (!atEnd() && (peek() == '+' || peek() == '-'))
                ++pos_;
            if (atEnd() || peek() < '0' || peek() > '9')
                return fail("digit expected");
            while (!atEnd() && peek() >= '0' && peek() <= '9')
                ++pos_;
        }
        JsonValue value;
        value.kind = JsonValue::Kind::Number;
        value.number = std::stod(std::string(text_.substr(start, pos_ - start)));
        return value;
    }

    // Reads four hex digits of either case: "00e9" gives 14 * 16 + 9 = 233. It sets no message
    // itself; on a bad digit the position stays there, so the caller's message points at it.
    std::optional<unsigned> hex4() {
        if (text_.size() - pos_ < 4)
            return std::nullopt;
        unsigned result = 0;
        for (int i = 0; i < 4; ++i) {
            unsigned char c = peek();
            unsigned digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return std::nullopt;
            result = result * 16 + digit;
            ++pos_;
        }
        return result;
    }

    // One UTF-8 sequence starting at pos_.
    std::optional<char32_t> utf8() {
        // The caller has checked that a byte is left. C0 and C1 could only start overlong forms,
        // and F5 and above only values past 0x10FFFF, so they fail as lead bytes along with stray
        // continuation bytes.
        unsigned char lead = peek();
        int more;
        char32_t value;
        if (lead < 0x80) {
            ++pos_;
            return lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            value = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            value = lead & 0x07;
        } else {
            return fail("invalid UTF-8 lead byte");
        }
        ++pos_;
        for (int i = 0; i < more; ++i) {
            if (atEnd() || (peek() & 0xC0) != 0x80)
                return fail("invalid UTF-8 continuation");
            // Each continuation byte adds six bits: for C3 A9 the lead leaves 3, and 3 * 64 + 0x29
            // is 0xE9.
            value = (value << 6) | (peek() & 0x3F);
            ++pos_;
        }
        // Well-formed bytes can still encode a forbidden value: E0 80 80 is an overlong zero, and
        // ED A0 80 is the surrogate 0xD800.
        if ((more == 2 && value < 0x800) || (more == 3 && value < 0x10000) || value > 0x10FFFF ||
            (value >= 0xD800 && value <= 0xDFFF))
            return fail("invalid UTF-8 value");
        return value;
    }

    std::optional<std::u32string> parseString() {
        // Both callers have already seen the quote, so it is skipped unchecked.
        ++pos_; // the opening quote
        std::u32string result;
        for (;;) {
            if (atEnd())
                return fail("unterminated string");
            unsigned char c = peek();
            if (c == '"') {
                ++pos_;
                return result;
            }
            // Only codes below 0x20 must be escaped in JSON; a raw DEL is accepted.
            if (c < 0x20)
                return fail("raw control character in string");
            if (c != '\\') {
                std::optional<char32_t> point = utf8();
                if (!point)
                    return std::nullopt;
                result += *point;
                continue;
            }
            ++pos_;
            if (atEnd())
                return fail("unterminated escape");
            char escape = static_cast<char>(peek());
            // Stepping past the escape letter first puts hex4 on the first digit after a "u".
            ++pos_;
            switch (escape) {
            case '"':
                result += U'"';
                break;
            case '\\':
                result += U'\\';
                break;
            case '/':
                result += U'/';
                break;
            case 'b':
                result += U'\b';
                break;
            case 'f':
                result += U'\f';
                break;
            case 'n':
                result += U'\n';
                break;
            case 'r':
                result += U'\r';
                break;
            case 't':
                result += U'\t';
                break;
            case 'u': {
                std::optional<unsigned> unit = hex4();
                if (!unit)
                    return fail("bad \\u escape");
                char32_t point = *unit;
                // A low surrogate is valid only as the second half of a pair, which is consumed
                // below and so never reaches this check.
                if (point >= 0xDC00 && point <= 0xDFFF)
                    return fail("lone low surrogate");
                if (point >= 0xD800 && point <= 0xDBFF) {
                    if (!literal("\\u"))
                        return fail("lone high surrogate");
                    std::optional<unsigned> low = hex4();
                    if (!low || *low < 0xDC00 || *low > 0xDFFF)
                        return fail("bad low surrogate");
                    // Joins the ten low bits of each half: D83D and DE00 give 0x10000 + 0xF400 +
                    // 0x200 = 0x1F600.
                    point = 0x10000 + ((point - 0xD800) << 10) + (*low - 0xDC00);
                }
                result += point;
                break;
            }
            default:
                return fail("unknown escape");
            }
        }
    }

    std::optional<JsonValue> parseArray(int depth) {
        ++pos_;
        JsonValue value;
        value.kind = JsonValue::Kind::Array;
        skipSpace();
        // The empty array is handled before the loop, so inside it a value must follow each comma
        // and "[1,]" fails.
        if (!atEnd() && peek() == ']') {
            ++pos_;
            return value;
        }
        for (;;) {
            skipSpace();
            std::optional<JsonValue> item = parseValue(depth + 1);
            if (!item)
                return std::nullopt;
            value.items.push_back(std::move(*item));
            skipSpace();
            if (atEnd())
                return fail("unterminated array");
            if (peek() == ']') {
                ++pos_;
                return value;
            }
            if (peek() != ',')
                return fail("',' or ']' expected");
            ++pos_;
        }
    }

    std::optional<JsonValue> parseObject(int depth) {
        ++pos_;
        JsonValue value;
        value.kind = JsonValue::Kind::Object;
        skipSpace();
        // As with arrays, a closing brace is accepted only here or after a member, so a trailing
        // comma fails with "member name expected".
        if (!atEnd() && peek() == '}') {
            ++pos_;
            return value;
        }
        for (;;) {
            skipSpace();
            if (atEnd() || peek() != '"')
                return fail("member name expected");
            std::optional<std::u32string> name = parseString();
            if (!name)
                return std::nullopt;
            for (const auto& member : value.members)
                if (member.name == *name)
                    return fail("duplicate member name");
            skipSpace();
            if (atEnd() || peek() != ':')
                return fail("':' expected");
            ++pos_;
            skipSpace();
            std::optional<JsonValue> item = parseValue(depth + 1);
            if (!item)
                return std::nullopt;
            // Appending keeps the members in source order, which names() then reports.
            value.members.push_back(JsonMember{std::move(*name), std::move(*item)});
            skipSpace();
            if (atEnd())
                return fail("unterminated object");
            if (peek() == '}') {
                ++pos_;
                return value;
            }
            if (peek() != ',')
                return fail("',' or '}' expected");
            ++pos_;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace

// Gives null both for a missing member and for a value that is not an object. The pointer leads
// into this value's own members, so it lasts only as long as they do. The name is widened
// character by character, which suits ASCII names.
const JsonValue* JsonValue::find(std::string_view name) const {
    if (kind != Kind::Object)
        return nullptr;
    std::u32string wanted(name.begin(), name.end());
    for (const auto& member : members)
        if (member.name == wanted)
            return &member.value;
    return nullptr;
}

std::vector<std::string> JsonValue::names() const {
    std::vector<std::string> result;
    for (const auto& member : members) {
        std::string name;
        // The cast keeps one byte per code point, so only names up to 0xFF come through unchanged.
        for (char32_t point : member.name)
            name += static_cast<char>(point);
        result.push_back(name);
    }
    return result;
}

// Turns each code point back into one byte, so U+00E9 becomes 0xE9. A value that is not a string,
// or a single code point above 0xFF, makes the whole result empty rather than a shortened string.
std::optional<std::string> JsonValue::latin1() const {
    if (kind != Kind::String)
        return std::nullopt;
    std::string bytes;
    for (char32_t point : text) {
        if (point > 0xFF)
            return std::nullopt;
        bytes += static_cast<char>(point);
    }
    return bytes;
}

std::optional<JsonValue> parseJson(std::string_view text, std::string* error) {
    Reader reader(text);
    std::optional<JsonValue> value = reader.document();
    // The error string is written only on failure and keeps its old content on success, so the
    // returned optional is what tells the two apart.
    if (!value && error != nullptr)
        *error = reader.error;
    return value;
}

bool isValidUtf8(std::string_view bytes) {
    // A JSON string of the raw bytes (with quotes and backslashes kept out) checks the encoding.
    std::string quoted = "\"";
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        // The space is ASCII like the bytes it replaces and cannot continue a sequence, so a
        // multi-byte character broken off before one of them still fails.
        if (byte == '"' || byte == '\\' || byte < 0x20)
            quoted += ' ';
        else
            quoted += c;
    }
    // The closing quote also exposes a sequence cut short at the end: after a final C3 the parser
    // finds the quote where a continuation byte is due. Empty input becomes an empty string and
    // counts as valid.
    quoted += '"';
    return parseJson(quoted).has_value();
}

} // namespace kestrun::query::test
