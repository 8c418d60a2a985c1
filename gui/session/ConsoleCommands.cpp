#include "session/ConsoleCommands.h"

using kestrun::core::GameType;

QByteArray ChangeKeyCommand(const QByteArray& key, const QByteArray& value, GameType type) {
    if (key == "mapname")
        return "map " + value;
    if (type == GameType::QuakeWorld)
        return key + " \"" + value + "\"";
    return "set " + key + " \"" + value + "\"";
}

QByteArray KickCommand(const PlayerRecord& player, const QByteArray& shownName, GameType type) {
    if (type == GameType::QuakeWorld)
        return "kick " + QByteArray::number(player.userid);
    return "kick \"" + shownName + '"';
}
