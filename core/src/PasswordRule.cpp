// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/PasswordRule.h"

#include <algorithm>

#include "kestrun/core/RconRequest.h"

namespace kestrun::core {

std::string passwordProblem(std::string_view password) {
    for (char c : password) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F)
            return "the rcon password holds a blank or a control character, which a server splits "
                   "off: it can never match";
    }
    if (password.size() > kMaxPasswordLength)
        return "the rcon password is longer than 63 bytes, which cannot be sent";
    return {};
}

std::string rconCommandProblem(std::string_view password, std::string_view command, GameType type) {
    const std::size_t room =
        longestRconCommand(type, std::min(password.size(), kMaxPasswordLength));
    if (command.size() <= room)
        return {};
    return "the rcon command is longer than one request can carry (" + std::to_string(room) +
           " bytes with this password)";
}

} // namespace kestrun::core
