// SPDX-License-Identifier: GPL-3.0-or-later
// How long the auto-detection takes to name each game: core::detectGameType on a fresh handle with
// the program's 2-second reply time-out, against an in-process test server of that game.
#include <chrono>
#include <thread>

#include <benchmark/benchmark.h>

#include "kestrun/CQServer.h"
#include "kestrun/core/Detection.h"
#include "kestrun/core/RequestPacing.h"
#include "kestrun/testserver/TestServer.h"

namespace kestrun::bench {
namespace {

void BM_Detect(benchmark::State& state) {
    const auto game = static_cast<testserver::Game>(state.range(0));
    testserver::TestServer server(testserver::demoConfig(game));
    const core::GameType expected = game == testserver::Game::DarkPlaces
                                        ? core::GameType::DarkPlaces
                                    : game == testserver::Game::Quake3 ? core::GameType::Quake3
                                    : game == testserver::Game::Quake2 ? core::GameType::Quake2
                                                                       : core::GameType::QuakeWorld;
    CQServer handle;
    handle.set_udp_port(server.port());
    for (auto _ : state) {
        if (core::detectGameType(handle) != expected) {
            state.SkipWithError("the detection named another game");
            break;
        }
        // Outside the figure: DarkPlaces drops a getstatus within a second of the last it
        // answered, and the next detection must not meet that block.
        state.PauseTiming();
        if (game == testserver::Game::DarkPlaces)
            std::this_thread::sleep_for(core::kDarkPlacesStatusSpacing);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_Detect)
    ->ArgName("game")
    ->Arg(static_cast<int>(testserver::Game::QuakeWorld))
    ->Arg(static_cast<int>(testserver::Game::Quake2))
    ->Arg(static_cast<int>(testserver::Game::Quake3))
    ->Arg(static_cast<int>(testserver::Game::DarkPlaces))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace kestrun::bench
