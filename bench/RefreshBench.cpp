// SPDX-License-Identifier: GPL-3.0-or-later
// What one refresh of the status view costs (get_status: one status query fills both tables),
// next to the bare UDP round trip of the same sizes that no client can beat.
#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "EchoResponder.h"
#include "Quake3Fixture.h"
#include "kestrun/CQServer.h"
#include "kestrun/testserver/TestServer.h"

namespace kestrun::bench {
namespace {

constexpr char kGetStatus[] = "\xff\xff\xff\xffgetstatus"; // sent with its zero byte: 14 bytes
constexpr int kReplyTimeoutMs = 2000;                      // the handle's own default wait

// Both tables full means the query really went out and came back with the whole reply.
bool tables_full(const CQServer& handle) {
    return handle.players[kPlayerCount - 1].name[0] != '\0' &&
           handle.keys[kKeyCount - 1].key[0] != '\0' && handle.keys[kKeyCount].key[0] == '\0';
}

// One refresh per iteration against whatever answers on `port`.
void refresh_loop(benchmark::State& state, std::uint16_t port) {
    CQServer handle(3, "127.0.0.1", port);
    if (handle.get_status() == nullptr || !tables_full(handle)) {
        state.SkipWithError("the reply did not fill both tables");
        return;
    }
    for (auto _ : state) {
        if (handle.get_status() == nullptr) {
            state.SkipWithError("a status query got no reply");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Refresh(benchmark::State& state) {
    testserver::TestServer server(busyQuake3Server());
    refresh_loop(state, server.port());
}

// The same refresh against the echo responder: the handle's whole path (its extra waits, the
// parsing) without the test server's per-request work, which splits BM_Refresh's excess over the
// floor between the library and the server.
void BM_RefreshEcho(benchmark::State& state) {
    EchoResponder responder(testserver::statusReply(busyQuake3Server()));
    refresh_loop(state, responder.port());
}

void BM_RawRoundTrips(benchmark::State& state) {
    const std::string reply = testserver::statusReply(busyQuake3Server());
    EchoResponder responder(reply);
    const int client = open_loopback_socket(kReplyTimeoutMs, nullptr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(responder.port());
    char buffer[8192];
    for (auto _ : state) {
        bool answered =
            ::sendto(client, kGetStatus, sizeof kGetStatus, 0,
                     reinterpret_cast<const sockaddr*>(&to),
                     sizeof to) == static_cast<ssize_t>(sizeof kGetStatus) &&
            ::recv(client, buffer, sizeof buffer, 0) == static_cast<ssize_t>(reply.size());
        if (!answered) {
            state.SkipWithError("the round trip got no reply of the expected size");
            break;
        }
    }
    ::close(client);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_Refresh)->UseRealTime()->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_RefreshEcho)->UseRealTime()->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawRoundTrips)->UseRealTime()->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace kestrun::bench
