// SPDX-License-Identifier: GPL-3.0-or-later
#include "Output.h"

#include <algorithm>

#include "Json.h"
#include "ShownText.h"
#include "Terminal.h"
#include "kestrun/CQServer.h"
#include "kestrun/core/HostPort.h"

namespace kestrun::query {
namespace {

void appendPadded(std::string& out, std::string_view text, std::size_t width, bool right) {
    std::size_t fill = width > text.size() ? width - text.size() : 0;
    if (right)
        out.append(fill, ' ');
    out += text;
    if (!right)
        out.append(fill, ' ');
}

struct Column {
    std::string_view title;
    std::vector<std::string> cells;
    std::size_t width = 0;
};

} // namespace

std::string renderStatusText(const StatusSnapshot& status, bool raw) {
    std::string out;
    out += core::displayName(status.type);
    out += " server at ";
    out += core::bracketedHost(status.address);
    out += ':';
    out += std::to_string(status.port);
    out += "\n\nKeys:";
    if (status.keys.empty())
        out += " none";
    out += '\n';
    std::size_t keyWidth = 0;
    for (const KeyEntry& entry : status.keys)
        keyWidth = std::max(keyWidth, terminalSafe(entry.key).size());
    for (const KeyEntry& entry : status.keys) {
        out += "  ";
        if (entry.value.empty()) {
            out += terminalSafe(entry.key);
        } else {
            appendPadded(out, terminalSafe(entry.key), keyWidth, false);
            out += "  ";
            out += terminalSafe(shownText(entry.value, status.type, raw));
        }
        out += '\n';
    }

    out += "\nPlayers: ";
    out += status.players.empty() ? std::string("none") : std::to_string(status.players.size());
    out += '\n';
    if (status.players.empty())
        return out;
    const bool teams = std::any_of(status.players.begin(), status.players.end(),
                                   [](const PlayerEntry& player) { return player.team >= 0; });
    std::vector<Column> columns;
    if (core::namesPlayersByUserid(status.type))
        columns.push_back({"userid", {}});
    columns.push_back({"score", {}});
    columns.push_back({"ping", {}});
    if (teams)
        columns.push_back({"team", {}});
    for (const PlayerEntry& player : status.players) {
        std::size_t column = 0;
        if (core::namesPlayersByUserid(status.type))
            columns[column++].cells.push_back(std::to_string(player.userid));
        columns[column++].cells.push_back(std::to_string(player.score));
        columns[column++].cells.push_back(std::to_string(player.ping));
        if (teams)
            columns[column++].cells.push_back(player.team >= 0 ? std::to_string(player.team) : "");
    }
    for (Column& column : columns) {
        column.width = column.title.size();
        for (const std::string& cell : column.cells)
            column.width = std::max(column.width, cell.size());
    }
    out += ' ';
    for (const Column& column : columns) {
        out += ' ';
        appendPadded(out, column.title, column.width, true);
        out += ' ';
    }
    out += " name\n";
    for (std::size_t row = 0; row < status.players.size(); ++row) {
        out += ' ';
        for (const Column& column : columns) {
            out += ' ';
            appendPadded(out, column.cells[row], column.width, true);
            out += ' ';
        }
        out += ' ';
        out += terminalSafe(shownText(status.players[row].name, status.type, raw));
        out += '\n';
    }
    return out;
}

std::string renderStatusJson(const StatusSnapshot& status) {
    std::string out = "{\"type\": ";
    appendJsonString(out, core::commandLineName(status.type));
    out += ", \"address\": ";
    appendJsonString(out, status.address);
    out += ", \"port\": ";
    out += std::to_string(status.port);
    out += ", ";
    appendStatusTables(out, status);
    out += "}\n";
    return out;
}

void appendStatusTables(std::string& out, const StatusSnapshot& status) {
    out += "\"keys\": [";
    for (std::size_t i = 0; i < status.keys.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += "{\"key\": ";
        appendJsonString(out, status.keys[i].key);
        out += ", \"value\": ";
        appendJsonString(out, status.keys[i].value);
        out += '}';
    }
    out += "], ";
    appendPlayers(out, status);
}

void appendPlayers(std::string& out, const StatusSnapshot& status) {
    out += "\"players\": [";
    for (std::size_t i = 0; i < status.players.size(); ++i) {
        const PlayerEntry& player = status.players[i];
        if (i > 0)
            out += ", ";
        out += "{\"name\": ";
        appendJsonString(out, player.name);
        out += ", \"score\": ";
        out += std::to_string(player.score);
        out += ", \"ping\": ";
        out += std::to_string(player.ping);
        if (core::namesPlayersByUserid(status.type)) {
            out += ", \"userid\": ";
            out += std::to_string(player.userid);
        }
        if (player.team >= 0) {
            out += ", \"team\": ";
            out += std::to_string(player.team);
        }
        out += '}';
    }
    out += ']';
}

std::string renderRconText(const RconReply& reply, GameType type, bool raw) {
    std::string out = terminalSafe(shownText(reply.text, type, raw), true);
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    if (reply.cut)
        out += "[kestrun-query: the reply was longer than " + std::to_string(kReplyCapacity) +
               " bytes and is cut there]\n";
    return out;
}

std::string renderRconJson(const RconReply& reply) {
    std::string out = "{\"reply\": ";
    appendJsonString(out, reply.text);
    out += reply.cut ? ", \"cut\": true" : ", \"cut\": false";
    out += reply.refused ? ", \"refused\": true}\n" : ", \"refused\": false}\n";
    return out;
}

} // namespace kestrun::query
