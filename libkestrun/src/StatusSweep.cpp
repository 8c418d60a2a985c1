// SPDX-License-Identifier: GPL-3.0-or-later
// Many status requests through one socket per address family, each reply matched to its server by
// the address and port it came from.
#include "kestrun/StatusSweep.h"
#include "GameCodes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Socket.h"
#include "StatusCursor.h"
#include "StatusReply.h"
#include "StatusResend.h"

namespace kestrun {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kGetStatusRequest{"\xff\xff\xff\xffgetstatus", 13};
constexpr std::string_view kStatusRequest{"\xff\xff\xff\xffstatus", 10};

// A request counts against the in-flight bound until it is answered or this long has passed: the
// bound is there so that a burst of replies cannot overflow the socket's buffer, and a server
// that has said nothing by now will not add to the burst. Dead servers then cost a slot each for
// a quarter of a second, not for the whole sweep.
constexpr std::chrono::milliseconds kSlotHold{250};
// How many queued datagrams one pass reads before it sends again.
constexpr int kReadsPerPass = 256;

std::string endpoint_key(const net::Address& address) {
    // Address, scope and port as a reply's source carries them (see net::same_endpoint), as bytes:
    // one key for each datagram, so no text.
    std::string key(1, static_cast<char>(address.ss_family == AF_INET6 ? 6 : 4));
    net::append_host_bytes(address, key);
    const std::uint32_t scope = net::reported_scope(address);
    const std::uint16_t port = net::port_of(address);
    key.append(reinterpret_cast<const char*>(&scope), sizeof scope);
    key.append(reinterpret_cast<const char*>(&port), sizeof port);
    return key;
}

} // namespace

struct StatusSweep::Sweep {
    struct Server {
        std::string given;   // the address as given
        std::string numeric; // the address asked, as numeric text
        net::Address address{};
        unsigned short port = 0;
        int type = 0;    // as given; 0: either protocol
        int dialect = 0; // the reply's layout once answered
        State state = waiting;
        int error = 0;
        int sends = 0;
        Clock::time_point first_sent{};
        Clock::time_point sent{};
        unsigned int ping_ms = 0;
        std::string reply;
        // Where the reply's info string and player lines are, found once when it came; offsets,
        // not views, as a short reply's bytes move with the server.
        std::size_t info_at = 0;
        std::size_t info_size = 0;
        std::size_t players_at = 0;

        StatusLayout layout() const {
            const std::string_view text = reply;
            return {text.substr(info_at, info_size), text.substr(players_at),
                    dialect == game_code::quakeworld};
        }
        bool queued = false;    // in `unsent`
        bool listed = false;    // in `out`
        bool reporting = false; // in `outcomes`
    };

    std::vector<Server> servers;
    std::unordered_map<std::string, std::vector<int>> by_endpoint;
    unsigned int timeout_ms = 2000;
    int resend_ms = -1; // -1: CQServer's schedule over the sweep's time-out
    unsigned int max_in_flight = 128;
    net::Handle sockets[2] = {net::invalid_handle(), net::invalid_handle()}; // IPv4, IPv6
    std::vector<char> area = std::vector<char>(kDatagramCapacity);
    std::deque<int> unsent;    // waiting for their first request, in the order asked
    std::deque<int> out;       // sent, in the order of their first send; some answered since
    std::vector<int> outcomes; // known since the last report

    std::chrono::milliseconds wait() const { return std::chrono::milliseconds(timeout_ms); }
    Clock::time_point wait_end(const Server& server) const { return server.first_sent + wait(); }

    void settle(int index) {
        Server& server = servers[static_cast<std::size_t>(index)];
        if (!server.reporting) {
            server.reporting = true;
            outcomes.push_back(index);
        }
    }

    // The server is to be asked from its first request on.
    void queue(int index) {
        Server& server = servers[static_cast<std::size_t>(index)];
        if (server.state == bad_address) {
            settle(index);
            return;
        }
        server.state = waiting;
        server.sends = 0;
        server.error = 0;
        server.ping_ms = 0;
        server.reply.clear();
        if (!server.queued) {
            server.queued = true;
            unsent.push_back(index);
        }
    }

    void report(Done done, void* context) {
        // The callback may not change the sweep, but the list is taken first all the same.
        std::vector<int> known;
        known.swap(outcomes);
        for (int index : known) {
            servers[static_cast<std::size_t>(index)].reporting = false;
            if (done != nullptr)
                done(context, index);
        }
    }

    ~Sweep() {
        net::close(sockets[0]);
        net::close(sockets[1]);
    }

    int slot_of(const Server& server) const {
        return net::family_of(server.address) == AF_INET6 ? 1 : 0;
    }

    bool open(int slot) {
        if (sockets[slot] == net::invalid_handle()) {
            sockets[slot] = net::open_udp(slot == 1 ? AF_INET6 : AF_INET);
            if (sockets[slot] != net::invalid_handle())
                net::report_refusals(sockets[slot]);
        }
        return sockets[slot] != net::invalid_handle();
    }

    // Sends the server's request (both protocols' when its game is to be learnt).
    void send(int index, Clock::time_point now) {
        Server& server = servers[static_cast<std::size_t>(index)];
        const int slot = slot_of(server);
        if (!open(slot)) {
            server.state = send_failed;
            server.error = net::last_error();
            settle(index);
            return;
        }
        auto put = [&](std::string_view request) {
            // A refusal of an earlier request to another server is reported by the socket's
            // next call, which may be this send: it has not gone out, and goes again.
            for (int attempt = 0; attempt < 2; ++attempt) {
                if (net::send_to(sockets[slot], request.data(), request.size(), server.address) ==
                    static_cast<long>(request.size()))
                    return true;
                server.error = net::last_error();
                if (server.error != ECONNREFUSED)
                    break;
            }
            return false;
        };
        bool sent = false;
        if (game_code::asks_getstatus(server.type))
            sent = put(kGetStatusRequest) || sent;
        if (game_code::asks_status(server.type))
            sent = put(kStatusRequest) || sent;
        if (server.sends++ == 0)
            server.first_sent = now;
        server.sent = now;
        if (sent) {
            server.error = 0;
        } else if (server.sends == 1) {
            server.state = send_failed;
            settle(index);
        }
    }

    // When a server's unanswered request goes out again; never, once it has gone out as often as
    // it may, when sending again is off, or when its wait would be over.
    Clock::time_point due_again(const Server& server) const {
        if (server.sends >= kMostStatusSends || resend_ms == 0)
            return Clock::time_point::max();
        const Clock::time_point due =
            resend_ms > 0 ? server.sent + std::chrono::milliseconds(resend_ms)
                          : server.first_sent + status_resend_offset(server.sends, wait());
        return due < wait_end(server) ? due : Clock::time_point::max();
    }

    bool accepts(const Server& server, const char* datagram, std::size_t size) const {
        if (server.type != game_code::either)
            return is_status_reply(datagram, size, server.type);
        return is_status_reply(datagram, size, game_code::quakeworld) ||
               is_status_reply(datagram, size, game_code::quake3);
    }

    // Gives a datagram to the first server at its source that still waits for a reply it takes;
    // a second copy of a reply finds nobody waiting.
    void take(const net::Address& from, const char* datagram, std::size_t size,
              Clock::time_point now) {
        const auto found = by_endpoint.find(endpoint_key(from));
        if (found == by_endpoint.end())
            return;
        for (int index : found->second) {
            Server& server = servers[static_cast<std::size_t>(index)];
            if (server.state != waiting || server.sends == 0 || !accepts(server, datagram, size))
                continue;
            server.reply.assign(status_text(datagram, size));
            server.dialect = status_dialect(server.reply, server.type);
            const StatusLayout layout = status_layout(server.reply, server.dialect);
            server.info_at =
                layout.info.empty()
                    ? 0
                    : static_cast<std::size_t>(layout.info.data() - server.reply.data());
            server.info_size = layout.info.size();
            server.players_at = server.reply.size() - layout.players.size();
            server.state = answered;
            server.ping_ms = static_cast<unsigned int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(now - server.first_sent)
                    .count());
            settle(index);
            return;
        }
    }

    // A server that refused the request (nothing listens on its port) is done with at once.
    void take_refusals(int slot) {
        net::Address to{};
        while (net::next_refusal(sockets[slot], to)) {
            const auto found = by_endpoint.find(endpoint_key(to));
            if (found == by_endpoint.end())
                continue;
            for (int index : found->second) {
                Server& server = servers[static_cast<std::size_t>(index)];
                if (server.state == waiting && server.sends > 0) {
                    server.state = refused;
                    settle(index);
                }
            }
        }
    }

    // Reads what is queued; returns how many datagrams were read.
    int read_queued(int slot) {
        take_refusals(slot);
        int read = 0;
        for (; read < kReadsPerPass; ++read) {
            net::Address from{};
            const long received =
                net::receive_queued(sockets[slot], area.data(), area.size(), from);
            if (received < 0 && net::last_error() == ECONNREFUSED)
                continue; // the socket's note of a refusal, read from its error queue
            if (received < 0)
                break;
            if (received > 0)
                take(from, area.data(), static_cast<std::size_t>(received), Clock::now());
        }
        return read;
    }

    // Asks what is queued and waits for what is out, until nothing is left or `limit`; returns how
    // many servers are still asked.
    int work(Clock::time_point limit, Done done, void* context) {
        for (;;) {
            const Clock::time_point now = Clock::now();
            // Requests answered are dropped from the queue, those at the end of their wait given
            // up, and the others counted against the bound while they hold a place.
            unsigned int holding = 0;
            for (std::size_t n = out.size(); n > 0; --n) {
                const int index = out.front();
                out.pop_front();
                Server& server = servers[static_cast<std::size_t>(index)];
                if (server.state == waiting && server.sends > 0 && now >= wait_end(server)) {
                    server.state = no_reply;
                    settle(index);
                }
                if (server.state != waiting || server.sends == 0) {
                    server.listed = false;
                    continue;
                }
                out.push_back(index);
                if (now - server.sent < kSlotHold)
                    ++holding;
            }
            // First requests before any sent again: a server never asked must not wait behind
            // servers that have had their chance.
            while (holding < max_in_flight && !unsent.empty()) {
                const int index = unsent.front();
                unsent.pop_front();
                Server& server = servers[static_cast<std::size_t>(index)];
                server.queued = false;
                if (server.state != waiting || server.sends != 0)
                    continue;
                send(index, now);
                if (server.state == waiting) {
                    if (!server.listed) {
                        server.listed = true;
                        out.push_back(index);
                    }
                    ++holding;
                }
            }
            // Then requests due again, in the places left.
            for (int index : out) {
                if (holding >= max_in_flight)
                    break;
                if (now >= due_again(servers[static_cast<std::size_t>(index)])) {
                    send(index, now);
                    ++holding;
                }
            }
            report(done, context);
            if (out.empty() && unsent.empty())
                return 0;
            if (now >= limit)
                return static_cast<int>(out.size() + unsent.size());

            // Wait for a reply, or until a request is due, a place comes free or a wait ends.
            Clock::time_point wake = limit;
            for (int index : out) {
                const Server& server = servers[static_cast<std::size_t>(index)];
                if (!unsent.empty() && now - server.sent < kSlotHold)
                    wake = std::min(wake, server.sent + kSlotHold);
                wake = std::min({wake, due_again(server), wait_end(server)});
            }
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now()).count();
            net::Handle open_sockets[2];
            int slots[2];
            int count = 0;
            for (int slot = 0; slot < 2; ++slot) {
                if (sockets[slot] != net::invalid_handle()) {
                    open_sockets[count] = sockets[slot];
                    slots[count++] = slot;
                }
            }
            const int ready = net::wait_readable_any(
                open_sockets, count, static_cast<int>(std::clamp<long long>(left, 0, INT_MAX)));
            for (int i = 0; i < count; ++i) {
                if ((ready & (1 << i)) != 0)
                    read_queued(slots[i]);
            }
        }
    }

    int run(Done done, void* context) {
        for (std::size_t i = 0; i < servers.size(); ++i) {
            const Server& server = servers[i];
            if (server.state != answered && !(server.state == waiting && server.sends > 0))
                queue(static_cast<int>(i));
        }
        work(Clock::time_point::max(), done, context);
        int answered_count = 0;
        for (const Server& server : servers)
            answered_count += server.state == answered ? 1 : 0;
        return answered_count;
    }
};

StatusSweep::StatusSweep() : sweep(new (std::nothrow) Sweep) {
    net::startup();
}

StatusSweep::~StatusSweep() {
    delete sweep;
}

int StatusSweep::add(const char* address, unsigned short port, int type) {
    if (sweep == nullptr || address == nullptr || !game_code::is_valid(type))
        return -1;
    try {
        Sweep::Server server;
        server.given = address;
        server.port = port;
        server.type = type;
        net::Address resolved{};
        server.error = net::server_address(address, resolved);
        if (server.error != 0) {
            server.state = bad_address;
            server.numeric = address;
        } else {
            net::set_port(resolved, port);
            char text[64];
            net::to_text(resolved, text, sizeof text);
            server.numeric = text;
            server.address = resolved;
            if (port == 0)
                server.state = bad_address;
        }
        const int index = static_cast<int>(sweep->servers.size());
        if (server.state != bad_address)
            sweep->by_endpoint[endpoint_key(server.address)].push_back(index);
        sweep->servers.push_back(std::move(server));
        sweep->queue(index);
        return index;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

void StatusSweep::set_timeout_ms(unsigned int milliseconds) {
    if (sweep != nullptr)
        sweep->timeout_ms = milliseconds;
}

void StatusSweep::set_resend_ms(unsigned int milliseconds) {
    if (sweep != nullptr)
        sweep->resend_ms = static_cast<int>(std::min<unsigned int>(milliseconds, INT_MAX));
}

void StatusSweep::set_max_in_flight(unsigned int requests) {
    if (sweep != nullptr)
        sweep->max_in_flight = std::max(1u, requests);
}

int StatusSweep::run() {
    return run(nullptr, nullptr);
}

int StatusSweep::run(Done done, void* context) {
    return sweep == nullptr ? 0 : sweep->run(done, context);
}

int StatusSweep::run_for(unsigned int milliseconds, Done done, void* context) {
    if (sweep == nullptr)
        return 0;
    return sweep->work(Clock::now() + std::chrono::milliseconds(milliseconds), done, context);
}

void StatusSweep::ask_again(int index) {
    if (sweep == nullptr || index < 0 || static_cast<std::size_t>(index) >= sweep->servers.size())
        return;
    const Sweep::Server& server = sweep->servers[static_cast<std::size_t>(index)];
    if (server.state != waiting || server.sends == 0)
        sweep->queue(index);
}

int StatusSweep::count() const {
    return sweep == nullptr ? 0 : static_cast<int>(sweep->servers.size());
}

namespace {

template <typename Servers>
auto* server_at(Servers* sweep, int index) {
    using Server = std::remove_reference_t<decltype(sweep->servers[0])>;
    if (sweep == nullptr || index < 0 || static_cast<std::size_t>(index) >= sweep->servers.size())
        return static_cast<Server*>(nullptr);
    return &sweep->servers[static_cast<std::size_t>(index)];
}

} // namespace

StatusSweep::State StatusSweep::state(int index) const {
    const auto* server = server_at(sweep, index);
    return server == nullptr ? bad_address : server->state;
}

int StatusSweep::error(int index) const {
    const auto* server = server_at(sweep, index);
    return server == nullptr ? 0 : server->error;
}

int StatusSweep::type(int index) const {
    const auto* server = server_at(sweep, index);
    if (server == nullptr)
        return 0;
    return server->type != game_code::either ? server->type : server->dialect;
}

unsigned int StatusSweep::ping_ms(int index) const {
    const auto* server = server_at(sweep, index);
    return server == nullptr ? 0 : server->ping_ms;
}

const char* StatusSweep::address_text(int index) const {
    const auto* server = server_at(sweep, index);
    return server == nullptr ? "" : server->numeric.c_str();
}

unsigned short StatusSweep::port(int index) const {
    const auto* server = server_at(sweep, index);
    return server == nullptr ? 0 : server->port;
}

const char* StatusSweep::reply(int index, std::size_t& length) const {
    const auto* server = server_at(sweep, index);
    length = 0;
    if (server == nullptr || server->state != answered)
        return nullptr;
    length = server->reply.size();
    return server->reply.c_str();
}

int StatusSweep::next_status_pair(int index, int& cursor, StatusPair& pair) const {
    const auto* server = server_at(sweep, index);
    if (server == nullptr || server->state != answered)
        return -1;
    const std::string_view info = server->layout().info;
    std::size_t at;
    InfoPair found;
    if (!cursor_offset(cursor, info.size(), at) || !next_info_pair(info, at, found))
        return -1;
    cursor = static_cast<int>(at) + 1;
    pair = {found.key.data(), found.key.size(), found.value.data(), found.value.size()};
    return 0;
}

int StatusSweep::next_status_player(int index, int& cursor, StatusPlayer& player) const {
    const auto* server = server_at(sweep, index);
    if (server == nullptr || server->state != answered)
        return -1;
    const StatusLayout layout = server->layout();
    std::size_t at;
    PlayerLine found;
    if (!cursor_offset(cursor, layout.players.size(), at) ||
        !next_player_line(layout.players, at, layout.quakeworld, found))
        return -1;
    cursor = static_cast<int>(at) + 1;
    player = {found.name.data(), found.name.size(), found.userid,      found.score,
              found.ping,        found.team,        found.line.data(), found.line.size()};
    return 0;
}

void StatusSweep::clear() {
    if (sweep == nullptr)
        return;
    sweep->servers.clear();
    sweep->by_endpoint.clear();
    sweep->unsent.clear();
    sweep->out.clear();
    sweep->outcomes.clear();
}

} // namespace kestrun
