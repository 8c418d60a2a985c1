// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP server over real sockets on loopback: what a handler answers reaches the client, and
// no client, however broken or hostile, stops it from serving the next one.
#include "HttpServer.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrun::exporter {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A plain socket to the server: what a scraper, or an attacker, would hold.
class RawClient {
public:
    RawClient(const std::string& host, std::uint16_t port) {
        sockaddr_storage address{};
        socklen_t length = 0;
        if (host.find(':') != std::string::npos) {
            auto& six = reinterpret_cast<sockaddr_in6&>(address);
            six.sin6_family = AF_INET6;
            six.sin6_port = htons(port);
            inet_pton(AF_INET6, host.c_str(), &six.sin6_addr);
            length = sizeof six;
        } else {
            auto& four = reinterpret_cast<sockaddr_in&>(address);
            four.sin_family = AF_INET;
            four.sin_port = htons(port);
            inet_pton(AF_INET, host.c_str(), &four.sin_addr);
            length = sizeof four;
        }
        socket_ = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket_ < 0 || ::connect(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0)
            throw std::runtime_error("cannot connect to " + host);
    }
    ~RawClient() { close(); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // False once the server has closed its side.
    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    // Everything the server sends until it closes the connection; nothing when `limit` passes
    // first.
    std::optional<std::string> readUntilClosed(Clock::duration limit) { return read("", limit); }

    // What the server sends until it has sent `end` (an answer on a connection kept alive).
    std::optional<std::string> readUntil(std::string_view end, Clock::duration limit) {
        return read(end, limit);
    }

    void close() {
        if (socket_ >= 0)
            ::close(socket_);
        socket_ = -1;
    }

private:
    std::optional<std::string> read(std::string_view end, Clock::duration limit) {
        const auto due = Clock::now() + limit;
        std::string text;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
            if (left <= 0ms)
                return std::nullopt;
            pollfd wait{socket_, POLLIN, 0};
            if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
            if (got <= 0) // the end, or a reset: closed either way
                return text;
            text.append(buffer, static_cast<std::size_t>(got));
            if (!end.empty() && text.ends_with(end))
                return text;
        }
    }

    int socket_ = -1;
};

// The status of a reply's status line, 0 for none.
int statusOf(const std::string& reply) {
    if (reply.rfind("HTTP/1.", 0) != 0 || reply.size() < 12)
        return 0;
    return std::stoi(reply.substr(9, 3));
}

std::string bodyOf(const std::string& reply) {
    const auto end = reply.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : reply.substr(end + 4);
}

// The value of one response header, matched by name without regard to case.
std::string headerOf(const std::string& reply, const std::string& name) {
    const auto end = reply.find("\r\n\r\n");
    std::size_t at = reply.find("\r\n");
    while (at != std::string::npos && at < end) {
        const auto next = reply.find("\r\n", at + 2);
        const std::string line = reply.substr(at + 2, next - at - 2);
        const auto colon = line.find(':');
        if (colon != std::string::npos && strncasecmp(line.c_str(), name.c_str(), colon) == 0 &&
            colon == name.size())
            return line.substr(line.find_first_not_of(' ', colon + 1));
        at = next;
    }
    return {};
}

std::string get(const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: test\r\nConnection: close\r\n\r\n";
}

// One request on a connection of its own; the reply, or nothing when none came in two seconds.
std::optional<std::string> roundTrip(std::uint16_t port, const std::string& request,
                                     const std::string& host = "127.0.0.1") {
    RawClient client(host, port);
    client.send(request);
    return client.readUntilClosed(2s);
}

HttpResponse hello(const HttpRequest&) {
    HttpResponse response;
    response.body = "hello\n";
    return response;
}

HttpLimits shortLimits() {
    HttpLimits limits;
    limits.idleTimeout = 1s;
    limits.maxRequestBytes = 1024;
    return limits;
}

// The server answers a normal request promptly: what every hostile case must leave intact.
void expectServing(std::uint16_t port) {
    const auto started = Clock::now();
    const auto reply = roundTrip(port, get("/"));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(statusOf(*reply), 200);
    EXPECT_EQ(bodyOf(*reply), "hello\n");
    EXPECT_LT(Clock::now() - started, 500ms);
}

struct ListenCase {
    const char* address;
    const char* connectTo;
};

void PrintTo(const ListenCase& c, std::ostream* out) {
    *out << c.address << " from " << c.connectTo;
}

class HttpServerListen : public testing::TestWithParam<ListenCase> {};

TEST_P(HttpServerListen, HandlerAnswersWithStatusTypeHeadersAndBody) {
    std::mutex mutex;
    std::vector<HttpRequest> seen;
    HttpServer server(GetParam().address, shortLimits(), [&](const HttpRequest& request) {
        std::lock_guard lock(mutex);
        seen.push_back(request);
        HttpResponse response;
        response.status = 404;
        response.contentType = "text/html; charset=utf-8";
        response.body = "<p>no such target</p>";
        response.headers = {{"X-Kestrun", "yes"}};
        return response;
    });
    ASSERT_NE(server.port(), 0);

    const auto reply =
        roundTrip(server.port(), get("/probe?target=a%20b%3Ac&empty=&bare"), GetParam().connectTo);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(statusOf(*reply), 404);
    EXPECT_EQ(headerOf(*reply, "Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(headerOf(*reply, "X-Kestrun"), "yes");
    EXPECT_EQ(bodyOf(*reply), "<p>no such target</p>");

    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, "/probe");
    const std::vector<std::pair<std::string, std::string>> query = {
        {"target", "a b:c"}, {"empty", ""}, {"bare", ""}};
    EXPECT_EQ(seen[0].query, query);
}

INSTANTIATE_TEST_SUITE_P(Addresses, HttpServerListen,
                         testing::Values(ListenCase{"127.0.0.1:0", "127.0.0.1"},
                                         ListenCase{"[::1]:0", "::1"},
                                         ListenCase{":0", "127.0.0.1"}, ListenCase{":0", "::1"}));

TEST(HttpServer, HeadGetsTheHeadersWithoutTheBody) {
    std::atomic<bool> sawHead = false;
    HttpServer server("127.0.0.1:0", shortLimits(), [&](const HttpRequest& request) {
        sawHead = request.method == "HEAD";
        return hello(request);
    });
    const auto reply =
        roundTrip(server.port(), "HEAD / HTTP/1.1\r\nHost: test\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(statusOf(*reply), 200);
    EXPECT_TRUE(sawHead);
    EXPECT_EQ(headerOf(*reply, "Content-Length"), "6");
    EXPECT_EQ(bodyOf(*reply), "");
}

TEST(HttpServer, RefusesAddressesItCannotListenOn) {
    for (const char* address : {"127.0.0.1", "localhost:9771", "[::1]", "127.0.0.1:65536",
                                "127.0.0.1:-1", "[zz]:1", "127.0.0.1:", "::1:0", "127.0.0.1:80x"}) {
        SCOPED_TRACE(address);
        EXPECT_THROW(HttpServer(address, shortLimits(), hello), std::runtime_error);
    }
}

TEST(HttpServer, NamesTheAddressWhenThePortIsTaken) {
    HttpServer first("127.0.0.1:0", shortLimits(), hello);
    const std::string address = "127.0.0.1:" + std::to_string(first.port());
    try {
        HttpServer second(address, shortLimits(), hello);
        FAIL() << "a second server listened on " << address;
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(address), std::string::npos) << error.what();
    }
}

struct MalformedCase {
    const char* name;
    std::string request;
    int status; // 0: closed without a reply
};

// With maxRequestBytes 1024: a request line and headers of exactly that many bytes pass.
std::string requestOfSize(std::size_t bytes) {
    const std::string head = "GET / HTTP/1.1\r\nHost: test\r\nConnection: close\r\nX-Pad: ";
    const std::string tail = "\r\n\r\n";
    return head + std::string(bytes - head.size() - tail.size(), 'p') + tail;
}

// Short header lines, as many as fit within `bytes`: each costs the server more than its bytes.
std::string manyHeaders(std::size_t bytes) {
    std::string request = "GET / HTTP/1.1\r\nHost: test\r\nConnection: close\r\n";
    while (request.size() + 6 + 2 <= bytes)
        request += "a: b\r\n";
    return request + "\r\n";
}

std::string postWithBody(std::size_t bytes) {
    return "POST /-/reload HTTP/1.1\r\nHost: test\r\nConnection: close\r\nContent-Length: " +
           std::to_string(bytes) + "\r\n\r\n" + std::string(bytes, 'b');
}

std::string chunkedPost(std::size_t bytes) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", bytes);
    return "POST /-/reload HTTP/1.1\r\nHost: test\r\nConnection: close\r\n"
           "Transfer-Encoding: chunked\r\n\r\n" +
           std::string(size) + std::string(bytes, 'b') + "\r\n0\r\n\r\n";
}

void PrintTo(const MalformedCase& c, std::ostream* out) {
    *out << c.name;
}

class HttpServerMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(HttpServerMalformed, AnswersTheRightStatusAndKeepsServing) {
    HttpServer server("127.0.0.1:0", shortLimits(), hello);
    const auto reply = roundTrip(server.port(), GetParam().request);
    ASSERT_TRUE(reply.has_value()) << "no reply and the connection still open";
    EXPECT_EQ(statusOf(*reply), GetParam().status) << reply->substr(0, reply->find('\r'));
    expectServing(server.port());
}

INSTANTIATE_TEST_SUITE_P(
    Requests, HttpServerMalformed,
    testing::Values(
        // libmicrohttpd 0.9.75 closes a line with no target without answering.
        MalformedCase{"NotARequestLine", "GARBAGE\r\n\r\n", 0},
        MalformedCase{"NoVersion", "GET /\r\nHost: test\r\n\r\n", 400},
        MalformedCase{"UnknownVersion", "GET / HTTP/7.0\r\nHost: test\r\n\r\n", 505},
        MalformedCase{"HeaderWithoutColon", "GET / HTTP/1.1\r\nHost: test\r\nnocolon\r\n\r\n", 400},
        MalformedCase{"ExactlyTheLimit", requestOfSize(1024), 200},
        MalformedCase{"OneByteOverTheLimit", requestOfSize(1025), 431},
        MalformedCase{"FarOverTheLimit", requestOfSize(64 * 1024), 431},
        MalformedCase{"TargetOverTheLimit", get("/" + std::string(1100, 'u')), 431},
        MalformedCase{"TargetFarOverTheLimit", get("/" + std::string(64 * 1024, 'u')), 414},
        MalformedCase{"PostBodyIgnored", postWithBody(1000), 200},
        MalformedCase{"PostBodyAnnouncedTooLarge", postWithBody(2000), 413},
        MalformedCase{"ChunkedPostBodyTooLarge", chunkedPost(4000), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Many short header lines cost the server more memory than their bytes: within the bound they
// still pass, one more line past it gets 431.
TEST(HttpServer, ManyShortHeadersPassWithinTheBoundAndNotPast) {
    for (const std::size_t bound : {std::size_t{1024}, std::size_t{16 * 1024}}) {
        SCOPED_TRACE(bound);
        HttpLimits limits = shortLimits();
        limits.maxRequestBytes = bound;
        HttpServer server("127.0.0.1:0", limits, hello);
        const std::string within = manyHeaders(bound);
        ASSERT_GT(within.size(), bound - 6);
        const auto passed = roundTrip(server.port(), within);
        ASSERT_TRUE(passed.has_value());
        EXPECT_EQ(statusOf(*passed), 200);
        const std::string past = within.substr(0, within.size() - 2) + "a: b\r\n\r\n";
        const auto refused = roundTrip(server.port(), past);
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(statusOf(*refused), 431);
    }
}

TEST(HttpServer, AStatusThatIsNoFinalAnswerGives500) {
    struct Case {
        int answered;
        int sent;
    };
    for (const Case c : {Case{204, 204}, Case{599, 599}, Case{101, 500}, Case{99, 500},
                         Case{600, 500}, Case{-1, 500}}) {
        SCOPED_TRACE(c.answered);
        HttpServer server("127.0.0.1:0", shortLimits(), [&](const HttpRequest&) {
            HttpResponse response;
            response.status = c.answered;
            return response;
        });
        const auto reply = roundTrip(server.port(), get("/"));
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(statusOf(*reply), c.sent);
    }
}

// A time-out of 0 is none, as libmicrohttpd reads it: a silent client is left alone.
TEST(HttpServer, NoTimeOutLeavesASilentConnectionOpen) {
    HttpLimits limits = shortLimits();
    limits.idleTimeout = 0s;
    HttpServer server("127.0.0.1:0", limits, hello);
    RawClient silent("127.0.0.1", server.port());
    EXPECT_FALSE(silent.readUntilClosed(1500ms).has_value());
    expectServing(server.port());
}

TEST(HttpServer, AHandlerThatThrowsGives500AndTheServerKeepsServing) {
    struct Case {
        const char* name;
        std::function<void()> fault;
    };
    const Case cases[] = {
        {"runtime_error", [] { throw std::runtime_error("broken"); }},
        {"bad_alloc", [] { throw std::bad_alloc(); }},
        {"not an exception class", [] { throw 42; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server("127.0.0.1:0", shortLimits(), [&](const HttpRequest& request) {
            if (request.path == "/fault")
                c.fault();
            return hello(request);
        });
        const auto reply = roundTrip(server.port(), get("/fault"));
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(statusOf(*reply), 500);
        expectServing(server.port());
    }
}

struct StalledCase {
    const char* name;
    std::string opening;    // sent at once
    bool tricklesAfterward; // then a byte every 200 ms, never finishing the headers
};

void PrintTo(const StalledCase& c, std::ostream* out) {
    *out << c.name;
}

class HttpServerStalled : public testing::TestWithParam<StalledCase> {};

// idleTimeout is 1 s: the stalled connection is closed within a little more, never held, and a
// normal client is served promptly meanwhile.
TEST_P(HttpServerStalled, IsClosedAtTheTimeOutWhileOthersAreServed) {
    HttpServer server("127.0.0.1:0", shortLimits(), hello);
    RawClient stalled("127.0.0.1", server.port());
    const auto started = Clock::now();
    stalled.send(GetParam().opening);

    std::atomic<bool> done = false;
    std::thread trickle([&] {
        for (int i = 0; i < 25 && !done && GetParam().tricklesAfterward; ++i) {
            std::this_thread::sleep_for(200ms);
            if (!stalled.send("x"))
                break;
        }
    });
    expectServing(server.port());
    const auto reply = stalled.readUntilClosed(4s);
    const auto closedAfter = Clock::now() - started;
    done = true;
    trickle.join();

    ASSERT_TRUE(reply.has_value()) << "the stalled connection was still open after 4 s";
    EXPECT_GE(closedAfter, 900ms);
    EXPECT_LT(closedAfter, 3s);
    expectServing(server.port());
}

INSTANTIATE_TEST_SUITE_P(
    Clients, HttpServerStalled,
    testing::Values(
        StalledCase{"SaysNothing", "", false}, StalledCase{"HalfARequestLine", "GET /met", false},
        StalledCase{"ByteByByteRequestLine", "GET /", true},
        StalledCase{"ByteByByteHeaders", "GET / HTTP/1.1\r\nHost: test\r\nX-Slow: ", true},
        StalledCase{"IdleAfterAnAnswer", "GET / HTTP/1.1\r\nHost: test\r\n\r\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpServer, AClientThatClosesMidRequestLeavesItServing) {
    const std::string cases[] = {
        "GET /metr",
        "GET /metrics HTTP/1.1\r\nHost: te",
        "POST /-/reload HTTP/1.1\r\nHost: test\r\nContent-Length: 100\r\n\r\nhalf",
    };
    HttpServer server("127.0.0.1:0", shortLimits(), hello);
    for (const auto& opening : cases) {
        SCOPED_TRACE(opening);
        {
            RawClient client("127.0.0.1", server.port());
            client.send(opening);
        }
        expectServing(server.port());
    }
}

// A hundred connections from one address opened before any sends its request: each is served
// or closed at once, none left hanging. (How many are served depends on how soon the server
// accepts: an early one served and closed frees its slot.)
TEST(HttpServer, HundredConnectionsAreServedOrRefusedNeverHung) {
    HttpLimits limits = shortLimits();
    limits.maxConnectionsPerAddress = 16;
    HttpServer server("127.0.0.1:0", limits, hello);

    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 100; ++i)
        clients.push_back(std::make_unique<RawClient>("127.0.0.1", server.port()));
    for (auto& client : clients)
        client->send(get("/"));
    unsigned served = 0;
    unsigned refused = 0;
    for (auto& client : clients) {
        const auto reply = client->readUntilClosed(3s);
        ASSERT_TRUE(reply.has_value()) << "a connection hung";
        if (reply->empty())
            ++refused;
        else if (statusOf(*reply) == 200)
            ++served;
    }
    EXPECT_EQ(served + refused, 100u);
    EXPECT_GE(served, 1u);
    clients.clear();
    expectServing(server.port());
}

// Connections held open, each kept alive after an answer so that the server surely has it.
std::vector<std::unique_ptr<RawClient>> holdConnections(std::uint16_t port, unsigned count) {
    std::vector<std::unique_ptr<RawClient>> held;
    for (unsigned i = 0; i < count; ++i) {
        held.push_back(std::make_unique<RawClient>("127.0.0.1", port));
        held.back()->send("GET / HTTP/1.1\r\nHost: test\r\n\r\n");
        const auto reply = held.back()->readUntil("hello\n", 2s);
        EXPECT_TRUE(reply.has_value() && statusOf(*reply) == 200) << "connection " << i;
    }
    return held;
}

// At its limit an address's next connection is closed at once, unanswered, while another
// address is served.
TEST(HttpServer, PastTheLimitPerAddressAConnectionIsRefusedAndOthersServed) {
    HttpLimits limits = shortLimits();
    limits.maxConnectionsPerAddress = 4;
    HttpServer server(":0", limits, hello);
    const auto held = holdConnections(server.port(), limits.maxConnectionsPerAddress);

    const auto started = Clock::now();
    const auto refused = roundTrip(server.port(), get("/"), "127.0.0.1");
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(*refused, "");
    EXPECT_LT(Clock::now() - started, 500ms);
    const auto other = roundTrip(server.port(), get("/"), "::1");
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(statusOf(*other), 200);
}

// Past the total limit a connection waits in the kernel's backlog: it is served once a slot is
// free (here when the held ones reach the time-out), not before.
TEST(HttpServer, PastTheConnectionLimitARequestWaitsForAFreeSlot) {
    HttpLimits limits = shortLimits();
    limits.maxConnections = 8;
    HttpServer server("127.0.0.1:0", limits, hello);
    const auto held = holdConnections(server.port(), limits.maxConnections);

    const auto started = Clock::now();
    const auto reply = roundTrip(server.port(), get("/"));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(statusOf(*reply), 200);
    EXPECT_GE(Clock::now() - started, 700ms);
}

} // namespace
} // namespace kestrun::exporter
