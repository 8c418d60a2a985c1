// SPDX-License-Identifier: GPL-3.0-or-later
// kestrun-query: status and rcon of Quake-family servers from the command line.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestrun/CQServer.h"
#include "kestrun/core/Detection.h"
#include "kestrun/core/HostPort.h"
#include "kestrun/core/PasswordRule.h"
#include "kestrun/core/QueryFailure.h"
#include "kestrun/core/RconRequest.h"

#include "AdminRun.h"
#include "ExitStatus.h"
#include "HistoryProgram.h"
#include "ListOutput.h"
#include "Messages.h"
#include "Options.h"
#include "Output.h"
#include "Password.h"
#include "Prometheus.h"
#include "Query.h"
#include "ServerTable.h"
#include "Terminal.h"

namespace {

using namespace kestrun::query;

// The window's sentence for a query that could not wait for an answer, as a message goes on here.
std::string whyNotAsked(const std::string& host, std::uint16_t port, int addressError,
                        int sendError) {
    std::string why = kestrun::core::whyNotAsked(host, port, addressError, sendError);
    if (!why.empty())
        why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
    return why;
}

int run(const Options& options, const std::string& password) {
    CQServer server;
    const std::string host = terminalSafe(options.host);
    if (server.set_address(options.host.c_str()) != 0) {
        // A failure that does not say why still means no server was found.
        const int error = server.get_last_error();
        return fail(kExitNoReply, whyNotAsked(host, options.port, error != 0 ? error : ENXIO, 0));
    }
    server.set_udp_port(options.port);
    server.set_rcon_password(password.c_str());
    const std::string silence =
        "no reply from " + kestrun::core::ServerAddress{host, options.port}.hostPort();
    // Silence, or the reason the request could not even go out.
    auto noReply = [&] {
        const std::string why = whyNotAsked(host, options.port, 0, server.get_last_error());
        return why.empty() ? silence : why;
    };

    GameType type = options.type;
    const bool detected = type == GameType::Unknown;
    if (detected) {
        type = kestrun::core::detectGameType(server);
        if (type == GameType::Unknown)
            return fail(kExitNoReply, noReply());
    } else {
        server.set_type(kestrun::core::libraryCode(type));
    }

    if (options.command == Command::Status) {
        // The detection's reply has filled the tables already: no second request.
        std::optional<StatusSnapshot> status =
            detected ? statusSnapshot(server, type) : queryStatus(server, type);
        if (!status)
            return fail(kExitNoReply, noReply());
        write(stdout,
              options.json ? renderStatusJson(*status) : renderStatusText(*status, options.raw));
        return kExitReply;
    }
    const std::string game(kestrun::core::displayName(type));
    // A command without a reply: the reason it could not go, or what such silence means.
    auto silentToRcon = [&] {
        if (server.get_last_error() != 0)
            return fail(kExitNoReply, noReply());
        // Silence is all such a server gives for a wrong password, or for none.
        if (kestrun::core::silentOnWrongPassword(type))
            return fail(kExitNoReply,
                        silence + (password.empty() ? " (no password given, and " + game +
                                                          " servers do not answer an rcon "
                                                          "without the right one)"
                                                    : " (" + game +
                                                          " servers do not answer a wrong rcon "
                                                          "password: check it)"));
        return fail(kExitNoReply, silence);
    };
    if (options.command != Command::Rcon)
        return runAdmin(server, options, type, password, silentToRcon);
    // Now that the game is known: DarkPlaces' secure request has less room for the command.
    if (std::string problem =
            kestrun::core::rconCommandProblem(password, options.rconCommand, type);
        !problem.empty())
        return fail(kExitUsage, problem);
    // Sent all the same: a command that reads its words as one text, such as say, still works.
    if (std::string note = kestrun::core::quotedBlanksProblem(options.rconCommand, type);
        !note.empty())
        write(stderr, "kestrun-query: " + note + "\n");
    std::optional<RconReply> reply = queryRcon(server, type, options.rconCommand);
    if (!reply)
        return silentToRcon();
    write(stdout,
          options.json ? renderRconJson(*reply) : renderRconText(*reply, type, options.raw));
    if (reply->refused)
        return fail(kExitRefused, password.empty()
                                      ? "no password given, and the server refused the rcon "
                                        "command (set " +
                                            std::string(kPasswordVariable) +
                                            " or use --password-file)"
                                      : "the server refused the rcon password");
    return kExitReply;
}

// The servers of --servers FILE, then those of the command line; nothing after a message on a
// file that cannot be read or holds a line that is no server.
std::optional<std::vector<kestrun::core::ServerAddress>> serverList(const Options& options) {
    std::vector<kestrun::core::ServerAddress> servers;
    if (options.serversFile) {
        const std::string name = terminalSafe(*options.serversFile);
        std::FILE* stream = std::fopen(options.serversFile->c_str(), "rb");
        if (stream == nullptr) {
            fail(kExitUsage, "cannot read " + name + ": " + std::strerror(errno));
            return std::nullopt;
        }
        std::string text;
        char block[65536];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, stream)) > 0;)
            text.append(block, n);
        const bool failed = std::ferror(stream) != 0;
        const int error = errno;
        std::fclose(stream);
        if (failed) {
            fail(kExitUsage, "cannot read " + name + ": " + std::strerror(error));
            return std::nullopt;
        }
        kestrun::core::ServerListResult list = kestrun::core::parseServerList(text, options.type);
        if (!list.errors.empty()) {
            std::string more;
            if (list.errors.size() > 1)
                more = " (and " + std::to_string(list.errors.size() - 1) + " more lines)";
            fail(kExitUsage, name + ": " + terminalSafe(list.errors.front()) + more);
            return std::nullopt;
        }
        servers = std::move(list.servers);
    }
    servers.insert(servers.end(), options.servers.begin(), options.servers.end());
    if (servers.empty()) {
        fail(kExitUsage, terminalSafe(options.serversFile.value_or("")) + " lists no servers");
        return std::nullopt;
    }
    return servers;
}

// Output of many servers goes out in large blocks as it is made, never whole in memory. Made once,
// before anything is printed.
class Printer {
public:
    Printer() { std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer); }
    ~Printer() { std::fflush(stdout); }
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;
    void print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

private:
    // stdout keeps it to the end.
    static inline char buffer[1 << 16];
};

// The same server listed twice would print two series of the same labels, which Prometheus
// rejects: the first listing stands, and the operator hears of the others.
std::vector<kestrun::core::ServerAddress>
distinctForPrometheus(const std::vector<kestrun::core::ServerAddress>& servers) {
    std::vector<RepeatedServer> repeated;
    std::vector<kestrun::core::ServerAddress> distinct = distinctServers(servers, repeated);
    for (const RepeatedServer& again : repeated) {
        auto listed = [](const kestrun::core::ServerAddress& server) {
            return server.hostPort() + ":" +
                   std::string(kestrun::core::commandLineName(server.type));
        };
        write(stderr, "kestrun-query: " + terminalSafe(listed(again.repeated)) +
                          " is the server listed before as " + terminalSafe(listed(again.first)) +
                          ": asked once, as listed first\n");
    }
    return distinct;
}

int statusOfList(const Options& options, const std::vector<kestrun::core::ServerAddress>& listed) {
    const std::vector<kestrun::core::ServerAddress> servers =
        options.prometheus ? distinctForPrometheus(listed) : listed;
    // One line a server when there are many, unless the whole listings are asked for.
    const bool table =
        !options.json && !options.prometheus && !options.longForm && servers.size() > 1;
    std::size_t silent = 0;
    {
        Printer printer;
        if (options.prometheus || table) {
            std::vector<ServerResult> results;
            results.reserve(servers.size());
            sweepStatus(servers, Detail::Summary,
                        [&](const ServerResult& result) { results.push_back(result); });
            printer.print(table ? renderServerTable(results, options.raw)
                                : renderPrometheus(results));
            for (const ServerResult& result : results)
                silent += result.ok ? 0 : 1;
        } else {
            bool first = true;
            sweepStatus(servers, Detail::Tables, [&](const ServerResult& result) {
                if (options.json) {
                    printer.print(renderResultJson(result));
                } else {
                    printer.print(first ? "" : "\n");
                    printer.print(renderResultText(result, options.raw));
                }
                first = false;
                silent += result.ok ? 0 : 1;
            });
        }
    }
    if (silent == 0)
        return kExitReply;
    return fail(kExitNoReply, std::to_string(silent) + " of " + std::to_string(servers.size()) +
                                  " servers did not answer");
}

// A line for each server whose state, map or players changed, each server on its own turns; the
// exit status tells whether every server answered its last request.
int watch(const Options& options, const std::vector<kestrun::core::ServerAddress>& servers) {
    std::vector<std::optional<WatchedState>> before(servers.size());
    std::vector<char> answered(servers.size(), 0);
    watchStatus(
        servers, options.interval, options.rounds, [&](std::size_t i, const ServerResult& result) {
            WatchedState state = watchedState(result);
            const std::vector<std::string_view> changed = changes(before[i], state);
            if (!changed.empty())
                write(stdout,
                      options.json
                          ? renderWatchJson(result, changed, std::chrono::system_clock::now())
                          : renderWatchText(result, changed, std::chrono::system_clock::now(),
                                            options.raw));
            before[i] = std::move(state);
            answered[i] = result.ok ? 1 : 0;
        });
    return std::all_of(answered.begin(), answered.end(), [](char ok) { return ok != 0; })
               ? kExitReply
               : kExitNoReply;
}

int runList(const Options& options) {
    std::optional<std::vector<kestrun::core::ServerAddress>> servers = serverList(options);
    if (!servers)
        return kExitUsage;
    return options.command == Command::Watch ? watch(options, *servers)
                                             : statusOfList(options, *servers);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    ParseResult parsed = parseOptions(arguments);
    if (!parsed.options)
        return fail(kExitUsage, parsed.error + " (see kestrun-query --help)");
    const Options& options = *parsed.options;
    if (options.help) {
        write(stdout, helpText());
        return kExitReply;
    }
    if (options.list)
        return runList(options);
    if (options.command == Command::History || options.command == Command::Seen)
        return execHistoryProgram(argv);
    PasswordResult password = loadPassword(options.passwordFile, std::getenv(kPasswordVariable));
    if (!password.error.empty())
        return fail(kExitUsage, password.error);
    if (options.command == Command::Rcon) {
        std::string problem =
            kestrun::core::rconCommandProblem(password.password, options.rconCommand);
        if (!problem.empty())
            return fail(kExitUsage, problem);
    }
    return run(options, password.password);
}
