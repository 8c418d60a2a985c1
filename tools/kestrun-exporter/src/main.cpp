// SPDX-License-Identifier: GPL-3.0-or-later
// kestrun-exporter: Quake-family game servers' status for Prometheus, asked in the background.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <pthread.h>

#include "Exporter.h"
#include "HttpServer.h"
#include "Options.h"
#include "Poller.h"
#include "Terminal.h"

#ifndef KESTRUN_VERSION
#define KESTRUN_VERSION "unknown"
#endif

namespace {

using namespace kestrun::exporter;

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;

void say(const std::string& text) {
    const std::string line = "kestrun-exporter: " + kestrun::query::terminalSafe(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const ParseResult parsed = parseOptions(arguments);
    if (!parsed.options) {
        say(parsed.error + " (see --help)");
        return kExitUsage;
    }
    const Options& options = *parsed.options;
    if (options.help) {
        std::fwrite(helpText().data(), 1, helpText().size(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("kestrun-exporter %s\n", KESTRUN_VERSION);
        return 0;
    }
    // The signals wait for sigwait below alone: every thread started after this inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGHUP, SIGINT, SIGTERM})
        sigaddset(&signals, signal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    Poller poller({options.interval, options.timeout});
    Exporter exporter(options, poller, say);
    if (!exporter.reload())
        return kExitUsage;
    try {
        HttpLimits limits;
        HttpServer server(options.listenAddress, limits,
                          [&](const HttpRequest& request) { return exporter.handle(request); });
        const std::string host = options.listenAddress.substr(0, options.listenAddress.rfind(':'));
        say("listening on " + host + ":" + std::to_string(server.port()) + ", metrics at " +
            options.telemetryPath);
        for (;;) {
            int signal = 0;
            if (sigwait(&signals, &signal) != 0)
                continue;
            if (signal != SIGHUP)
                break;
            if (exporter.reload())
                say("reloaded " + options.serversFile);
        }
    } catch (const std::exception& error) {
        say(error.what());
        return kExitFailure;
    }
    return 0;
}
