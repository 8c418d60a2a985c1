// SPDX-License-Identifier: GPL-3.0-or-later
#include "RealServer.h"

#include "RawClient.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <utility>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrun::realservers {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr char kOutOfBand[] = "\xff\xff\xff\xff";

// DarkPlaces answers one getstatus or getinfo a second from an address and drops the others.
const RequestPacer kOneASecond(1, std::chrono::milliseconds(1100), std::chrono::milliseconds(0));

// Whether a socket can be bound to the loopback address at `port` (0: the kernel picks one), and
// the port it got.
unsigned short BindLoopback(bool ipv6, unsigned short wanted) {
    int fd = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (ipv6) {
        auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
        in6.sin6_family = AF_INET6;
        in6.sin6_addr = in6addr_loopback;
        in6.sin6_port = htons(wanted);
        size = sizeof in6;
    } else {
        auto& in4 = reinterpret_cast<sockaddr_in&>(address);
        in4.sin_family = AF_INET;
        in4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        in4.sin_port = htons(wanted);
        size = sizeof in4;
    }
    unsigned short port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                          : reinterpret_cast<sockaddr_in&>(address).sin_port);
    close(fd);
    return port;
}

// A port that was free a moment ago, below the kernel's range for sockets bound to port 0 (32768
// and up on Linux). A port from that range could be handed to another suite's client socket
// before the server binds it, and a game then quietly takes another port instead.
unsigned short FreeUdpPort(bool ipv6) {
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> below(20000, 32767);
    for (int tries = 0; tries < 100; ++tries) {
        const auto port = static_cast<unsigned short>(below(random));
        if (BindLoopback(ipv6, port) == port)
            return port;
    }
    return 0;
}

bool UdpPortFree(unsigned short port, bool ipv6) {
    return BindLoopback(ipv6, port) == port;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& text : strings)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

const char* Name(Game game) {
    switch (game) {
    case Game::OpenArena:
        return "OpenArena";
    case Game::QuakeWorld:
        return "mvdsv";
    case Game::DarkPlaces:
        break;
    }
    return "Nexuiz";
}

void RequestPacer::Reserve(int requests) {
    const double wanted = std::min<double>(requests, burst_);
    for (;;) {
        Clock::time_point now = Clock::now();
        level_ = std::max(0.0, level_ - std::chrono::duration<double>(now - drained_) / leak_);
        drained_ = now;
        auto full = std::chrono::duration_cast<Clock::duration>(
            std::max(0.0, level_ + wanted - burst_) * leak_);
        auto spacing = lastSent_ == Clock::time_point::min()
                           ? Clock::duration::zero()
                           : std::max(Clock::duration::zero(), lastSent_ + gap_ - now);
        Clock::duration wait = std::max(full, spacing);
        if (wait <= Clock::duration::zero())
            break;
        std::this_thread::sleep_for(wait);
    }
    level_ += wanted;
    lastSent_ = Clock::now();
}

void RequestPacer::Sent() {
    const Clock::time_point now = Clock::now();
    level_ = std::max(0.0, level_ - std::chrono::duration<double>(now - drained_) / leak_);
    drained_ = now;
    level_ = std::min(burst_, level_ + 1);
    lastSent_ = now;
}

RealServer::RealServer(Game game, LaunchOptions setup) : game_(game), setup_(setup) {
    if (game == Game::DarkPlaces)
        pacer_ = kOneASecond;
    if (!Launch() && problem_.empty())
        problem_ = "could not start";
}

RealServer::~RealServer() {
    Stop();
}

std::string RealServer::Host() const {
    return game_ == Game::OpenArena && setup_.ipv6 ? "::1" : "127.0.0.1";
}

std::string RealServer::Address() const {
    const std::string host = Host();
    return (host == "::1" ? "[::1]" : host) + ":" + std::to_string(port_);
}

std::string RealServer::Host6() const {
    bool served =
        game_ == Game::DarkPlaces || (game_ == Game::OpenArena && (setup_.ipv6 || setup_.ipv6Too));
    return served ? "::1" : "";
}

std::string RealServer::Address6() const {
    return Host6().empty() ? "" : "[::1]:" + std::to_string(port_);
}

bool RealServer::Launch() {
    const char* prefix = game_ == Game::OpenArena    ? "kestrunoa.XXXXXX"
                         : game_ == Game::QuakeWorld ? "kestrunqw.XXXXXX"
                                                     : "kestrundp.XXXXXX";
    std::string pattern = (fs::temp_directory_path() / prefix).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        problem_ = "mkdtemp failed";
        return false;
    }
    dir_ = pattern;
    const fs::path dir(dir_);
    port_ = FreeUdpPort(game_ == Game::OpenArena && setup_.ipv6);
    // Serving on both, the port must be free on both.
    for (int tries = 0;
         tries < 10 && port_ != 0 && !Host6().empty() && !setup_.ipv6 && !UdpPortFree(port_, true);
         ++tries)
        port_ = FreeUdpPort(false);
    if (port_ == 0) {
        problem_ = "no free UDP port";
        return false;
    }

    std::string program;
    std::vector<std::string> arguments;
    const bool laidOut = game_ == Game::OpenArena    ? LaunchOpenArena(program, arguments)
                         : game_ == Game::QuakeWorld ? LaunchQuakeWorld(program, arguments)
                                                     : LaunchDarkPlaces(program, arguments);
    if (!laidOut)
        return false;

    // Everything the child needs is made before fork: after it, only system calls.
    std::vector<std::string> argv = arguments;
    argv.insert(argv.begin(), program);
    std::vector<std::string> envp = {"PATH=/usr/bin:/bin", "HOME=" + dir_, "LC_ALL=C"};
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envPointers = Pointers(envp);
    const std::string logPath = (dir / "server.log").string();
    int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (log < 0 || input < 0) {
        problem_ = "could not open the log file";
        if (log >= 0)
            close(log);
        if (input >= 0)
            close(input);
        return false;
    }
    const pid_t parent = getpid();

    pid_t pid = fork();
    if (pid == 0) {
        // Should this test process die without its teardown (a crash, ctest's time-out), the
        // server goes with it. The OpenArena wrapper script execs the engine, which keeps this.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        if (chdir(dir_.c_str()) != 0 || dup2(input, 0) < 0 || dup2(log, 1) < 0 || dup2(log, 2) < 0)
            _exit(127);
        execve(program.c_str(), argvPointers.data(), envPointers.data());
        _exit(127);
    }
    close(log);
    close(input);
    if (pid < 0) {
        problem_ = "fork failed";
        return false;
    }
    pid_ = pid;
    return true;
}

bool RealServer::Answers() {
    if (game_ == Game::DarkPlaces) {
        std::vector<std::string> reply = Exchange("getstatus", 1);
        if (reply.empty() ||
            !Contains(reply[0], "\\hostname\\" + std::string(darkplaces::kHostname)))
            return false;
        // The head's line and the info string's, then one line per bot.
        const std::string& bytes = reply[0];
        return std::count(bytes.begin(), bytes.end(), '\n') == 2 + darkplaces::kBots;
    }
    if (game_ == Game::OpenArena) {
        std::vector<std::string> reply = Exchange("getstatus", 1);
        if (reply.empty())
            return false;
        for (const char* bot : openarena::kBots) {
            if (!Contains(reply[0], "\"" + std::string(bot) + "\""))
                return false;
        }
        if (setup_.ipv6Too) { // and on its second socket
            Pace();
            try {
                RawClient client(Host6());
                return !client.Ask(port_, kOutOfBand + std::string("getstatus") + '\0').empty();
            } catch (const std::exception&) {
                return false;
            }
        }
        return true;
    }
    std::vector<std::string> reply = Exchange("status", 1);
    return !reply.empty() &&
           Contains(reply[0], "\\hostname\\" + std::string(quakeworld::kHostname));
}

bool RealServer::WaitUntilReady(std::chrono::seconds limit) {
    if (pid_ < 0)
        return false;
    const Clock::time_point deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            problem_ = "exited before it answered (status " + std::to_string(status) + ")";
            return false;
        }
        if (Answers()) {
            ready_ = true;
            return true;
        }
    }
    problem_ = "did not answer within " + std::to_string(limit.count()) + " s";
    return false;
}

std::string RealServer::Problem() const {
    return std::string(Name(game_)) + " on " + Address() + ": " +
           (problem_.empty() ? "ready" : problem_) + "\n--- end of its log ---\n" + LogTail();
}

std::string RealServer::LogTail(std::size_t lines) const {
    if (dir_.empty())
        return {};
    std::ifstream in(fs::path(dir_) / "server.log", std::ios::binary);
    std::vector<std::string> kept;
    std::string line;
    while (std::getline(in, line)) {
        kept.push_back(line);
        if (kept.size() > lines)
            kept.erase(kept.begin());
    }
    std::string text;
    for (const std::string& one : kept)
        text += one + "\n";
    return text;
}

std::vector<std::string> RealServer::Exchange(const std::string& text, std::size_t maxDatagrams) {
    Pace();
    try {
        RawClient client(Host());
        return client.Ask(port_, kOutOfBand + text + '\0', std::chrono::seconds(2), maxDatagrams);
    } catch (const std::exception&) {
        return {};
    }
}

void RealServer::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        const Clock::time_point deadline = Clock::now() + 5s;
        int status = 0;
        pid_t gone = 0;
        while ((gone = waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        if (gone == 0) {
            kill(pid_, SIGKILL);
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
        pid_ = -1;
    }
    ready_ = false;
    if (!dir_.empty()) {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        dir_.clear();
    }
}

RealServers RealServers::Start() {
    RealServers servers;
    servers.openArena =
        std::make_unique<RealServer>(Game::OpenArena, LaunchOptions{.ipv6Too = true});
    servers.quakeWorld = std::make_unique<RealServer>(Game::QuakeWorld);
    servers.darkPlaces = std::make_unique<RealServer>(Game::DarkPlaces);
    servers.quakeWorld->WaitUntilReady();
    servers.darkPlaces->WaitUntilReady();
    servers.openArena->WaitUntilReady();
    return servers;
}

RealServer& RealServers::Of(Game game) const {
    switch (game) {
    case Game::OpenArena:
        return *openArena;
    case Game::QuakeWorld:
        return *quakeWorld;
    case Game::DarkPlaces:
        break;
    }
    return *darkPlaces;
}

} // namespace kestrun::realservers
