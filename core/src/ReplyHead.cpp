// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/ReplyHead.h"

namespace kestrun::core {
namespace {
constexpr std::string_view kQuakeWorldHead = "\xff\xff\xff\xffn";
constexpr std::string_view kPrintHead = "\xff\xff\xff\xffprint\n";
} // namespace

std::string_view printHead(GameType type) {
    bool quakeWorldPrint = type == GameType::QuakeWorld || type == GameType::DarkPlaces;
    return quakeWorldPrint ? kQuakeWorldHead : kPrintHead;
}

std::string_view withoutPrintHead(std::string_view reply, GameType type) {
    std::string_view head = printHead(type);
    if (reply.starts_with(head))
        reply.remove_prefix(head.size());
    return reply;
}

GameType statusReplyGame(std::string_view reply) {
    bool print = reply.size() > kOutOfBand.size() && reply[kOutOfBand.size()] == 'p';
    return print ? GameType::Quake2 : GameType::QuakeWorld;
}

} // namespace kestrun::core
