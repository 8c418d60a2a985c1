#include "session/ConsoleCommands.h"

#include <string_view>

using kestrun::core::GameType;

QByteArray ChangeKeyCommand(const QByteArray& key, const QByteArray& value, GameType type) {
    if (key == "mapname")
        return "map " + value;
    if (type == GameType::QuakeWorld)
        return key + " \"" + value + "\"";
    return "set " + key + " \"" + value + "\"";
}

QByteArray ChangeKeyProblem(const QByteArray& value, GameType type) {
    if (kestrun::core::rconKeepsQuotes(type) || (!value.contains(' ') && !value.contains('\t')))
        return {};
    const std::string_view game = kestrun::core::displayName(type);
    return QByteArray(game.data(), static_cast<qsizetype>(game.size())) +
           " servers cannot take a value with blanks over rcon: they rebuild the command from its "
           "words, without its quotes.";
}

QByteArray KickCommand(std::int32_t userid, const QByteArray& name, GameType type) {
    if (type == GameType::QuakeWorld)
        return "kick " + QByteArray::number(userid);
    return "kick \"" + name + '"';
}
