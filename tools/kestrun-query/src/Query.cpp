#include "Query.h"

#include <cstring>

#include "kestrun/CQServer.h"
#include "kestrun/core/ReplyHead.h"

namespace kestrun::query {
namespace {

// The text of a fixed-size field that should, but might not, hold a terminating zero.
template <std::size_t N>
std::string fieldText(const char (&field)[N]) {
    const void* zero = std::memchr(field, '\0', N);
    return std::string(field,
                       zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : N);
}

} // namespace

std::optional<StatusSnapshot> queryStatus(CQServer& server, GameType type) {
    if (server.get_status() == nullptr)
        return std::nullopt;
    return statusSnapshot(server, type);
}

StatusSnapshot statusSnapshot(CQServer& server, GameType type) {
    StatusSnapshot status;
    status.type = type;
    status.address = server.get_ip_address();
    status.port = server.get_udp_port();
    for (const ServerKey& entry : server.keys) {
        if (entry.key[0] == '\0')
            break;
        status.keys.push_back({fieldText(entry.key), fieldText(entry.value)});
    }
    for (const PlayerRecord& record : server.players) {
        if (record.name[0] == '\0')
            break;
        status.players.push_back(
            {fieldText(record.name), record.score, record.ping, record.userid});
    }
    return status;
}

std::optional<std::string> queryRcon(CQServer& server, GameType type, const std::string& command) {
    const char* reply = server.rcon(command.c_str());
    if (reply == nullptr)
        return std::nullopt;
    return std::string(core::withoutPrintHead(reply, type));
}

} // namespace kestrun::query
