// kestrun::testserver: a scriptable QuakeWorld, Quake 2 or Quake 3: Arena dedicated server on
// 127.0.0.1 for tests, benchmarks and demos. It answers status and rcon requests byte for byte
// like the real games, records every datagram it receives and can misbehave on request.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kestrun::testserver {

enum class Game { QuakeWorld = 1, Quake2 = 2, Quake3 = 3 };

// How "cvarlist" lays out its flag columns: Quake 2 has 4, Quake 3: Arena 1.32 has 7 and
// ioquake3 has 9. Only consulted when the game is Quake 3; QuakeWorld uses the Quake 2 layout.
enum class CvarListing { Quake2, Quake3_132, IoQuake3 };

struct Player {
    int userid = 0; // QuakeWorld's kick takes it
    int score = 0;  // frags
    int minutes = 0;
    int ping = 0;
    std::string name; // raw bytes, sent unchanged
    std::string skin = "base";
    int top = 0;
    int bottom = 0;
};

struct Cvar {
    std::string name;
    std::string value;
    // The flag columns of "cvarlist" from the left, e.g. "S    A   "; padded or cut to fit.
    std::string flags;
};

struct Datagram {
    std::string bytes;
    std::chrono::milliseconds delayBefore{0}; // after the request or the previous datagram
    bool fromOtherPort = false;               // sent from a second socket instead of the server's
};

struct Config {
    Game game = Game::Quake3;
    std::string rconPassword; // empty: every rcon is refused like the game refuses it
    std::vector<std::pair<std::string, std::string>> keys; // the info string, in this order
    std::vector<Player> players;
    std::vector<Cvar> cvars;
    CvarListing cvarListing = CvarListing::IoQuake3;
    std::map<std::string, std::string> consoleReplies; // exact rcon command -> console output
};

// Misbehaviour, all off by default. Except for `silent`, faults shape only normal replies, never
// scripted ones, and only requests that get an answer.
struct Faults {
    bool silent = false;                // answer nothing (a pending script stays pending)
    std::chrono::milliseconds delay{0}; // before the first datagram of each reply
    std::chrono::milliseconds gapBetweenDatagrams{0}; // between datagrams of one reply
    bool foreignDatagramFirst = false; // a status reply of another server, from another port, first
    std::string lateDatagram; // when non-empty: sent lateDelay after the reply's last datagram
    std::chrono::milliseconds lateDelay{50};
};

class TestServer {
public:
    // Binds 127.0.0.1:port (0: the system chooses) and serves at once. Throws std::runtime_error
    // when the socket cannot be bound.
    explicit TestServer(Config config, std::uint16_t port = 0);
    ~TestServer(); // stop()
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::uint16_t port() const;
    // Stops serving and closes both sockets; pending delayed datagrams are dropped. Idempotent.
    // The recorded requests stay readable.
    void stop();

    // Thread-safe while serving. rcon commands change the configuration (set, map, kick), so
    // config() returns the current one.
    void setConfig(Config config);
    Config config() const;
    void setFaults(Faults faults);
    // The next request of any kind, even one the game would ignore, is answered with exactly these
    // datagrams instead of being handled. Each call scripts one more request, in order.
    void scriptReplies(std::vector<Datagram> datagrams);

    // Every datagram received, exact bytes, in order, also those not answered. A request counts
    // once its answer, if any, is decided.
    std::vector<std::string> requests() const;
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    void clearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Longest console text per rcon reply datagram, after its head. QuakeWorld sends whole lines only,
// and a longer line alone.
inline constexpr std::size_t quake3RconChunk = 1008;
inline constexpr std::size_t quake2RconChunk = 1384;
inline constexpr std::size_t quakeWorldRconChunk = 1340;

// The byte formats, as pure functions.
std::string statusReply(const Config& config); // one datagram
// The datagrams of an rcon reply carrying consoleText, split like the game splits its output.
std::vector<std::string> rconReply(Game game, const std::string& consoleText);
std::string cvarListing(const Config& config); // console text of "cvarlist"

// A lively server of the game: host name, map, player limit, a few players with colour codes,
// some cvars, rcon password "secret".
Config demoConfig(Game game);
// count players with distinct userids, names, scores and pings, for big status replies.
std::vector<Player> generatePlayers(std::size_t count);

} // namespace kestrun::testserver
