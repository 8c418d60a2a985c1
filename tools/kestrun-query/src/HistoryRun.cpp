// SPDX-License-Identifier: GPL-3.0-or-later
#include "HistoryRun.h"

#include <chrono>

#include "ExitStatus.h"
#include "HistoryOutput.h"
#include "Messages.h"
#include "Terminal.h"
#include "kestrun/core/HistoryStore.h"

namespace kestrun::query {
namespace {

// The stored forms the server may be kept under: its game's, or, when none is given, every
// game's and the one of a game never learnt.
std::vector<std::string> storedForms(const core::ServerAddress& server) {
    // A given game settles the form, so one lookup is enough.
    if (server.type != GameType::Unknown)
        return {server.storedForm()};
    // The type is Unknown here, so this first form is the one of a game never learnt; the loop
    // adds one for each known game.
    std::vector<std::string> forms{server.storedForm()};
    for (GameType type : core::knownGameTypes())
        forms.push_back(core::ServerAddress{server.address, server.port, type}.storedForm());
    return forms;
}

ServerHistory historyOf(core::HistoryStore& store, const core::ServerAddress& server,
                        std::int64_t from, std::int64_t to) {
    ServerHistory history{server.hostPort(), {}, {}};
    for (const std::string& form : storedForms(server)) {
        std::vector<core::HistoryRound> rounds = store.Rounds(form, from, to);
        // Before the first round kept whole, only what was gathered of older ones.
        const std::int64_t gatheredTo = rounds.empty() ? to : rounds.front().at;
        // Times from the first whole round on are told by the rounds themselves. With that round
        // at 1000, a point starting at 999 may stay and one starting at 1000 is dropped, as is a
        // point shorter than kFiveMinutes.
        for (const core::SeriesPoint& point : store.Series(form, from, gatheredTo))
            if (point.from < gatheredTo && point.to - point.from >= core::kFiveMinutes)
                history.points.push_back(point);
        history.rounds.insert(history.rounds.end(), rounds.begin(), rounds.end());
    }
    return history;
}

} // namespace

int runHistory(const Options& options) {
    const std::filesystem::path file =
        options.historyFile ? std::filesystem::path(*options.historyFile) : core::historyFile();
    core::HistoryStore store;
    // An empty string means the file is open; the lookups below depend on that.
    if (std::string error = store.OpenForReading(file); !error.empty())
        return fail(kExitNoHistory, terminalSafe(error));
    // Seen needs no time span or server, only the name in argument. Finding nothing is still
    // kExitReply, here and for history.
    if (options.command == Command::Seen) {
        const std::vector<core::PlayerSession> sessions = store.Sessions(options.argument);
        write(stdout, options.json ? renderSeenJson(options.argument, sessions)
                                   : renderSeenText(sessions, options.raw));
        return kExitReply;
    }
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    // With now at 5000 and since at 3600, the span runs from 1400 to 5001. front() needs at least
    // one server in the options.
    const ServerHistory history =
        historyOf(store, options.servers.front(), now - options.since, now + 1);
    write(stdout,
          options.json ? renderHistoryJson(history) : renderHistoryText(history, options.raw));
    return kExitReply;
}

} // namespace kestrun::query
