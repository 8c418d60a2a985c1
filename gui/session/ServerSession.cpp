#include "session/ServerSession.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "kestrun/core/Detection.h"
#include "kestrun/core/ReplyHead.h"

namespace core = kestrun::core;

namespace {

QByteArray Bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

ServerSession::ServerSession() : server_(3, "127.0.0.1", 27960, "") {}

core::GameType ServerSession::Type() {
    return core::gameTypeFromLibraryCode(server_.get_type());
}

QByteArray ServerSession::PlayerLimit() {
    const char* limit = "0";
    switch (Type()) {
    case core::GameType::QuakeWorld:
    case core::GameType::Quake2:
        limit = server_.get_key("maxclients");
        break;
    case core::GameType::Quake3:
        limit = server_.get_key("sv_maxclients");
        break;
    case core::GameType::Unknown:
        break;
    }
    return limit ? QByteArray(limit) : QByteArray();
}

int ServerSession::ApplyNow(const Settings& settings) {
    detectionReply_ = false;
    int resolved = server_.set_address(settings.address.constData());
    server_.set_udp_port(settings.port);
    server_.set_rcon_password(settings.password.constData());
    if (settings.type != core::GameType::Unknown)
        server_.set_type(core::libraryCode(settings.type));
    return resolved;
}

core::GameType ServerSession::DetectTypeNow() {
    core::GameType found = core::detectGameType(server_);
    detectionReply_ = found != core::GameType::Unknown;
    return found;
}

bool ServerSession::QueryStatusNow() {
    if (std::exchange(detectionReply_, false))
        return true;
    return server_.get_status() != nullptr;
}

ServerSession::Reply ServerSession::RconNow(const QByteArray& command) {
    detectionReply_ = false;
    Reply reply;
    const char* answer = server_.rcon(command.constData());
    if (answer == nullptr || *answer == '\0')
        return reply;
    reply.answered = true;
    reply.text = Bytes(core::withoutPrintHead({answer, std::strlen(answer)}, Type()));
    return reply;
}

ServerSession::Variables ServerSession::ListConsoleVariablesNow() {
    detectionReply_ = false;
    const char* answer = server_.rcon("cvarlist");
    if (answer == nullptr)
        return std::nullopt;
    // Parsed at once: the handle's buffer serves its next exchange.
    return core::parseConsoleVariables(
        core::withoutPrintHead({answer, std::strlen(answer)}, Type()));
}
