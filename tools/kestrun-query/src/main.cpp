// kestrun-query: status and rcon of one Quake-family server from the command line.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestrun/CQServer.h"
#include "kestrun/core/Detection.h"
#include "kestrun/core/HostPort.h"
#include "kestrun/core/PasswordRule.h"

#include "Options.h"
#include "Output.h"
#include "Password.h"
#include "Query.h"
#include "Terminal.h"

namespace {

using namespace kestrun::query;

// Turns a command line into a status or rcon request to one game server, and the outcome into an
// exit status. main parses the options, answers a help request, loads the password and checks the
// rcon command; only then does run resolve the host, settle the game type and either print the
// status or send the command. Output goes to stdout, and a failure goes through fail as a line on
// stderr with the exit status to return.
constexpr int kExitReply = 0;
constexpr int kExitNoReply = 1;
constexpr int kExitUsage = 2;

void write(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// Hands `status` back, so a caller can report and leave in one return statement.
int fail(int status, const std::string& message) {
    write(stderr, "kestrun-query: " + message + "\n");
    return status;
}

int run(const Options& options, const std::string& password) {
    CQServer server;
    // For messages only: the lookup below takes the host as it was given.
    const std::string host = terminalSafe(options.host);
    if (server.set_address(options.host.c_str()) != 0)
        return fail(kExitNoReply, "cannot resolve " + host);
    server.set_udp_port(options.port);
    server.set_rcon_password(password.c_str());
    const std::string noReply =
        "no reply from " + kestrun::core::bracketedHost(host) + ":" + std::to_string(options.port);

    GameType type = options.type;
    const bool detected = type == GameType::Unknown;
    if (detected) {
        type = kestrun::core::detectGameType(server);
        if (type == GameType::Unknown)
            return fail(kExitNoReply, noReply);
    } else {
        server.set_type(kestrun::core::libraryCode(type));
    }

    if (options.command == Command::Status) {
        // The detection's reply has filled the tables already: no second request.
        std::optional<StatusSnapshot> status =
            detected ? statusSnapshot(server, type) : queryStatus(server, type);
        if (!status)
            return fail(kExitNoReply, noReply);
        write(stdout, options.json ? renderStatusJson(*status) : renderStatusText(*status));
        return kExitReply;
    }
    // Now that the game is known: DarkPlaces' secure request has less room for the command.
    if (std::string problem =
            kestrun::core::rconCommandProblem(password, options.rconCommand, type);
        !problem.empty())
        return fail(kExitUsage, problem);
    std::optional<RconReply> reply = queryRcon(server, type, options.rconCommand);
    if (!reply) {
        // Silence is all such a server gives for a wrong password.
        if (kestrun::core::silentOnWrongPassword(type))
            return fail(kExitNoReply,
                        noReply + " (" + std::string(kestrun::core::displayName(type)) +
                            " servers do not answer a wrong rcon password: check it)");
        return fail(kExitNoReply, noReply);
    }
    write(stdout, options.json ? renderRconJson(*reply) : renderRconText(*reply));
    // A refused password that the server answers with a message is a reply too, so it also ends
    // with status 0.
    return kExitReply;
}

} // namespace

int main(int argc, char** argv) {
    // With argc 0 the range is empty instead of starting behind its end.
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    ParseResult parsed = parseOptions(arguments);
    if (!parsed.options)
        return fail(kExitUsage, parsed.error + " (see kestrun-query --help)");
    const Options& options = *parsed.options;
    if (options.help) {
        write(stdout, helpText());
        return kExitReply;
    }
    // Loaded for status as well, so an unusable password file fails either command.
    PasswordResult password = loadPassword(options.passwordFile, std::getenv(kPasswordVariable));
    if (!password.error.empty())
        return fail(kExitUsage, password.error);
    // Checked here without a game type, so that a bad command fails before a detection probe is
    // sent; run checks again once the type is known.
    if (options.command == Command::Rcon) {
        std::string problem =
            kestrun::core::rconCommandProblem(password.password, options.rconCommand);
        if (!problem.empty())
            return fail(kExitUsage, problem);
    }
    return run(options, password.password);
}
