// SPDX-License-Identifier: GPL-3.0-or-later
// kestrun::testserver: a scriptable QuakeWorld, Quake 2, Quake 3: Arena or DarkPlaces dedicated
// server on a loopback address (IPv4 or IPv6) for tests, benchmarks and demos. It answers status
// and rcon requests byte for byte like the real games, records every datagram it receives and can
// misbehave on request.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrun::testserver {

// DarkPlaces is the engine of Nexuiz and Xonotic.
enum class Game { QuakeWorld = 1, Quake2 = 2, Quake3 = 3, DarkPlaces = 4 };

// How "cvarlist" lays out its flag columns: Quake 2 has 4, Quake 3: Arena 1.32 has 7 and
// ioquake3 has 9. Only consulted when the game is Quake 3; QuakeWorld uses the Quake 2 layout.
enum class CvarListing { Quake2, Quake3_132, IoQuake3 };

// Quake 3's rcon "status": ioquake3 before 2014 (and OpenArena, Quake 3 1.32) prints
// "num score ping name lastmsg address qport rate", ioquake3 since "cl score ping name address
// rate".
enum class Quake3Status { Before2014, Since2014 };

struct Player {
    int userid = 0; // QuakeWorld's kick takes it; DarkPlaces' client slot ("kick # N", "status")
    int score = 0;  // frags
    int minutes = 0;
    int ping = 0;
    std::string name; // raw bytes, sent unchanged (DarkPlaces' status reply drops " and \)
    std::string skin = "base";
    int top = 0;
    int bottom = 0;
    // DarkPlaces only. A mod's status text in place of the score ("12.5", "-666", "ready"); used
    // when not empty.
    std::string scoreText{};
    int team = -1;    // the team number of a team game's status line; none when negative
    bool bot = false; // "status" shows "botclient" in place of its address
    // "IP:PORT" as rcon "status" shows it; empty: a made-up address of the documentation range,
    // one per slot.
    std::string address{};
};

// A ban of the engine's own list (ioquake3's serverbans, mvdsv's and Quake 2's filters,
// DarkPlaces' bans); ioquake3's game module keeps its bans in the cvar g_banIPs instead.
struct Ban {
    // As the engine takes it: "10.9.8.7/32", "10.9.8.7", "10.9" (a range). Empty: a DarkPlaces
    // slot freed by "unban", which keeps the later bans' numbers.
    std::string address;
    // When it ends; the clock's epoch: never (the engines without temporary bans).
    std::chrono::steady_clock::time_point expires{};
    std::string reason{}; // DarkPlaces' reason; mvdsv's filter kind ("ban", "mute", ...)
};

struct Cvar {
    std::string name;
    std::string value;
    // The flag columns of "cvarlist" from the left, e.g. "S    A   "; padded or cut to fit.
    std::string flags;
    // DarkPlaces prints both in "cvarlist" and the default when printing the variable.
    std::string defaultValue{};
    std::string description{};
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
    // The default keeps the layout tests were written against; OpenArena 0.8.8 prints Since2014.
    Quake3Status quake3Status = Quake3Status::Before2014;

    // What the operator's actions change and read back.
    // The maps "map" and "changelevel" accept and the map listings show, without "maps/" and
    // ".bsp"; empty: any name is taken and the listings are empty.
    std::vector<std::string> maps;
    std::vector<Ban> bans;
    std::vector<Ban> writtenBans;  // mvdsv and Quake 2: the list as "writeip" last saved it
    std::vector<std::string> said; // the text of each "say", in order

    // DarkPlaces only.
    // rcon_secure: 0 takes plain rcon too, 1 (the default) secure rcon signed with the time or a
    // challenge, 2 only challenge-signed rcon. "rcon_secure N" over rcon changes it.
    int rconSecure = 1;
    // After answering getstatus or getinfo the server drops both from that host (any port) for
    // this long, and getchallenge from that host and port for challengeFloodWindow; 0 turns a
    // limit off. A dropped request does not extend the block.
    std::chrono::milliseconds statusFloodWindow{1000};
    std::chrono::milliseconds challengeFloodWindow{500};

    // Quake 3 only: ioquake3's limit on the requests of one host (any port), which getstatus,
    // getinfo, getchallenge and rcon share: a bucket of quake3Burst requests that forgets one each
    // quake3Leak, counted in whole periods; a request that finds it full is dropped without a
    // word and does not fill it further. ioquake3 has 10 and 1 s; 0 turns the limit off, as it is
    // unless a test asks for it.
    int quake3Burst = 0;
    std::chrono::milliseconds quake3Leak{1000};

    // QuakeWorld only: mvdsv's sv_crypt_rcon. 0 takes the plain password alone, 1 (mvdsv's own
    // default) only its SHA-1 digest with a time within 60 s of the server's clock.
    int quakeWorldCryptRcon = 0;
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

// A server that answers nothing: the fault most tests want alone.
inline Faults silence() {
    Faults faults;
    faults.silent = true;
    return faults;
}

inline constexpr char defaultAddress[] = "127.0.0.1";

class TestServer {
public:
    // Binds address:port, address a numeric IPv4 or IPv6 address such as "::1" (port 0: the
    // system chooses), and serves at once. Throws std::runtime_error when the socket cannot be
    // bound.
    explicit TestServer(Config config, std::uint16_t port = 0,
                        const std::string& address = defaultAddress);
    ~TestServer(); // stop()
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::uint16_t port() const;
    std::string address() const; // as given to the constructor, in its numeric form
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
// DarkPlaces cuts its output anywhere, into datagrams of 1399 bytes with the head.
inline constexpr std::size_t darkPlacesRconChunk = 1394;
// DarkPlaces' rcon_secure_maxdiff: how far the time of a time-signed command may be off.
inline constexpr std::chrono::seconds darkPlacesTimeTolerance{5};

// The byte formats, as pure functions.
// One datagram. DarkPlaces adds the challenge that came with "getstatus CHALLENGE" to the info
// string.
std::string statusReply(const Config& config, std::string_view challenge = {});
// The reply to "getinfo": DarkPlaces' is the info string alone, without a newline; Quake 3's
// (ioquake3 1.36) a short info string of its own, made from the keys and console variables
// (sv_hostname, mapname, sv_maxclients less sv_privateClients, g_gametype, sv_pure,
// g_needpass, sv_voipProtocol, com_protocol or protocol, com_gamename) and the players, bots
// told apart by their flag. Empty for the games without one.
std::string infoReply(const Config& config, std::string_view challenge = {});
// The datagrams of an rcon reply carrying consoleText, split like the game splits its output.
std::vector<std::string> rconReply(Game game, const std::string& consoleText);
std::string cvarListing(const Config& config); // console text of "cvarlist"

// A lively server of the game: host name, map, player limit, a few players with colour codes,
// some cvars, rcon password "secret".
Config demoConfig(Game game);
// count players with distinct userids, names, scores and pings, for big status replies.
std::vector<Player> generatePlayers(std::size_t count);
// count variables with distinct names, values and descriptions; 2221 of them make a DarkPlaces
// cvarlist of about 190 KB, like Nexuiz's.
std::vector<Cvar> generateCvars(std::size_t count);

// DarkPlaces' secure rcon, for clients and tests.
// HMAC-MD4 of message with key: the 16 raw bytes.
std::string hmacMd4(std::string_view key, std::string_view message);
// "SECONDS.MICROS" of the Unix time, as time-signed commands carry it.
std::string rconTime(std::chrono::system_clock::time_point time);
// The datagram "\xff\xff\xff\xffsrcon HMAC-MD4 MODE HASH STAMP COMMAND", mode "TIME" or
// "CHALLENGE", stamp the time or the challenge, HASH = hmacMd4(password, "STAMP COMMAND").
// Without a closing zero byte: the server signs every byte of the datagram after the hash.
std::string secureRconRequest(std::string_view mode, std::string_view password,
                              std::string_view stamp, std::string_view command);

} // namespace kestrun::testserver
