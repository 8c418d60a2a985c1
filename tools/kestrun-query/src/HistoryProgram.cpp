// SPDX-License-Identifier: GPL-3.0-or-later
#include "HistoryProgram.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "ExitStatus.h"
#include "Messages.h"
#include "Terminal.h"

#ifndef KESTRUN_HISTORY_PROGRAM_RELATIVE
#error "KESTRUN_HISTORY_PROGRAM_RELATIVE must name the helper's place relative to the binaries"
#endif
#ifndef KESTRUN_HISTORY_PROGRAM_INSTALLED
#error "KESTRUN_HISTORY_PROGRAM_INSTALLED must name the helper's installed path"
#endif

namespace kestrun::query {
namespace {

constexpr char kProgramName[] = "kestrun-query-history";

// This program's own folder, with its final '/', or empty when the kernel will not tell.
std::string ownFolder() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path)
        return {};
    std::string folder(path, static_cast<std::size_t>(length));
    return folder.substr(0, folder.rfind('/') + 1);
}

} // namespace

int execHistoryProgram(char* const* argv) {
    // Beside this program (the build tree), then where an installation under any prefix or
    // DESTDIR put it relative to this program, then the path it was installed to.
    const std::string folder = ownFolder();
    std::vector<std::string> candidates;
    if (!folder.empty()) {
        candidates.push_back(folder + kProgramName);
        candidates.push_back(folder + KESTRUN_HISTORY_PROGRAM_RELATIVE);
    }
    candidates.emplace_back(KESTRUN_HISTORY_PROGRAM_INSTALLED);
    std::vector<char*> arguments{nullptr};
    for (char* const* argument = argv + 1; *argument != nullptr; ++argument)
        arguments.push_back(*argument);
    arguments.push_back(nullptr);
    int error = ENOENT;
    for (std::string& candidate : candidates) {
        arguments[0] = candidate.data();
        ::execv(candidate.c_str(), arguments.data());
        // Another place may still hold it; a program found but not runnable is worth saying.
        if (errno != ENOENT && errno != ENOTDIR)
            error = errno;
    }
    return fail(kExitNoHistoryProgram,
                std::string("history and seen need ") + kProgramName + ", which " +
                    (error == ENOENT ? std::string("is not installed")
                                     : "cannot be run: " + std::string(std::strerror(error))) +
                    " (looked for beside kestrun-query and as " +
                    terminalSafe(KESTRUN_HISTORY_PROGRAM_INSTALLED) + ")");
}

} // namespace kestrun::query
