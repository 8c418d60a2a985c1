// SPDX-License-Identifier: GPL-3.0-or-later
// kestrun-query-history: kestrun-query's history and seen, which kestrun-query hands its
// arguments to; the one program of the two that links SQLite.
#include <string>
#include <vector>

#include "ExitStatus.h"
#include "HistoryRun.h"
#include "Messages.h"
#include "Options.h"

int main(int argc, char** argv) {
    using namespace kestrun::query;
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    ParseResult parsed = parseOptions(arguments);
    if (!parsed.options)
        return fail(kExitUsage, parsed.error + " (see kestrun-query --help)");
    const Options& options = *parsed.options;
    if (options.help || (options.command != Command::History && options.command != Command::Seen))
        return fail(kExitUsage, "kestrun-query-history runs only kestrun-query's history and seen "
                                "(see kestrun-query --help)");
    return runHistory(options);
}
