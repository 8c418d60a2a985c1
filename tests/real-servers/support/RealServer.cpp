#include "RealServer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

#ifndef KESTRUN_OPENARENA_SERVER
#error "KESTRUN_OPENARENA_SERVER must name the OpenArena server"
#endif
#ifndef KESTRUN_MVDSV
#error "KESTRUN_MVDSV must name mvdsv"
#endif
#ifndef KESTRUN_KTX_DATA_DIR
#error "KESTRUN_KTX_DATA_DIR must name the folder of ktx's configuration files"
#endif
#ifndef KESTRUN_KTX_PROGS
#error "KESTRUN_KTX_PROGS must name ktx's qwprogs.so"
#endif
#ifndef KESTRUN_QUAKEWORLD_MAP
#error "KESTRUN_QUAKEWORLD_MAP must name the QuakeWorld test map"
#endif

namespace kestrun::realservers {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double kBurst = 8;                     // ioquake3 allows 10
constexpr std::chrono::milliseconds kLeak{1100}; // ioquake3 forgets one request a second
constexpr std::chrono::milliseconds kGap{350};

constexpr char kOutOfBand[] = "\xff\xff\xff\xff";

sockaddr_in Loopback(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// A port that was free a moment ago: the kernel's pick for a socket bound to port 0.
unsigned short FreeUdpPort() {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    unsigned short port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

bool WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

std::string OpenArenaConfig() {
    using namespace openarena;
    std::string text = "set sv_hostname \"" + std::string(kHostname) + "\"\n";
    text += "set sv_maxclients " + std::string(kMaxClients) + "\n";
    // No frag or time limit: the match never ends, so the map and its bots stay as tests left them.
    text += "set fraglimit 0\nset timelimit " + std::string(kTimeLimit) + "\n";
    text += "set " + std::string(kConsoleVariable) + " \"" + kConsoleVariableValue + "\"\n";
    text += "set bot_enable 1\nmap " + std::string(kMap) + "\nwait 5\n";
    for (const char* bot : kBots)
        text += "addbot " + std::string(bot) + " 1\n";
    return text;
}

std::string QuakeWorldConfig() {
    // ktx limits rcon to 3 requests a second unless sv_rconlim is 0; k_defmap keeps it on the
    // one map there is.
    return "hostname \"" + std::string(quakeworld::kHostname) + "\"\nrcon_password " +
           kRconPassword + "\nset k_defmap " + quakeworld::kMap + "\nsv_rconlim 0\n";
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
    return game == Game::OpenArena ? "OpenArena" : "mvdsv";
}

void RequestPacer::Reserve(int requests) {
    const double wanted = std::min<double>(requests, kBurst);
    for (;;) {
        Clock::time_point now = Clock::now();
        level_ = std::max(0.0, level_ - std::chrono::duration<double>(now - drained_) / kLeak);
        drained_ = now;
        auto full = std::chrono::duration_cast<Clock::duration>(
            std::max(0.0, level_ + wanted - kBurst) * kLeak);
        auto spacing = lastSent_ == Clock::time_point::min()
                           ? Clock::duration::zero()
                           : std::max(Clock::duration::zero(), lastSent_ + kGap - now);
        Clock::duration wait = std::max(full, spacing);
        if (wait <= Clock::duration::zero())
            break;
        std::this_thread::sleep_for(wait);
    }
    level_ += wanted;
    lastSent_ = Clock::now();
}

RealServer::RealServer(Game game) : game_(game) {
    if (!Launch() && problem_.empty())
        problem_ = "could not start";
}

RealServer::~RealServer() {
    Stop();
}

std::string RealServer::Address() const {
    return "127.0.0.1:" + std::to_string(port_);
}

bool RealServer::Launch() {
    std::string pattern = (fs::temp_directory_path() /
                           (game_ == Game::OpenArena ? "kestrunoa.XXXXXX" : "kestrunqw.XXXXXX"))
                              .string();
    if (mkdtemp(pattern.data()) == nullptr) {
        problem_ = "mkdtemp failed";
        return false;
    }
    dir_ = pattern;
    const fs::path dir(dir_);
    port_ = FreeUdpPort();
    if (port_ == 0) {
        problem_ = "no free UDP port";
        return false;
    }

    std::string program;
    std::vector<std::string> arguments;
    std::error_code error;
    if (game_ == Game::OpenArena) {
        fs::create_directories(dir / "baseoa", error);
        if (error || !WriteFile(dir / "baseoa" / "test.cfg", OpenArenaConfig())) {
            problem_ = "could not write test.cfg";
            return false;
        }
        program = KESTRUN_OPENARENA_SERVER;
        std::vector<std::pair<std::string, std::string>> settings = {
            {"fs_homepath", dir_},   {"net_enabled", "1"},
            {"net_ip", "127.0.0.1"}, {"net_port", std::to_string(port_)},
            {"dedicated", "1"},      {"rconpassword", kRconPassword}};
        // Nothing may leave the machine: no master server to announce it to (and a LAN server,
        // dedicated 1, sends no heartbeat anyway).
        for (int i = 1; i <= 5; ++i)
            settings.emplace_back("sv_master" + std::to_string(i), "");
        for (const auto& [name, value] : settings)
            arguments.insert(arguments.end(), {"+set", name, value});
        arguments.insert(arguments.end(), {"+exec", "test.cfg"});
    } else {
        fs::create_directories(dir / "id1" / "maps", error);
        fs::create_directories(dir / "ktx", error);
        fs::copy_file(KESTRUN_QUAKEWORLD_MAP, dir / "id1" / "maps" / "box.bsp", error);
        if (error) {
            problem_ =
                "could not copy " + std::string(KESTRUN_QUAKEWORLD_MAP) + ": " + error.message();
            return false;
        }
        // The game folder is ktx's own configuration files, linked, and the game module.
        fs::directory_iterator files(KESTRUN_KTX_DATA_DIR, error);
        bool linked = !error;
        for (const fs::directory_entry& entry : files) {
            if (entry.path().filename() == "qwprogs.so")
                continue;
            fs::create_symlink(entry.path(), dir / "ktx" / entry.path().filename(), error);
            linked = linked && !error;
        }
        fs::create_symlink(KESTRUN_KTX_PROGS, dir / "ktx" / "qwprogs.so", error);
        linked = linked && !error;
        if (!linked || !WriteFile(dir / "ktx" / "testqw.cfg", QuakeWorldConfig())) {
            problem_ = "could not lay out the ktx folder";
            return false;
        }
        program = KESTRUN_MVDSV;
        arguments = {"-basedir", dir_,         "-game", "ktx",
                     "-ip",      "127.0.0.1",  "-port", std::to_string(port_),
                     "+exec",    "testqw.cfg", "+map",  quakeworld::kMap};
    }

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
    if (game_ == Game::OpenArena) {
        std::vector<std::string> reply = Exchange("getstatus", 1);
        if (reply.empty())
            return false;
        for (const char* bot : openarena::kBots) {
            if (!Contains(reply[0], "\"" + std::string(bot) + "\""))
                return false;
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
    std::vector<std::string> datagrams;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return datagrams;
    Pace();
    const std::string request = kOutOfBand + text + '\0';
    const sockaddr_in server = Loopback(port_);
    if (sendto(fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&server),
               sizeof server) != static_cast<ssize_t>(request.size())) {
        close(fd);
        return datagrams;
    }
    const Clock::time_point end = Clock::now() + 5s;
    std::chrono::milliseconds wait = 2000ms;
    while (datagrams.size() < maxDatagrams && Clock::now() < end) {
        pollfd entry{fd, POLLIN, 0};
        int ready = poll(&entry, 1, static_cast<int>(wait.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[16384];
        sockaddr_in from{};
        socklen_t size = sizeof from;
        ssize_t got =
            recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (got < 0)
            break;
        if (from.sin_port != server.sin_port)
            continue;
        datagrams.emplace_back(buffer, static_cast<std::size_t>(got));
        wait = 300ms;
    }
    close(fd);
    return datagrams;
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
    servers.openArena = std::make_unique<RealServer>(Game::OpenArena);
    servers.quakeWorld = std::make_unique<RealServer>(Game::QuakeWorld);
    servers.quakeWorld->WaitUntilReady();
    servers.openArena->WaitUntilReady();
    return servers;
}

} // namespace kestrun::realservers
