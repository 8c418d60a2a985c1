// SPDX-License-Identifier: GPL-3.0-or-later
// The handle's view of its last reply: the two tables and the complete, non-allocating view.
#include "kestrun/CQServer.h"

#include <string_view>

#include "InfoString.h"
#include "PlayerLines.h"
#include "StatusCursor.h"
#include "StatusReply.h"

int CQServer::get_keys() {
    if (status() == nullptr)
        return -1;
    kestrun::parse_info_string({reply_text, reply_length}, keys, server_type);
    return 0;
}

int CQServer::get_players() {
    if (status() == nullptr)
        return -1;
    kestrun::parse_player_lines({reply_text, reply_length}, server_type, players);
    return 0;
}

char* CQServer::get_key(const char* name) {
    return name == nullptr ? nullptr : kestrun::find_key(keys, name);
}

char* CQServer::get_status() {
    char* reply = status();
    if (reply == nullptr)
        return nullptr;
    const std::string_view text(reply_text, reply_length);
    kestrun::parse_info_string(text, keys, server_type);
    kestrun::parse_player_lines(text, server_type, players);
    return reply;
}

int CQServer::next_status_pair(int& cursor, StatusPair& pair) {
    if (!reply_taken || reply_dialect == 0)
        return -1;
    const std::string_view info =
        kestrun::status_layout(std::string_view(reply_text, reply_length), reply_dialect).info;
    std::size_t at;
    kestrun::InfoPair found;
    if (!kestrun::cursor_offset(cursor, info.size(), at) ||
        !kestrun::next_info_pair(info, at, found))
        return -1;
    cursor = static_cast<int>(at) + 1;
    pair = {found.key.data(), found.key.size(), found.value.data(), found.value.size()};
    return 0;
}

int CQServer::next_status_player(int& cursor, StatusPlayer& player) {
    if (!reply_taken || reply_dialect == 0)
        return -1;
    const kestrun::StatusLayout layout =
        kestrun::status_layout(std::string_view(reply_text, reply_length), reply_dialect);
    std::size_t at;
    kestrun::PlayerLine found;
    if (!kestrun::cursor_offset(cursor, layout.players.size(), at) ||
        !kestrun::next_player_line(layout.players, at, layout.quakeworld, found))
        return -1;
    cursor = static_cast<int>(at) + 1;
    player = {found.name.data(), found.name.size(), found.userid,      found.score,
              found.ping,        found.team,        found.line.data(), found.line.size()};
    return 0;
}

const char* CQServer::get_reply(std::size_t& length, bool& cut) {
    length = reply_taken ? reply_length : 0;
    cut = reply_taken && reply_cut;
    return reply_taken ? reply_text : nullptr;
}
