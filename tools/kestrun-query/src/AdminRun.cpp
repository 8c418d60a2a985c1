// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdminRun.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "AdminCommands.h"
#include "AdminOutput.h"
#include "ExitStatus.h"
#include "Messages.h"
#include "Output.h"
#include "Query.h"
#include "Terminal.h"
#include "kestrun/CQServer.h"
#include "kestrun/core/CommandLog.h"
#include "kestrun/core/PasswordRule.h"

namespace kestrun::query {
namespace {

class Admin {
public:
    Admin(CQServer& server, const Options& options, GameType type, const std::string& password,
          const std::function<int()>& silent)
        : m_server(server), m_options(options), m_type(type), m_password(password),
          m_silent(silent), m_name(core::ServerAddress{options.host, options.port}.hostPort()) {}

    int run() {
        core::AdminCommand command = adminCommand(m_options, m_type);
        if (!command && m_options.command == Command::Unban &&
            core::adminAbilities(m_type).unbanByNumber && !isBanNumber(m_options.argument) &&
            looksLikeAddress(m_options.argument)) {
            // The operator names the address; the engine wants its number in today's listing.
            std::optional<std::vector<core::Ban>> bans = readBans();
            if (!bans)
                return m_status;
            std::optional<int> number = unbanNumber(*bans, m_options.argument);
            if (!number)
                return fail(kExitNotShown, "the ban list of " + terminalSafe(m_name) +
                                               " shows no ban on " +
                                               terminalSafe(m_options.argument));
            command = core::unbanCommand(std::to_string(*number), m_type);
        }
        if (!command)
            return fail(kExitCannot, terminalSafe(command.refusal));
        switch (m_options.command) {
        case Command::Bans:
            return bans();
        case Command::Maps:
            return maps(command.command);
        default:
            return action(command.command);
        }
    }

private:
    // The reply of `command` without its head; nothing after its failure's message (m_status).
    std::optional<std::string> send(const std::string& command) {
        if (std::string problem = core::rconCommandProblem(m_password, command, m_type);
            !problem.empty()) {
            m_status = fail(kExitUsage, problem);
            return std::nullopt;
        }
        std::optional<RconReply> reply = queryRcon(m_server, m_type, command);
        log(command, reply ? std::string_view(reply->text) : std::string_view());
        if (!reply) {
            m_status = m_silent();
            return std::nullopt;
        }
        if (reply->refused) {
            m_status = fail(kExitRefused, m_password.empty()
                                              ? "no password given, and the server refused the "
                                                "rcon command"
                                              : "the server refused the rcon password");
            return std::nullopt;
        }
        return std::move(reply->text);
    }

    // Every command these send goes into the server's command log; a log that cannot be written
    // is said once, and the command's outcome stands.
    void log(std::string_view command, std::string_view reply) {
        const std::filesystem::path folder = core::commandLogFolder();
        const core::ServerAddress where{m_options.host, m_options.port, m_type};
        if (core::appendCommandLog(folder, where, command, reply, m_password,
                                   std::chrono::system_clock::now()) ||
            m_logFailed)
            return;
        m_logFailed = true;
        write(stderr, "kestrun-query: cannot write the command log " +
                          terminalSafe(core::commandLogFile(folder, where).string()) + "\n");
    }

    std::optional<std::vector<core::Ban>> readBans() {
        core::AdminCommand list = core::listBansCommand(m_type);
        if (!list) {
            m_status = fail(kExitCannot, terminalSafe(list.refusal));
            return std::nullopt;
        }
        std::optional<std::string> reply = send(list.command);
        if (!reply)
            return std::nullopt;
        return core::parseBans(*reply, m_type);
    }

    int bans() {
        std::optional<std::vector<core::Ban>> bans = readBans();
        if (!bans)
            return m_status;
        BanListing listing{
            m_name, m_type, std::move(*bans), core::adminAbilities(m_type).bansKeptInMemory, {}};
        if (listing.keptInMemory)
            listing.saveCommand = core::saveBansCommand(m_type).command;
        write(stdout, m_options.json ? renderBansJson(listing) : renderBansText(listing));
        return kExitReply;
    }

    int maps(const std::string& command) {
        std::optional<std::string> reply = send(command);
        if (!reply)
            return m_status;
        const std::vector<std::string> maps = core::parseMaps(*reply, m_type);
        write(stdout, m_options.json ? renderMapsJson(m_name, maps)
                                     : renderMapsText(maps, m_type, m_options.raw));
        return kExitReply;
    }

    // A change, and for a ban or an unban of an address, the list read back.
    int action(const std::string& command) {
        std::optional<std::string> reply = send(command);
        if (!reply)
            return m_status;
        ActionResult result{m_name, command, std::move(*reply), std::nullopt};
        const bool ban = m_options.command == Command::Ban;
        const bool readBack =
            ban || (m_options.command == Command::Unban && !isBanNumber(m_options.argument));
        if (readBack) {
            std::optional<std::vector<core::Ban>> bans = readBans();
            if (!bans)
                return m_status;
            result.listed = listsBan(*bans, m_options.argument);
        }
        if (m_options.json) {
            write(stdout, renderActionJson(result));
        } else {
            write(stdout, renderRconText({result.reply, false, false}, m_type, m_options.raw));
            if (result.listed && *result.listed == ban)
                write(stdout, "The ban list of " + terminalSafe(m_name) +
                                  (ban ? " now shows " : " no longer shows ") +
                                  terminalSafe(m_options.argument) + ".\n");
        }
        if (result.listed && *result.listed != ban)
            return fail(kExitNotShown,
                        "the ban list of " + terminalSafe(m_name) +
                            (ban ? " read back does not show " : " read back still shows ") +
                            terminalSafe(m_options.argument));
        return kExitReply;
    }

    CQServer& m_server;
    const Options& m_options;
    GameType m_type;
    const std::string& m_password;
    const std::function<int()>& m_silent;
    std::string m_name;
    int m_status = kExitReply;
    bool m_logFailed = false;
};

} // namespace

int runAdmin(CQServer& server, const Options& options, GameType type, const std::string& password,
             const std::function<int()>& silent) {
    return Admin(server, options, type, password, silent).run();
}

} // namespace kestrun::query
