#include "session/ServerSession.h"

#include <cstring>
#include <string_view>
#include <thread>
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
    case core::GameType::DarkPlaces:
        limit = server_.get_key("sv_maxclients");
        break;
    case core::GameType::Unknown:
        break;
    }
    return limit ? QByteArray(limit) : QByteArray();
}

void ServerSession::PaceStatus() {
    std::this_thread::sleep_for(
        pacing_.beforeStatus(serverKey_, core::RequestPacing::Clock::now()));
}

void ServerSession::PaceRcon() {
    std::this_thread::sleep_for(pacing_.beforeRcon(serverKey_, core::RequestPacing::Clock::now()));
}

int ServerSession::ApplyNow(const Settings& settings) {
    detectionReply_ = false;
    serverKey_ = settings.address.toStdString() + ':' + std::to_string(settings.port);
    int resolved = server_.set_address(settings.address.constData());
    server_.set_udp_port(settings.port);
    server_.set_rcon_password(settings.password.constData());
    if (settings.type != core::GameType::Unknown)
        server_.set_type(core::libraryCode(settings.type));
    return resolved;
}

// The first probe is a status request: a server known to be DarkPlaces gets it paced too.
core::GameType ServerSession::DetectTypeNow() {
    PaceStatus();
    core::GameType found = core::detectGameType(server_);
    detectionReply_ = found != core::GameType::Unknown;
    if (detectionReply_)
        pacing_.statusAnswered(serverKey_, found, core::RequestPacing::Clock::now());
    return found;
}

bool ServerSession::QueryStatusNow() {
    if (std::exchange(detectionReply_, false))
        return true;
    PaceStatus();
    if (server_.get_status() == nullptr)
        return false;
    pacing_.statusAnswered(serverKey_, Type(), core::RequestPacing::Clock::now());
    return true;
}

ServerSession::Reply ServerSession::RconNow(const QByteArray& command) {
    detectionReply_ = false;
    Reply reply;
    PaceRcon();
    const char* answer = server_.rcon(command.constData());
    pacing_.rconEnded(serverKey_, Type(), core::RequestPacing::Clock::now());
    if (answer == nullptr || *answer == '\0')
        return reply;
    reply.answered = true;
    reply.text = Bytes(core::withoutPrintHead({answer, std::strlen(answer)}, Type()));
    return reply;
}

ServerSession::Variables ServerSession::ListConsoleVariablesNow() {
    detectionReply_ = false;
    PaceRcon();
    const char* answer = server_.rcon("cvarlist");
    pacing_.rconEnded(serverKey_, Type(), core::RequestPacing::Clock::now());
    if (answer == nullptr)
        return std::nullopt;
    // The whole listing, not rcon()'s first 8191 characters; parsed at once, since the handle's
    // buffers serve its next exchange.
    std::size_t length = 0;
    bool cut = false;
    const char* whole = server_.get_reply(length, cut);
    return core::parseConsoleVariables(core::withoutPrintHead({whole, length}, Type()), Type());
}
