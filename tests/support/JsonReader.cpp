// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/JsonReader.h"

namespace kestrun::query::test {

std::optional<Json> parseJson(std::string_view text, std::string* error) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& failure) {
        if (error)
            *error = failure.what();
        return std::nullopt;
    }
}

std::string latin1(const Json& value) {
    if (!value.is_string())
        return "<not a string>";
    // nlohmann-json has checked the UTF-8: a character below U+0100 is one byte, or C2/C3 and one.
    const std::string& utf8 = value.get_ref<const std::string&>();
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            bytes += static_cast<char>(lead);
        } else if ((lead == 0xC2 || lead == 0xC3) && i + 1 < utf8.size()) {
            auto next = static_cast<unsigned char>(utf8[++i]);
            bytes += static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F));
        } else {
            return "<beyond Latin-1>";
        }
    }
    return bytes;
}

const Json* member(const Json& object, std::string_view name) {
    if (!object.is_object())
        return nullptr;
    auto found = object.find(std::string(name));
    return found == object.end() ? nullptr : &*found;
}

std::vector<std::string> memberNames(const Json& object) {
    std::vector<std::string> names;
    if (object.is_object()) {
        for (auto it = object.begin(); it != object.end(); ++it)
            names.push_back(it.key());
    }
    return names;
}

} // namespace kestrun::query::test
