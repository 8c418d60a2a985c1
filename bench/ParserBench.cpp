// SPDX-License-Identifier: GPL-3.0-or-later
// The pure parsers on the largest reply a handle can hold, per reply. Both only read the reply.
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "InfoString.h"
#include "PlayerLines.h"
#include "Quake3Fixture.h"
#include "ReplyAssembly.h"
#include "kestrun/testserver/TestServer.h"

namespace kestrun::bench {
namespace {

const std::string& full_reply() {
    static const std::string text = fullStatusText();
    return text;
}

bool reply_is_full(benchmark::State& state) {
    if (std::strlen(full_reply().c_str()) == kReplyTextLimit)
        return true;
    state.SkipWithError("the reply fixture is not 8191 characters long");
    return false;
}

void BM_ParseInfoString(benchmark::State& state) {
    ServerKey keys[32];
    if (!reply_is_full(state))
        return;
    if (parse_info_string(full_reply().c_str(), keys) != static_cast<int>(kKeyCount)) {
        state.SkipWithError("the reply does not give 31 keys");
        return;
    }
    for (auto _ : state) {
        int count = parse_info_string(full_reply().c_str(), keys);
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
}

void BM_ParsePlayerLines(benchmark::State& state) {
    PlayerRecord players[64];
    if (!reply_is_full(state))
        return;
    if (parse_player_lines(full_reply(), 3, players) != kMaxPlayers) {
        state.SkipWithError("the reply does not fill the player table");
        return;
    }
    for (auto _ : state) {
        int count = parse_player_lines(full_reply(), 3, players);
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
}

// A long Quake 3 console reply: the text cut into 1008-character datagrams, each behind the
// "print" head, as the game sends rcon output.
void BM_AssembleReply(benchmark::State& state) {
    const std::string console = full_reply().substr(4, 8 * testserver::quake3RconChunk);
    const std::vector<std::string> datagrams =
        testserver::rconReply(testserver::Game::Quake3, console);
    char text[kReplyTextLimit + 1];
    auto assemble = [&] {
        ReplyAssembly reply(text, 3);
        for (const std::string& datagram : datagrams)
            reply.append(datagram.data(), datagram.size());
        return reply.length();
    };
    // Only the first datagram keeps its 10-byte head.
    if (datagrams.size() != 8 || assemble() != 10 + console.size()) {
        state.SkipWithError("the datagrams do not assemble into the whole console text");
        return;
    }
    for (auto _ : state) {
        std::size_t length = assemble();
        benchmark::DoNotOptimize(length);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_ParseInfoString)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_ParsePlayerLines)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_AssembleReply)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace kestrun::bench
