// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayerLines.h"
#include "GameCodes.h"

#include "StatusReply.h"
#include "TextCopy.h"

namespace kestrun {
namespace {

bool store(const PlayerLine& player, bool quakeworld, PlayerRecord& record) {
    if (player.name.empty())
        return false;
    if (quakeworld)
        record.userid = player.userid;
    record.score = player.score;
    record.ping = player.ping;
    copy_text(record.name, sizeof record.name, player.name.data(), player.name.size());
    return true;
}

} // namespace

bool parse_player_line(std::string_view line, int server_type, PlayerRecord& record) {
    PlayerLine player;
    bool quakeworld = server_type == game_code::quakeworld;
    return read_player_line(line, quakeworld, player) && store(player, quakeworld, record);
}

int parse_player_lines(std::string_view reply, int server_type,
                       PlayerRecord (&players)[kPlayerTableSize]) {
    const StatusLayout layout = status_layout(reply, status_dialect(reply, server_type));
    int stored = 0;
    std::size_t at = 0;
    PlayerLine player;
    while (stored < kMaxPlayers &&
           next_player_line(layout.players, at, layout.quakeworld, player)) {
        if (store(player, layout.quakeworld, players[stored]))
            ++stored;
    }
    if (stored < kMaxPlayers)
        players[stored].name[0] = '\0';
    return stored;
}

} // namespace kestrun
