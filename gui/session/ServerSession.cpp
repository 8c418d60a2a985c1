// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/ServerSession.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <thread>
#include <utility>

#include "base/Text.h"
#include "kestrun/core/CaseBlindOrder.h"
#include "kestrun/core/Detection.h"
#include "kestrun/core/HostPort.h"
#include "kestrun/core/QueryFailure.h"
#include "kestrun/core/ReplyHead.h"

namespace core = kestrun::core;

ServerSession::ServerSession(QObject* parent)
    : QObject(parent), server_(3, "127.0.0.1", 27960, "") {
    setObjectName(QLatin1String(kObjectName));
}

core::GameType ServerSession::Type() {
    return core::gameTypeFromLibraryCode(server_.get_type());
}

core::ColourDialect ServerSession::Colours() {
    core::ColourDialect byType = core::colourDialectOf(Type());
    if (byType == core::ColourDialect::Quake3 && statusServer_ == serverKey_ &&
        status_.colours == core::ColourDialect::DarkPlaces)
        return core::ColourDialect::DarkPlaces;
    return byType;
}

QByteArray ServerSession::PlayerLimit() {
    const std::string_view name = core::playerLimitKey(Type());
    if (name.empty())
        return "0"; // no game yet, so no key
    for (const Key& key : status_.keys) {
        if (core::compareNoCase(fw::View(key.key), name) == 0)
            return key.value;
    }
    return {};
}

// Taken at once: the handle's complete view lasts only until its next exchange, and a console
// command or listing comes between the status and the players label.
void ServerSession::KeepStatus() {
    Status status;
    int cursor = 0;
    StatusPair pair;
    while (server_.next_status_pair(cursor, pair) == 0)
        status.keys.append({QByteArray(pair.key, static_cast<qsizetype>(pair.key_length)),
                            QByteArray(pair.value, static_cast<qsizetype>(pair.value_length))});
    std::stable_sort(status.keys.begin(), status.keys.end(), [](const Key& a, const Key& b) {
        return core::compareNoCase(fw::View(a.key), fw::View(b.key)) < 0;
    });
    cursor = 0;
    StatusPlayer line;
    while (server_.next_status_player(cursor, line) == 0) {
        Player player;
        player.record = static_cast<int>(status.players.size());
        player.userid = line.userid;
        player.score = line.score;
        player.ping = line.ping;
        player.name = QByteArray(line.name, static_cast<qsizetype>(line.name_length));
        status.players.append(player);
    }
    status.colours = core::colourDialectOf(server_);
    status_ = std::move(status);
    statusServer_ = serverKey_;
}

void ServerSession::SentElsewhere(const core::ServerAddress& server) {
    std::lock_guard lock(elsewhereMutex_);
    elsewhere_.push_back({server.hostPort(), server.type});
}

// Counted when taken, a little after they went: a later count only makes the next wait longer.
void ServerSession::TakeSentElsewhere() const {
    std::vector<Elsewhere> taken;
    {
        std::lock_guard lock(elsewhereMutex_);
        taken.swap(elsewhere_);
    }
    for (const Elsewhere& sent : taken)
        pacing_.sent(sent.server, sent.type, core::RequestPacing::Clock::now());
}

std::chrono::milliseconds ServerSession::BeforeTick(int requests) const {
    TakeSentElsewhere();
    return std::chrono::ceil<std::chrono::milliseconds>(
        pacing_.beforeTick(serverKey_, requests, core::RequestPacing::Clock::now()));
}

void ServerSession::PaceStatus() {
    TakeSentElsewhere();
    std::this_thread::sleep_for(
        pacing_.beforeStatus(serverKey_, core::RequestPacing::Clock::now()));
}

void ServerSession::PaceRcon() {
    TakeSentElsewhere();
    std::this_thread::sleep_for(pacing_.beforeRcon(serverKey_, core::RequestPacing::Clock::now()));
}

int ServerSession::ApplyNow(const Settings& settings) {
    detectionReply_ = false;
    serverKey_ = settings.server.hostPort();
    applied_ = settings;
    int resolved = server_.set_address(settings.server.address.c_str());
    addressError_ = resolved != 0 ? server_.get_last_error() : 0;
    // A failure that does not say why still means no server was found.
    if (resolved != 0 && addressError_ == 0)
        addressError_ = ENXIO;
    server_.set_udp_port(settings.server.port);
    server_.set_rcon_password(settings.password.constData());
    if (settings.server.type != core::GameType::Unknown)
        server_.set_type(core::libraryCode(settings.server.type));
    return resolved;
}

bool ServerSession::MetSilence() {
    return core::whyNotAsked(applied_.server.address, applied_.server.port, addressError_,
                             server_.get_last_error())
        .empty();
}

QByteArray ServerSession::WhyNoReply() {
    const core::ServerAddress& server = applied_.server;
    const std::string why =
        core::whyNotAsked(server.address, server.port, addressError_, server_.get_last_error());
    if (!why.empty())
        return fw::Bytes(why);
    return "No reply from " + fw::Bytes(server.hostPort()) + " within " +
           QByteArray::number(server_.get_timeout()) + " s";
}

// The first probe is a status request: a server known to be DarkPlaces gets it paced too.
core::GameType ServerSession::DetectTypeNow() {
    PaceStatus();
    const auto sent = core::RequestPacing::Clock::now();
    core::GameType found = core::detectGameType(server_);
    detectionReply_ = found != core::GameType::Unknown;
    // Both probes go at once: counted as two requests of a Quake 3 server's bucket, though
    // ioquake3 counts only its getstatus.
    pacing_.sent(serverKey_, found, sent);
    pacing_.sent(serverKey_, found, sent);
    if (detectionReply_)
        pacing_.statusAnswered(serverKey_, found, core::RequestPacing::Clock::now());
    return found;
}

bool ServerSession::QueryStatusNow() {
    if (!std::exchange(detectionReply_, false)) {
        PaceStatus();
        pacing_.sent(serverKey_, Type(), core::RequestPacing::Clock::now());
        if (server_.get_status() == nullptr)
            return false;
        pacing_.statusAnswered(serverKey_, Type(), core::RequestPacing::Clock::now());
    }
    KeepStatus();
    return true;
}

// The whole reply, not the 8191 characters rcon() returns.
ServerSession::Reply ServerSession::RconNow(const QByteArray& command) {
    detectionReply_ = false;
    Reply reply;
    std::size_t length = 0;
    bool cut = false;
    PaceRcon();
    pacing_.sent(serverKey_, Type(), core::RequestPacing::Clock::now());
    const char* answer =
        server_.rcon(command.constData()) ? server_.get_reply(length, cut) : nullptr;
    pacing_.rconEnded(serverKey_, Type(), core::RequestPacing::Clock::now());
    if (answer == nullptr || length == 0)
        return reply;
    reply.answered = true;
    reply.text = fw::Bytes(core::withoutPrintHead({answer, length}, Type()));
    reply.cut = cut;
    return reply;
}

ServerSession::Variables ServerSession::ListConsoleVariablesNow() {
    detectionReply_ = false;
    std::size_t length = 0;
    bool cut = false;
    PaceRcon();
    pacing_.sent(serverKey_, Type(), core::RequestPacing::Clock::now());
    const char* answer = server_.rcon("cvarlist") ? server_.get_reply(length, cut) : nullptr;
    pacing_.rconEnded(serverKey_, Type(), core::RequestPacing::Clock::now());
    if (answer == nullptr)
        return std::nullopt;
    // Parsed at once: the handle's buffers serve its next exchange.
    const std::string_view text = core::withoutPrintHead({answer, length}, Type());
    if (core::isRconRefusal(text, Type()))
        return Listing{{}, false, fw::Bytes(text)};
    return Listing{core::parseConsoleVariables(text, Type()), cut, {}};
}
