// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/ServerEntry.h"

#include <algorithm>

#include "kestrun/core/HostPort.h"

namespace kestrun::core {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A run of at most `width` characters that are not ':'; false when it is empty.
bool takeField(std::string_view text, std::size_t& at, std::size_t width, std::string& field) {
    std::size_t start = at;
    while (at < text.size() && at - start < width && text[at] != ':')
        ++at;
    field = std::string(text.substr(start, at - start));
    return !field.empty();
}

bool takeColon(std::string_view text, std::size_t& at) {
    if (at >= text.size() || text[at] != ':')
        return false;
    ++at;
    return true;
}

// Where the fields behind the address begin: the colons of a bracketed address are its own.
std::size_t afterAddress(std::string_view entry) {
    std::size_t close = entry.starts_with('[') ? entry.find(']') : std::string_view::npos;
    return close == std::string_view::npos ? 0 : close + 1;
}

std::size_t thirdColon(std::string_view entry) {
    std::size_t at = afterAddress(entry);
    for (int i = 0; i < 3; ++i) {
        at = entry.find(':', i == 0 ? at : at + 1);
        if (at == std::string_view::npos)
            return at;
    }
    return at;
}

} // namespace

// A bracketed IPv6 address, at most 63 characters between the brackets; false when there is none.
bool takeBracketedAddress(std::string_view text, std::size_t& at, std::string& address) {
    if (!text.starts_with('['))
        return false;
    std::size_t close = text.find(']');
    if (close == std::string_view::npos || close == 1 || close > 64)
        return false;
    address = std::string(text.substr(1, close - 1));
    at = close + 1;
    return true;
}

ServerAddress ServerEntryFields::server() const {
    return {address, parsePort(port).value_or(0), gameTypeFromSettingsCode(type)};
}

ServerEntryFields scanServerEntry(std::string_view entry) {
    ServerEntryFields fields;
    std::size_t at = 0;
    bool address = entry.starts_with('[') ? takeBracketedAddress(entry, at, fields.address)
                                          : takeField(entry, at, 63, fields.address);
    if (!address || !takeColon(entry, at) || !takeField(entry, at, 5, fields.port) ||
        !takeColon(entry, at) || !takeField(entry, at, 2, fields.type) || !takeColon(entry, at))
        return fields;
    while (at < entry.size() && isBlank(entry[at]))
        ++at;
    std::size_t start = at;
    while (at < entry.size() && at - start < 63 && !isBlank(entry[at]))
        ++at;
    fields.password = std::string(entry.substr(start, at - start));
    return fields;
}

std::string storedForm(std::string_view entry) {
    std::size_t colon = thirdColon(entry);
    return std::string(colon == std::string_view::npos ? entry : entry.substr(0, colon));
}

std::string entryPassword(std::string_view entry) {
    std::size_t colon = thirdColon(entry);
    return colon == std::string_view::npos ? std::string() : std::string(entry.substr(colon + 1));
}

bool isServerStoredForm(std::string_view storedForm) {
    // A NUL would cut the address where it is handed on as a C string: another server than read.
    if (storedForm.find('\0') != std::string_view::npos)
        return false;
    std::string_view fields = storedForm.substr(afterAddress(storedForm));
    return std::count(fields.begin(), fields.end(), ':') == 2;
}

std::string joinServerEntry(std::string_view storedForm, std::string_view password) {
    if (!isServerStoredForm(storedForm))
        return std::string(storedForm);
    return std::string(storedForm) + ':' + std::string(password);
}

} // namespace kestrun::core
