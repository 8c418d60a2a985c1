// SPDX-License-Identifier: GPL-3.0-or-later
// Reading kestrun-query's JSON back in tests, through nlohmann-json. Member order is kept, since
// the output's order is part of what the tests check.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace kestrun::query::test {

using Json = nlohmann::ordered_json;

// The value of `text`, or nothing (with the reason in `error` when given) when it is not exactly
// one JSON value in valid UTF-8.
std::optional<Json> parseJson(std::string_view text, std::string* error = nullptr);

// A JSON string read back as the bytes kestrun-query wrote it from, each character one Latin-1
// byte; "<not a string>" or "<beyond Latin-1>" when it is not such a string.
std::string latin1(const Json& value);

// The member of that name, or null.
const Json* member(const Json& object, std::string_view name);

// The member names of an object, in order.
std::vector<std::string> memberNames(const Json& object);

} // namespace kestrun::query::test
