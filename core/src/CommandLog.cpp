// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/CommandLog.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrun::core {

namespace {

// A reply's share of an entry: enough to see what the command did, never a whole cvarlist.
constexpr std::size_t kReplyLines = 10;
constexpr std::size_t kReplyBytes = 2000;
constexpr char kMasked[] = "********";
constexpr char kIndent[] = "    ";

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

bool containsPasswordWord(std::string_view word) {
    std::string lower(word);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find("password") != std::string::npos;
}

void replaceAll(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty())
        return;
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// A line that names a password variable ("rcon_password X", "set rconpassword X", a cvarlist's
// `S rconpassword "X"`, `"rcon_password" is "X"`) keeps the name and loses what follows it: the
// value may be another password than the one the window holds.
std::string maskPasswordVariables(std::string line) {
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t;\"", at);
        if (start == std::string::npos)
            break;
        std::size_t end = line.find_first_of(" \t;\"", start);
        if (end == std::string::npos)
            end = line.size();
        if (containsPasswordWord(std::string_view(line).substr(start, end - start))) {
            // The rest of this command, up to a ';' that begins the next one.
            const std::size_t next = line.find(';', end);
            const std::size_t stop = next == std::string::npos ? line.size() : next;
            const std::string_view rest = std::string_view(line).substr(end, stop - end);
            if (rest.find_first_not_of(" \t\"") != std::string_view::npos) {
                const std::string quote = line.compare(end, 1, "\"") == 0 ? "\"" : "";
                line.replace(end, stop - end, quote + " " + kMasked);
                at = end + quote.size() + 1 + std::size(kMasked) - 1;
                continue;
            }
        }
        at = end;
    }
    return line;
}

// One line of the file: no line break or control character from a server or the operator can
// make a line look like another entry.
std::string plainLine(std::string_view text) {
    std::string line(text);
    for (char& c : line)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
            c = '?';
    return line;
}

std::string masked(std::string_view text, std::string_view password) {
    std::string line = plainLine(text);
    replaceAll(line, password, kMasked);
    return maskPasswordVariables(std::move(line));
}

std::string timeStamp(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    return std::string(text, length);
}

std::string entry(std::string_view command, std::string_view reply, std::string_view password,
                  std::chrono::system_clock::time_point when) {
    std::string text = timeStamp(when) + ' ' + masked(command, password) + '\n';
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < reply.size();) {
        std::size_t end = reply.find('\n', at);
        if (end == std::string_view::npos)
            end = reply.size();
        std::string_view line = reply.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        at = end + 1;
    }
    // Masked before the cut, so that a cut never leaves a part of the password.
    std::size_t budget = kReplyBytes;
    std::size_t shown = 0;
    bool cut = false;
    for (std::string_view line : lines) {
        if (shown == kReplyLines || budget == 0) {
            cut = true;
            break;
        }
        std::string written = masked(line, password);
        if (written.size() > budget) {
            written.resize(budget);
            cut = true;
        }
        budget -= written.size();
        text += kIndent + written + '\n';
        ++shown;
        if (cut)
            break;
    }
    if (cut)
        text += std::string(kIndent) + "[...]\n";
    return text;
}

// Each missing folder of the path, made for its owner alone.
bool makeFolders(const std::filesystem::path& folder) {
    std::filesystem::path made;
    for (const std::filesystem::path& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat status {};
    return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

std::filesystem::path commandLogFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state && std::filesystem::path(state).is_absolute())
        return std::filesystem::path(state) / "kestrun";
    return homeFolder() / ".local" / "state" / "kestrun";
}

std::filesystem::path commandLogFile(const std::filesystem::path& folder,
                                     const ServerAddress& server) {
    // Host names ignore case, as the server's other names do; nothing but letters, digits, '.'
    // and '-' survives, and no name begins with a dot.
    std::string host = server.address.substr(0, 200);
    for (char& c : host) {
        const unsigned char u = static_cast<unsigned char>(c);
        c = std::isalnum(u) || c == '.' || c == '-' ? char(std::tolower(u)) : '_';
    }
    if (host.empty() || host.front() == '.')
        host.insert(host.begin(), '_');
    return folder / (host + '_' + std::to_string(server.port) + ".log");
}

bool appendCommandLog(const std::filesystem::path& folder, const ServerAddress& server,
                      std::string_view command, std::string_view reply, std::string_view password,
                      std::chrono::system_clock::time_point when) {
    if (!makeFolders(folder))
        return false;
    const std::filesystem::path file = commandLogFile(folder, server);
    const int descriptor =
        ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return false;
    // One write an entry: with O_APPEND two windows' entries never interleave.
    const std::string text = entry(command, reply, password, when);
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        written += std::size_t(count);
    }
    ::close(descriptor);
    return written == text.size();
}

} // namespace kestrun::core
