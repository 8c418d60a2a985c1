// SPDX-License-Identifier: GPL-3.0-or-later
// The network exchange: one request datagram out, the reply datagrams gathered into the handle.
#include "GameCodes.h"
#include "kestrun/CQServer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>

#include "CryptedRcon.h"
#include "RconModes.h"
#include "ReplyAssembly.h"
#include "SecureRcon.h"
#include "Socket.h"
#include "StatusReply.h"
#include "StatusResend.h"
#include "TextCopy.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace net = kestrun::net;

constexpr char kStatusRequest[] = "\xff\xff\xff\xffstatus";
constexpr char kGetStatusRequest[] = "\xff\xff\xff\xffgetstatus";
constexpr char kRconRequestHead[] = "\xff\xff\xff\xffrcon ";
constexpr char kGetChallengeRequest[] = "\xff\xff\xff\xffgetchallenge";

// DarkPlaces hands out challenges of 11 characters; anything much longer is no challenge of its.
constexpr std::size_t kMaxChallenge = 64;

// Servers print long console output as a train of datagrams that may arrive spaced out over a
// slow link; status replies are always one datagram and so take only what is already queued.
constexpr std::chrono::milliseconds kRconContinuationWait{100};

// mvdsv counts every rcon request of every client against sv_rconlim (10 a second, each request
// counted twice) over a window that starts afresh once a second has passed; a second mode tried
// this long after the first request lands in a new window, so that a limit the first one met
// cannot refuse it too.
constexpr std::chrono::milliseconds kRconLimitWindow{1100};

// Bounds the clean-up before a request, so that a flood of datagrams cannot hold it forever.
constexpr int kMaxDiscardedDatagrams = 1024;

// A status exchange takes one status reply, a challenge exchange one challenge, an rcon exchange
// every datagram that follows within the continuation wait.
enum class Kind { Status, Challenge, Rcon };

// A status reply is one datagram, kept whole.
static_assert(kReplyCapacity >= kDatagramCapacity);
static_assert(kReplyHeadRoom >= kestrun::kLongestReplyHead);

// What an exchange works with: the handle's socket, server and settings, its receive area and
// its reply store (kReplyHeadRoom + kReplyCapacity + 1 bytes).
struct Channel {
    net::Handle socket;
    net::Address server;
    int type;
    std::uint32_t timeout;
    char* area;
    char* text;
};

struct Gathered {
    bool sent = false;
    int error = 0; // why the request could not be sent
    std::size_t length = 0;
    bool cut = false;
};

// Where the handle keeps what its last exchange brought.
struct Store {
    char* io_buffer; // 8192 bytes
    const char* text;
    std::uint32_t& length;
    bool& taken;
    bool& cut;
    std::int16_t& error;
    std::int32_t& dialect;
    int type;
};

// The requests of one exchange: one, or for a handle of type 0 both status requests.
struct Requests {
    struct Request {
        const char* data;
        std::size_t size;
    };
    Request items[2];
    int count;
};

bool accepts(Kind kind, const char* datagram, std::size_t size, int type) {
    switch (kind) {
    case Kind::Status:
        // Type 0 asked both protocols, and takes the reply of either.
        if (type == kestrun::game_code::either)
            return kestrun::is_status_reply(datagram, size, kestrun::game_code::quakeworld) ||
                   kestrun::is_status_reply(datagram, size, kestrun::game_code::quake3);
        return kestrun::is_status_reply(datagram, size, type);
    case Kind::Challenge:
        return !kestrun::challenge_of(std::string_view(datagram, size)).empty();
    case Kind::Rcon:
        // An empty datagram says nothing, a challenge that comes late (after the signed command
        // went out) is no output, and neither is the second copy of a status reply that the
        // resend of a slow status request brought.
        return size > 0 && kestrun::challenge_of(std::string_view(datagram, size)).empty() &&
               !kestrun::is_status_reply(datagram, size, type);
    }
    return false;
}

// Waits until a datagram is queued or the deadline passes; a deadline in the past only looks.
net::Wait wait_until(net::Handle socket, Clock::time_point deadline) {
    for (;;) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        int milliseconds = left <= 0 ? 0 : (left > INT_MAX ? INT_MAX : static_cast<int>(left));
        net::Wait result = net::wait_readable(socket, milliseconds);
        if (result != net::Wait::TimedOut || Clock::now() >= deadline)
            return result;
    }
}

// Whether the system has reported that `server` refused a request (an ICMP "port unreachable":
// nothing listens there); reads every report queued.
bool refused_by(net::Handle socket, const net::Address& server) {
    bool refused = false;
    net::Address to{};
    while (net::next_refusal(socket, to))
        refused = refused || net::same_endpoint(to, server);
    return refused;
}

// A datagram that arrived after its exchange ended must not become the head of the next reply,
// nor a refusal of an earlier request the answer to this one.
void discard_queued(net::Handle socket, char* area) {
    net::Address from{};
    net::Address to{};
    while (net::next_refusal(socket, to)) {
    }
    for (int i = 0; i < kMaxDiscardedDatagrams; ++i) {
        if (net::wait_readable(socket, 0) != net::Wait::Readable ||
            net::receive_from(socket, area, kDatagramCapacity, from) < 0)
            return;
    }
}

// Sends `requests` and gathers the reply into `text`.
//
// The whole exchange is bounded by the reply timeout counted from the request: however many
// datagrams keep coming, nothing is read after it, nor once the reply had to be cut; a reply that
// the bound ended while its next datagram could still come counts as cut. Only
// datagrams from the server's own address and port count; a status exchange also takes only a
// datagram that begins like a status reply, so that the late tail of an rcon reply cannot pass
// for one. Anything else is dropped and the wait goes on with the time it had left. A status
// request whose reply is late goes out again within the wait (see StatusResend.h); an rcon
// command or a challenge request never does. A server whose host refuses the request (Linux
// reports it) ends the exchange at once with ECONNREFUSED and no reply.
Gathered exchange(const Channel& channel, Kind kind, const Requests& requests) {
    Gathered result;
    discard_queued(channel.socket, channel.area);
    // Each send of a type-0 status exchange asks both protocols at once, so that the first reply
    // of either ends the wait. A refusal of one request may be reported to the next one's send
    // (loopback reports it at once): that send did not go out, and the server refused.
    struct Sent {
        int went = 0;
        int error = 0; // the first failed send's
    };
    auto send_all = [&] {
        Sent sent;
        for (int i = 0; i < requests.count; ++i) {
            const auto& [data, size] = requests.items[i];
            const long bytes = net::send_to(channel.socket, data, size, channel.server);
            if (bytes == static_cast<long>(size))
                ++sent.went;
            else if (sent.error == 0)
                sent.error = bytes < 0 ? net::last_error() : EMSGSIZE;
        }
        return sent;
    };
    if (const Sent sent = send_all(); sent.went == 0 || sent.error == ECONNREFUSED) {
        result.error = sent.error;
        result.sent = sent.went > 0;
        return result;
    }
    result.sent = true;

    kestrun::ReplyAssembly reply(channel.text, channel.type, kReplyCapacity, kReplyHeadRoom);
    const Clock::time_point start = Clock::now();
    const std::chrono::milliseconds wait = std::chrono::seconds(channel.timeout);
    const Clock::time_point end = start + wait;
    Clock::time_point deadline = end;
    int sends = 1;
    auto next_send = [&] {
        const Clock::time_point at = start + kestrun::status_resend_offset(sends, wait);
        return kind == Kind::Status && sends < kestrun::kMostStatusSends && at < end
                   ? at
                   : Clock::time_point::max();
    };
    Clock::time_point resend = next_send();
    // Whatever came before the refusal is no reply to this request.
    auto refused = [&] {
        result.error = ECONNREFUSED;
        result.length = 0;
        return result;
    };
    bool ended_by_bound = false;
    while (!reply.cut()) {
        if (wait_until(channel.socket, std::min(deadline, resend)) != net::Wait::Readable) {
            if (resend < deadline && Clock::now() >= resend) {
                // The request or its reply may have been lost; a failed send here changes
                // nothing, as the first one went out, unless it tells of a refusal.
                if (send_all().error == ECONNREFUSED)
                    return refused();
                ++sends;
                resend = next_send();
                continue;
            }
            ended_by_bound = kind == Kind::Rcon && reply.continued() && deadline == end;
            break;
        }
        if (refused_by(channel.socket, channel.server))
            return refused();
        net::Address from{};
        // Readable may have meant only the error queue: nothing to wait for on the data queue.
        long received = net::receive_queued(channel.socket, channel.area, kDatagramCapacity, from);
        if (received < 0) {
            const int error = net::last_error();
            if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR)
                continue;
            if (error == ECONNREFUSED)
                return refused();
            break;
        }
        if (!net::same_endpoint(from, channel.server))
            continue;
        const auto bytes = static_cast<std::size_t>(received);
        if (!accepts(kind, channel.area, bytes, channel.type))
            continue;
        if (kind == Kind::Status) {
            // One request, one reply datagram: a second copy of it (a retransmission, a link that
            // duplicates) is no more players.
            const std::string_view text = kestrun::status_text(channel.area, bytes);
            std::memcpy(channel.text, text.data(), text.size());
            channel.text[text.size()] = '\0';
            result.length = text.size();
            return result;
        }
        reply.append(channel.area, bytes);
        if (kind == Kind::Challenge)
            break;
        const Clock::time_point now = Clock::now();
        if (now >= end) {
            ended_by_bound = true;
            break;
        }
        deadline = std::min(now + kRconContinuationWait, end);
    }
    result.length = reply.length();
    result.cut = reply.cut() || ended_by_bound;
    return result;
}

// Keeps what an exchange brought and returns what status() and rcon() return: io_buffer's 8191
// characters of the reply, or null.
char* keep(const Store& store, Kind kind, const Gathered& gathered) {
    store.taken = false;
    store.dialect = 0;
    store.error = static_cast<std::int16_t>(gathered.error);
    if (!gathered.sent)
        return nullptr;
    kestrun::copy_text(store.io_buffer, 8192, store.text, gathered.length);
    store.length = static_cast<std::uint32_t>(gathered.length);
    store.cut = gathered.cut;
    // A datagram with no text (one that begins with a zero byte, say) adds nothing, and takes
    // nothing away from what came before it.
    store.taken = gathered.length > 0;
    if (!store.taken)
        return nullptr;
    if (kind == Kind::Status)
        store.dialect =
            kestrun::status_dialect(std::string_view(store.text, gathered.length), store.type);
    return store.io_buffer;
}

// "SECONDS.MICROS" of the Unix clock, the salt of DarkPlaces' time-based secure rcon.
void unix_time_text(char (&text)[32]) {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(since_epoch).count();
    std::snprintf(text, sizeof text, "%lld.%06lld", static_cast<long long>(micros / 1000000),
                  static_cast<long long>(micros % 1000000));
}

// QuakeWorld: mvdsv takes either the plain password or, at sv_crypt_rcon 1 (its own default), only
// a digest of it; its refusal of either is the same words. The mode this server last took goes
// first, plain when it never took one, as Debian's configuration and every other QuakeWorld
// server take plain rcon; a refusal tries the other mode once, and the mode taken is remembered,
// so a crypted server costs one refused request the first time only.
char* quakeworld_rcon(const Channel& channel, const Store& store, const char* password,
                      const char* command) {
    const net::Address& server = channel.server;
    const bool first_crypted = kestrun::takes_crypted_rcon(server);
    auto send = [&](bool crypted) {
        std::size_t size;
        if (crypted) {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            size = kestrun::crypted_rcon_request(
                store.io_buffer, 8192, password,
                std::chrono::duration_cast<std::chrono::seconds>(now).count(), command);
        } else {
            // Cut to the buffer; a cut command still goes out, as the server would cut it.
            std::snprintf(store.io_buffer, 8192, "%s%s %s", kRconRequestHead, password, command);
            size = std::strlen(store.io_buffer) + 1;
        }
        return exchange(channel, Kind::Rcon, {{{store.io_buffer, size}}, 1});
    };
    auto refused = [&](const Gathered& gathered) {
        return gathered.sent && gathered.error == 0 &&
               kestrun::is_rcon_refusal(std::string_view(channel.text, gathered.length));
    };
    const Clock::time_point first_sent = Clock::now();
    const Gathered first = send(first_crypted);
    if (!refused(first))
        return keep(store, Kind::Rcon, first);
    std::this_thread::sleep_until(first_sent + kRconLimitWindow);
    const Gathered other = send(!first_crypted);
    if (other.sent && other.error == 0 && other.length > 0 && !refused(other)) {
        kestrun::remember_rcon_mode(server, !first_crypted);
        return keep(store, Kind::Rcon, other);
    }
    if (other.sent && other.error == 0 && other.length == 0) {
        // The second try went unanswered: the first one's refusal is the answer there was.
        constexpr std::string_view kRefusal("\xff\xff\xff\xffnBad rcon_password.\n", 24);
        std::memcpy(channel.text, kRefusal.data(), kRefusal.size());
        channel.text[kRefusal.size()] = '\0';
        return keep(store, Kind::Rcon, first);
    }
    return keep(store, Kind::Rcon, other);
}

} // namespace

char* CQServer::status() {
    const char* request;
    switch (server_type) {
    case 1:
    case 2:
        request = kStatusRequest;
        break;
    case 3:
    case 4:
        request = kGetStatusRequest;
        break;
    case 0: {
        // No game yet: both protocols' requests, each with its terminator as send_recv sends it.
        const Channel channel{udp_socket,    net::load_address(server_addr),
                              server_type,   reply_timeout,
                              datagram_area, reply_text};
        const Store store{io_buffer, reply_text, reply_length,  reply_taken,
                          reply_cut, last_error, reply_dialect, server_type};
        return keep(store, Kind::Status,
                    exchange(channel, Kind::Status,
                             {{{kGetStatusRequest, sizeof kGetStatusRequest},
                               {kStatusRequest, sizeof kStatusRequest}},
                              2}));
    }
    default:
        last_error = EPROTONOSUPPORT;
        return nullptr;
    }
    std::strcpy(io_buffer, request);
    return send_recv();
}

char* CQServer::rcon(const char* command) {
    if (command == nullptr)
        command = no_password;
    if (server_type == kestrun::game_code::quakeworld) {
        const Channel channel{udp_socket,    net::load_address(server_addr),
                              server_type,   reply_timeout,
                              datagram_area, reply_text};
        const Store store{io_buffer, reply_text, reply_length,  reply_taken,
                          reply_cut, last_error, reply_dialect, server_type};
        return quakeworld_rcon(channel, store, password, command);
    }
    if (server_type != kestrun::game_code::darkplaces) {
        // The request is cut to the buffer; a cut command still goes out, as the server would
        // cut it.
        std::snprintf(io_buffer, sizeof io_buffer, "%s%s %s", kRconRequestHead, password, command);
        return send_recv();
    }

    // DarkPlaces: the password never travels. A challenge from the server salts the digest; a
    // server that hands out none gets the time-based form, which it accepts at rcon_secure 0
    // and 1. A wrong password, like a silent server, gets no answer at all.
    const Channel channel{udp_socket,    net::load_address(server_addr),
                          server_type,   reply_timeout,
                          datagram_area, reply_text};
    const Store store{io_buffer, reply_text, reply_length,  reply_taken,
                      reply_cut, last_error, reply_dialect, server_type};
    const Gathered challenged = exchange(
        channel, Kind::Challenge, {{{kGetChallengeRequest, sizeof kGetChallengeRequest - 1}}, 1});
    if (!challenged.sent || challenged.error != 0)
        return keep(store, Kind::Rcon, challenged);
    const std::string_view challenge =
        kestrun::challenge_of(std::string_view(reply_text, challenged.length));
    char salt[kMaxChallenge + 1];
    const char* mode = "CHALLENGE";
    if (!challenge.empty() && challenge.size() <= kMaxChallenge) {
        kestrun::copy_text(salt, sizeof salt, challenge.data(), challenge.size());
    } else {
        char time[32];
        unix_time_text(time);
        kestrun::copy_text(salt, sizeof salt, time, std::strlen(time));
        mode = "TIME";
    }
    const std::size_t size = kestrun::secure_rcon_request(io_buffer, sizeof io_buffer - 1, mode,
                                                          password, salt, command);
    return keep(store, Kind::Rcon, exchange(channel, Kind::Rcon, {{{io_buffer, size}}, 1}));
}

char* CQServer::send_recv() {
    const Kind kind = std::strncmp(io_buffer, kRconRequestHead, sizeof kRconRequestHead - 1) == 0
                          ? Kind::Rcon
                          : Kind::Status;
    const Channel channel{udp_socket,    net::load_address(server_addr),
                          server_type,   reply_timeout,
                          datagram_area, reply_text};
    const Store store{io_buffer, reply_text, reply_length,  reply_taken,
                      reply_cut, last_error, reply_dialect, server_type};
    // On a failed send, io_buffer still holds the request.
    return keep(store, kind,
                exchange(channel, kind, {{{io_buffer, std::strlen(io_buffer) + 1}}, 1}));
}
