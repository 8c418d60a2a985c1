// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/ConsoleCommands.h"

#include "kestrun/core/RconRequest.h"

using kestrun::core::GameType;

QByteArray ChangeKeyCommand(const QByteArray& key, const QByteArray& value, GameType type) {
    if (key == "mapname")
        return "map " + value;
    const std::string_view set = kestrun::core::setKeyCommand(type);
    return QByteArray(set.data(), qsizetype(set.size())) + key + " \"" + value + "\"";
}

QByteArray ChangeKeyProblem(const QByteArray& value, GameType type) {
    if (!value.contains(' ') && !value.contains('\t'))
        return {};
    return QByteArray::fromStdString(kestrun::core::blankValueProblem(type));
}

QByteArray KickCommand(std::int32_t userid, const QByteArray& name, GameType type) {
    if (kestrun::core::namesPlayersByUserid(type))
        return "kick " + QByteArray::number(userid);
    return "kick \"" + name + '"';
}
