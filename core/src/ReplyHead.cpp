// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/ReplyHead.h"

namespace kestrun::core {
std::string_view withoutPrintHead(std::string_view reply, GameType type) {
    std::string_view head = printHead(type);
    if (reply.starts_with(head))
        reply.remove_prefix(head.size());
    return reply;
}

GameType statusReplyGame(std::string_view reply) {
    if (reply.starts_with(kOutOfBand))
        reply.remove_prefix(kOutOfBand.size());
    return gameOfStatusReply(reply, false);
}

} // namespace kestrun::core
