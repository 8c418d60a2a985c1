// SPDX-License-Identifier: GPL-3.0-or-later
// Real dedicated game servers that nobody here wrote, started on 127.0.0.1 (or ::1) by the tests
// themselves: OpenArena (ioquake3) speaks the Quake 3: Arena protocol, mvdsv with the ktx game
// module the QuakeWorld one, Nexuiz's server the DarkPlaces one. Each runs in a temporary folder
// of its own, its output in a log file there, and is stopped when its handle goes, even when a
// test failed.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace kestrun::realservers {

enum class Game { OpenArena, QuakeWorld, DarkPlaces };

struct LaunchOptions {
    // OpenArena: serve on ::1 only, or on ::1 as well as on 127.0.0.1, at the same port. Nexuiz
    // always serves on both.
    bool ipv6 = false;
    bool ipv6Too = false;
    int rconSecure = 1; // Nexuiz's rcon_secure
    // mvdsv's sv_crypt_rcon (ktx's configuration sets 0). At 1 its sv_rconlim stays at ktx's 3,
    // each request counted twice, so that a second request within a second is refused.
    int cryptRcon = 0;
};

// What the tests set the servers up with, and so expect to read back from them.
inline constexpr char kRconPassword[] = "SECRET"; // no '-' or '+': mvdsv splits its arguments there
inline constexpr char kWrongPassword[] = "WRONG";

namespace openarena {
inline constexpr char kHostname[] = "Test OA";
inline constexpr char kMap[] = "oa_dm1";
inline constexpr char kMaxClients[] = "12";
inline constexpr char kTimeLimit[] = "0";
// Bots are the only players a test can have without a client; they join in this order.
inline constexpr std::array<const char*, 3> kBots = {"Angelyss", "Grism", "Kyonshi"};
// Made by "set" in the server's configuration, so ioquake3 flags it as made at the console.
inline constexpr char kConsoleVariable[] = "testnote";
inline constexpr char kConsoleVariableValue[] = "made by test.cfg";
} // namespace openarena

namespace quakeworld {
inline constexpr char kHostname[] = "Test QW";
inline constexpr char kMap[] = "box";
} // namespace quakeworld

namespace darkplaces {
inline constexpr char kHostname[] = "Test DP";
inline constexpr char kMap[] = "basement";
inline constexpr char kMaxClients[] = "8";     // the game's own
inline constexpr int kBots = 3;                // named at random by the game, "[BOT]..."
inline constexpr int kConsoleVariables = 2221; // what Nexuiz 2.5.2's "cvarlist" counts
} // namespace darkplaces

// The keys each server was set up with, as its status reply shows them.
inline std::vector<std::pair<const char*, const char*>> SetUpKeys(Game game) {
    switch (game) {
    case Game::OpenArena:
        return {{"sv_hostname", openarena::kHostname},
                {"mapname", openarena::kMap},
                {"sv_maxclients", openarena::kMaxClients}};
    case Game::QuakeWorld:
        return {{"hostname", quakeworld::kHostname}, {"map", quakeworld::kMap}};
    case Game::DarkPlaces:
        return {{"hostname", darkplaces::kHostname},
                {"mapname", darkplaces::kMap},
                {"sv_maxclients", darkplaces::kMaxClients}};
    }
    return {};
}

// ioquake3 answers one address with a burst of 10 requests, then with one a second (a leaky
// bucket that getstatus and rcon share), and drops the rest without a word. This keeps a copy of
// that bucket with a margin, counting every request as taken even when the server never saw it,
// so that none of ours is dropped; mvdsv has no such limit and simply gets the same care.
// DarkPlaces' limit, one getstatus or getinfo a second, is the bucket of one.
class RequestPacer {
public:
    RequestPacer() = default; // ioquake3's

    RequestPacer(double burst, std::chrono::milliseconds leak, std::chrono::milliseconds gap)
        : burst_(burst), leak_(leak), gap_(gap) {}

    // Waits until the server takes `requests` more (at most the burst) and counts them as sent.
    void Reserve(int requests = 1);
    // Counts one request as sent just now, without waiting: one that went out later than its
    // reservation.
    void Sent();

private:
    using Clock = std::chrono::steady_clock;
    double burst_ = 8;                     // ioquake3 allows 10
    std::chrono::milliseconds leak_{1100}; // ioquake3 forgets one request a second
    std::chrono::milliseconds gap_{350};
    double level_ = 0; // requests the server still remembers
    Clock::time_point drained_ = Clock::now();
    Clock::time_point lastSent_ = Clock::time_point::min();
};

class RealServer {
public:
    // Starts the server (it is not answering yet: see WaitUntilReady).
    explicit RealServer(Game game, LaunchOptions setup = {});
    ~RealServer();
    RealServer(const RealServer&) = delete;
    RealServer& operator=(const RealServer&) = delete;

    // Polls until the server answers a status query with what it was set up with (OpenArena's
    // bots too, which join after the map has loaded), at most `limit`; false if it never did or
    // died.
    bool WaitUntilReady(std::chrono::seconds limit = std::chrono::seconds(30));

    Game game() const { return game_; }
    unsigned short port() const { return port_; }
    std::string Host() const;    // "127.0.0.1", or "::1" for OpenArena on IPv6
    std::string Address() const; // "127.0.0.1:PORT", "[::1]:PORT"
    // Where it answers over IPv6: "::1" and "[::1]:PORT", or empty when it does not.
    std::string Host6() const;
    std::string Address6() const;
    bool Ready() const { return ready_; }
    // Why it is not ready, and the end of what it printed.
    std::string Problem() const;
    std::string LogTail(std::size_t lines = 30) const;

    void Pace(int requests = 1) { pacer_.Reserve(requests); }
    // The window paces its own status requests to a DarkPlaces server, so one can go out up to a
    // second after the click that was paced here: the block counts from the click's end.
    void ClickEnded() {
        if (game_ == Game::DarkPlaces)
            pacer_.Sent();
    }

    // Sends "\xff\xff\xff\xff" + `text` + a zero byte from a socket of its own to Host(), after
    // pacing, and returns the datagrams that come back: the first within 2 seconds, each further
    // one within 300 ms of the one before, at most `maxDatagrams`.
    std::vector<std::string> Exchange(const std::string& text, std::size_t maxDatagrams = 64);

    // SIGTERM, then SIGKILL if it has not gone after 5 seconds; the folder goes with it.
    void Stop();

private:
    bool Launch();
    bool Answers();

    bool LaunchOpenArena(std::string& program, std::vector<std::string>& arguments);
    bool LaunchQuakeWorld(std::string& program, std::vector<std::string>& arguments);
    bool LaunchDarkPlaces(std::string& program, std::vector<std::string>& arguments);

    Game game_;
    LaunchOptions setup_;
    std::string dir_;
    std::string problem_;
    unsigned short port_ = 0;
    pid_t pid_ = -1;
    bool ready_ = false;
    RequestPacer pacer_;
};

// The three servers, started side by side so that their start-up times overlap: OpenArena on
// 127.0.0.1 and ::1, mvdsv, and Nexuiz at its shipped rcon_secure 1.
struct RealServers {
    std::unique_ptr<RealServer> openArena;
    std::unique_ptr<RealServer> quakeWorld;
    std::unique_ptr<RealServer> darkPlaces;

    static RealServers Start();
    RealServer& Of(Game game) const;
};

// A server as a case reaches it: its game, over IPv4 or over IPv6.
struct Target {
    Game game;
    bool ipv6 = false;
};

const char* Name(Game game);

} // namespace kestrun::realservers
