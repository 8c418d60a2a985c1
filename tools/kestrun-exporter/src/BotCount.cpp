// SPDX-License-Identifier: GPL-3.0-or-later
#include "BotCount.h"

#include <charconv>

namespace kestrun::exporter {
namespace {

std::optional<int> count(std::optional<std::string_view> text) {
    if (!text)
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc{} || end != text->data() + text->size() || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<int> botCount(std::optional<std::string_view> bots,
                            std::optional<std::string_view> humans, int players) {
    if (const std::optional<int> told = count(bots))
        return *told <= players ? told : std::nullopt;
    if (const std::optional<int> people = count(humans))
        return *people <= players ? std::optional<int>(players - *people) : std::nullopt;
    return std::nullopt;
}

} // namespace kestrun::exporter
