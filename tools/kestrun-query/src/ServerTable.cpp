// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerTable.h"

#include <algorithm>
#include <array>
#include <vector>

#include "ShownText.h"
#include "Terminal.h"

namespace kestrun::query {
namespace {

constexpr std::array<std::string_view, 7> kHeadings = {"name",    "address", "game", "map",
                                                       "players", "ping",    "state"};
using Row = std::array<std::string, kHeadings.size()>;
using Widths = std::array<std::size_t, kHeadings.size()>;

// Columns on a terminal: a UTF-8 sequence takes one, as does every byte of other text.
std::size_t width(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

Row rowOf(const ServerResult& result, bool raw) {
    Row row;
    row[1] = result.server.hostPort();
    row[2] = resultType(result);
    if (!result.ok) {
        row[6] = result.error;
    } else {
        const core::ServerSummary& summary = result.summary;
        row[0] = shownText(summary.name, summary.type, raw);
        row[3] = shownText(summary.map, summary.type, raw);
        row[4] = std::to_string(summary.players);
        if (summary.maxPlayers >= 0)
            row[4] += "/" + std::to_string(summary.maxPlayers);
        row[5] = std::to_string(result.pingMs);
        row[6] = "up";
    }
    for (std::string& cell : row)
        cell = terminalSafe(cell);
    return row;
}

void appendRow(std::string& out, const Row& row, const Widths& widths) {
    std::string line;
    for (std::size_t column = 0; column < row.size(); ++column) {
        if (column > 0)
            line += "  ";
        line += row[column];
        if (column + 1 < row.size())
            line.append(widths[column] - width(row[column]), ' ');
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    out += line;
    out += '\n';
}

} // namespace

std::string renderServerTable(std::span<const ServerResult> results, bool raw) {
    std::vector<Row> rows;
    rows.reserve(results.size() + 1);
    rows.push_back({});
    std::copy(kHeadings.begin(), kHeadings.end(), rows.front().begin());
    for (const ServerResult& result : results)
        rows.push_back(rowOf(result, raw));
    Widths widths{};
    for (const Row& row : rows)
        for (std::size_t column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], width(row[column]));
    std::string out;
    for (const Row& row : rows)
        appendRow(out, row, widths);
    return out;
}

} // namespace kestrun::query
