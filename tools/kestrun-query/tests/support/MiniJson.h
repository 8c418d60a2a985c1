// A small strict JSON reader for checking kestrun-query's output in tests: it rejects invalid
// UTF-8, raw control characters in strings, duplicate object keys and trailing text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrun::query::test {

struct JsonMember;

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::u32string text;             // String: the code points
    std::vector<JsonValue> items;    // Array
    std::vector<JsonMember> members; // Object, in order

    bool isString() const { return kind == Kind::String; }
    bool isNumber() const { return kind == Kind::Number; }
    bool isArray() const { return kind == Kind::Array; }
    bool isObject() const { return kind == Kind::Object; }

    // The member of that ASCII name; null when absent or not an object.
    const JsonValue* find(std::string_view name) const;
    // Member names in order, each as Latin-1 bytes.
    std::vector<std::string> names() const;
    // The string read back as bytes, each code point one byte; nothing when one is above 0xFF.
    std::optional<std::string> latin1() const;
};

struct JsonMember {
    std::u32string name;
    JsonValue value;
};

// The value of `text`, or nothing (with the reason in `error` when given) when it is not
// exactly one valid JSON value in valid UTF-8, with optional white space around it.
std::optional<JsonValue> parseJson(std::string_view text, std::string* error = nullptr);

// Whether `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

} // namespace kestrun::query::test
