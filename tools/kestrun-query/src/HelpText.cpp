// SPDX-License-Identifier: GPL-3.0-or-later
// The text of kestrun-query --help.
#include "Options.h"

namespace kestrun::query {

std::string_view helpText() {
    return R"(Usage: kestrun-query [OPTIONS] HOST[:PORT] status
       kestrun-query [OPTIONS] HOST[:PORT] rcon COMMAND...
       kestrun-query [OPTIONS] HOST[:PORT] bans | maps
       kestrun-query [OPTIONS] HOST[:PORT] ban ADDRESS [--for DURATION]
       kestrun-query [OPTIONS] HOST[:PORT] unban ADDRESS-OR-NUMBER
       kestrun-query [OPTIONS] HOST[:PORT] say TEXT...
       kestrun-query [OPTIONS] HOST[:PORT] map NAME
       kestrun-query [OPTIONS] status ADDR[:PORT[:TYPE]]... | --servers FILE
       kestrun-query [OPTIONS] watch [--interval S] [--count N] ADDR... | --servers FILE
       kestrun-query [OPTIONS] history ADDR[:PORT[:TYPE]] [--since TIME]
       kestrun-query [OPTIONS] seen NAME
       kestrun-query --help

Queries a QuakeWorld, Quake 2, Quake 3: Arena or DarkPlaces (Xonotic, Nexuiz) dedicated
server over UDP through libkestrun, or the status of many servers at once.

Commands:
  status          Prints the server's keys (its info string, sorted by key) and its players
                  (score, ping and name; userid too for QuakeWorld, team too for the players
                  of a DarkPlaces team game). A DarkPlaces server answers one status query
                  a second from an address and drops the others without a word: ask it at
                  most once a second.
  rcon COMMAND... Sends the words of COMMAND, joined by single blanks, as a remote console
                  command and prints the server's reply without the game's reply head.
                  Every word after "rcon" belongs to the command, even one starting with "-".
                  On DarkPlaces the password never travels: the command goes signed with it
                  (secure rcon, HMAC-MD4 over a challenge the server hands out, or over the
                  time when it hands out none), as its servers demand by default.

Actions on one server (over rcon, with the password as for rcon; each command as the game
spells it, and one the game cannot do, or an argument that would change what the command does,
such as a ';' or a quote, is refused unsent; with --type auto the game is detected first; each
command sent and the first lines of its reply go into the server's command log,
$XDG_STATE_HOME/kestrun/HOST_PORT.log, ~/.local/state/kestrun/ by default, with the password
masked):
  bans            Lists the server's bans: address or range, the seconds left where the
                  server tells them, and the number where removing a ban needs it; and says
                  when the server keeps the list in memory only until it is saved (writeip).
  ban ADDRESS [--for DURATION]
                  Bans an address (or a range, in the game's own form, where it takes ranges)
                  for DURATION: 600 (seconds), 90s, 10m, 1h, 1d, 2w or permanent (the
                  default; DarkPlaces bans always last a time, so give --for; Quake 3 and
                  Quake 2 bans last until removed, so --for is refused). Then reads the list
                  back and says whether it shows the ban.
  unban ADDRESS-OR-NUMBER
                  Removes the ban on ADDRESS, or the ban of that number in the listing; where
                  the game removes bans by number (DarkPlaces), an ADDRESS is looked up in
                  the list first. Then reads the list back and says whether it still shows
                  an address.
  say TEXT...     Says the words of TEXT, joined by single blanks, to every player.
  maps            Lists the server's maps, one a line (not QuakeWorld: its rcon cannot list
                  files; name the map yourself).
  map NAME        Changes the map (players reconnect).

Many servers:
  status ADDR...  Asks every server named on the command line or in --servers FILE for its
                  status, all at once through one socket, and prints them in the order given:
                  for more than one server a table, one line each (name, address, game, map,
                  players, ping in ms, and state: "up" or why not, such as "no reply"); with
                  --long, or for one server, each one's listing as above, or one line
                  "ADDR:PORT: no reply" (or why it could not be asked). With --json,
                  JSON Lines: one object per server. With --format prometheus, the Prometheus
                  text format, each server once (a server listed again at the same address and
                  port, whatever its TYPE, is asked as first listed, and standard error says
                  so).
  watch ADDR...   Asks them again every --interval seconds and prints a line for each
                  server that went up or down or changed its map or players (the first round
                  prints every server), until interrupted or --count rounds are done:
                  2026-12-16T20:00:05Z 127.0.0.1:27960 q3 up: "Arena" on q3dm17, 2/12
                  players, 7 ms; changed: state, map, players
                  With --json, a JSON line instead.
  ADDR is HOST, HOST:PORT or HOST:PORT:TYPE, TYPE qw, q2, q3, dp or auto (or QW, Q2, Q3, DP as
  the settings file writes them); without TYPE, the --type given (default auto: the game is
  learnt from the reply, and both protocols' requests go out). A silent server is asked again
  after a second, and each server is given 2 seconds from its first request.

The history (what the window recorded of its watched servers, read and never written; the
file is $XDG_DATA_HOME/kestrun/history.sqlite, ~/.local/share/kestrun/ by default, or
--history FILE):
  history ADDR    Prints the server's rounds of the last --since TIME (default 24h), one
                  line each: time (UTC), up and map, players/limit, humans and bots where
                  the game tells them, ping; or down and why. Before the rounds kept whole
                  (a week), the 5-minute or hourly points gathered of them: time, minutes,
                  share of rounds up, map, fewest-most players and ping, with their means.
                  Without TYPE in ADDR, the server as any game.
  seen NAME       Prints the sessions of the players whose names hold NAME (case and
                  colour codes ignored), the latest first, one line each: name, server,
                  first and last seen (UTC), best score.
  Nothing found prints nothing (with --json, empty arrays) and exits with 0.

HOST is an IPv4 address, an IPv6 address or a host name (which may resolve to either); PORT
is 1 to 65535 in decimal digits. An IPv6 address takes a port in brackets: [::1]:27960.
Without PORT the default of the game type is used: qw 27500, q2 27910, q3 27960, dp 26000
(27960 for auto).

Options (before HOST; for many servers, also among them):
  --type qw|q2|q3|dp|auto
                        The game (default auto). auto probes as Quake 3 (getstatus), whose
                        reply tells DarkPlaces by its keys, then as Quake 2/QuakeWorld
                        (status, told apart by the reply); each probe that gets no reply
                        waits 2 seconds.
  --json                Prints one JSON object on one line instead of text (a line per server
                        for many servers).
  --long                status of many servers: each server's whole listing, not the table.
  --raw                 Text output keeps the colour codes and characters as the server sent
                        them, instead of drawing them as the game does.
  --format text|json|prometheus
                        text (the default) or json (as --json); prometheus, with status of
                        many servers: the text format of node_exporter's text-file collector.
  --servers FILE        The servers to ask, one ADDR a line; '#' starts a comment, blank
                        lines are skipped. Servers named on the command line come after them.
  --interval S          watch: seconds from a server's answer or time-out to its next request,
                        0.1 to 86400
                        (default 10). Ask a DarkPlaces server at most once a second.
  --count N             watch: stop after asking each server N times (default: until
                        interrupted).
  --for DURATION        ban: how long the ban lasts (600, 90s, 10m, 1h, 1d, 2w, permanent).
  --since TIME          history: how far back, such as 30m, 24h or 7d (s, m, h, d).
  --history FILE        history, seen: the history file to read.
  --password-file FILE  Reads the rcon password from the first line of FILE (without its
                        line end, LF or CR LF).
  -h, --help            Prints this help and exits.
  --                    Ends the options.

Rcon password:
  Never taken from the command line. It is the first line of the --password-file FILE when
  given, else the value of the environment variable KESTRUN_RCON_PASSWORD, else empty (the
  server then refuses, its own message is the reply, and the exit status is 3 with
  "no password given" on standard error; a DarkPlaces server stays silent).
  At most 63 bytes. It is never printed, not in errors and not in JSON.

Output:
  Text output prints names, values and replies as the game draws them: Quake 3's and
  DarkPlaces' colour codes (^1, ^xF80, and ^^ for a caret) taken out, QuakeWorld's gold and
  other high-bit characters as their plain look (--raw: the bytes as sent). Control
  characters (bytes below 0x20, and 0x7F) are replaced with '?' so that a server cannot drive
  your terminal; rcon replies keep their newlines and tabs, and get a final newline when they
  lack one. Use --json to get every byte.
  Quake 2 and QuakeWorld servers rebuild an rcon command from its words without their quotes,
  so that set hostname "two words" sets nothing; a command with a quoted stretch holding a
  blank still goes, and standard error says so.

  JSON strings read every byte as one Latin-1 character (byte 0xE9 is U+00E9), with '"', '\',
  and bytes below 0x20 escaped and 0x7F written as \u007f, so the output is valid UTF-8 and
  loses nothing. The shapes are:
    status: {"type": "q3", "address": "127.0.0.1", "port": 27960,
             "keys": [{"key": "...", "value": "..."}, ...],
             "players": [{"name": "...", "score": N, "ping": N, "userid": N,
                          "team": N}, ...]}
            type is qw, q2, q3 or dp (the one detected with auto); address is the numeric
            IPv4 or IPv6 address queried; keys come in table order; "userid" appears for
            QuakeWorld only, "team" only for a player whose line has one (DarkPlaces' team
            games). A DarkPlaces score that is a float reads as its integer part, a text as 0.
    rcon:   {"reply": "...", "cut": false, "refused": false}  (the whole reply without its
            head; "cut" is true when it was longer than 262144 bytes, which are kept; text
            output then says so in a last line; "refused" is true when the reply is the
            server's refusal of the password, "Bad rconpassword." or "Bad rcon_password.")
    bans:   {"server": "127.0.0.1:27960", "bans": [{"target": "10.9.8.7",
             "seconds_left": 599.1, "number": 0}, ...], "kept_in_memory": true}
            server is HOST:PORT as given; "seconds_left" and "number" only where the
            server gives them; "kept_in_memory" is true where the list is lost unless saved.
    maps:   {"server": "...", "maps": ["q3dm17", ...]}
    ban, unban, say, map:
            {"server": "...", "command": "addip 10.9.8.7", "reply": "...", "listed": true}
            command is the console command sent; "listed" (after ban, and unban of an
            address) whether the list read back shows the address.
    status of many servers, one line each:
            {"address": "127.0.0.1", "port": 27960, "type": "q3", "ok": true, "ping_ms": 3,
             "keys": [...], "players": [...]}
            {"address": "h.example", "port": 27500, "type": "qw", "ok": false,
             "ping_ms": null, "error": "no reply"}
            address and port as given; type as given, or the game that answered; ping_ms
            from the last request to the reply.
    history: {"server": "127.0.0.1:27960", "points": [{"from": "...", "to": "...",
             "rounds": N, "up_share": 0.5, "map": "...", "players_min": N,
             "players_max": N, "players_mean": N, "ping_ms_min": N, "ping_ms_max": N,
             "ping_ms_mean": N}, ...], "rounds": [{"time": "...", "ok": true,
             "map": "...", "players": N, "max_players": N, "humans": N, "bots": N,
             "ping_ms": N}, ...]}
            a round that did not answer has "ok": false and "error"; what was not
            told or measured is null.
    seen:   {"name": "NAME", "sessions": [{"name": "...", "server": "127.0.0.1:27960:Q3",
             "first_seen": "...", "last_seen": "...", "best_score": N}, ...]}
    watch:  {"time": "2026-12-16T20:00:05Z", "address": ..., "port": ..., "type": ...,
             "ok": true, "ping_ms": N, "name": "...", "map": "...", "max_players": N,
             "players": [...], "changed": ["state", "map", "players"]}
            a server that does not answer has "error" in place of name, map, max_players
            and players; "changed" names what differs from the round before.
  Prometheus: kestrun_up (1 or 0) for every server; kestrun_players, kestrun_max_players,
  kestrun_ping_seconds and kestrun_server_info (1, labelled name and map too, as the game
  draws them) for those that answered; labelled server="ADDRESS:PORT" as given and game="q3"
  (the game that answered, else the type given: give TYPE to keep a silent server's labels
  the same). Label values are valid UTF-8: a byte that is not part of a UTF-8 character is
  read as Latin-1 (0xE9 is U+00E9). For node_exporter, write to a temporary file and rename
  it.

Exit status:
  0  the server replied; for many servers, every server answered (watch: in the last
     round)
  1  no reply from the server, HOST does not resolve or is no server's (0.0.0.0, ::), or
     the request could not be sent (the message says why); a DarkPlaces server gives no
     reply to a wrong rcon password, and the message says so; for many servers, some
     server did not answer
  2  bad usage, the password file cannot be read or holds an unusable password, the rcon
     command is too long to be sent whole (about 8 KB), or the --servers FILE cannot be
     read or holds a line that is no server
  3  the server refused the rcon password (or, with none given, the rcon command): its
     refusal is printed as the reply, and the command did not run (for an action, only the
     message on standard error)
  4  the game cannot do this action, or not with this argument: the message names the game
     and why, and nothing was sent
  5  after ban or unban, the list read back does not show the change (or, for unban of an
     address on a game that removes bans by number, the list shows no ban on it)
  6  history, seen: the history file does not exist, cannot be opened, or is not of this
     version (a newer Kestrun's, or one never recorded into)
  7  history, seen: their program, kestrun-query-history, is not installed or cannot be
     run
Every failure prints one line starting with "kestrun-query: " on standard error.
)";
}

} // namespace kestrun::query
