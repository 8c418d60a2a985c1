// SPDX-License-Identifier: GPL-3.0-or-later
#include "Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrun::query {
namespace {

// Checks command-line parsing with tables: a row holds the arguments, without the program name,
// and the Options or the error expected back. Good rows go through expectParsed, which compares
// one parsed Options with one built by hand; small builder functions make those expected values
// for the single-host, server-list, action, history and seen forms. Bad rows are looped over
// inside their own tests, which want no options and an error that is not empty. None of the tests
// creates the files it names, such as list.txt, so a good row has to parse without them.
ParseResult parse(std::vector<std::string> arguments) {
    return parseOptions(arguments);
}

// Builds the expected result for the HOST COMMAND form. The port is passed in and not derived from
// the type, so a row states both: "--type qw h status" is expected("h", 27500, Command::Status,
// GameType::QuakeWorld). Fields not set here keep the defaults of Options, which means that a
// parser setting an extra field that takes part in the comparison fails the row.
Options expected(std::string host, std::uint16_t port, Command command = Command::Status,
                 GameType type = GameType::Unknown) {
    Options options;
    options.host = std::move(host);
    options.port = port;
    options.command = command;
    options.type = type;
    return options;
}

struct GoodCase {
    std::vector<std::string> arguments;
    Options options;
};

// Each case's arguments parse to its options, with no error beside them.
template <typename Cases>
void expectParsed(const Cases& cases) {
    for (const GoodCase& test : cases) {
        std::string line;
        // The brackets make empty arguments and blanks visible in a failure message: {"h", "rcon",
        // "say", "", "x"} is traced as "[h] [rcon] [say] [] [x] ".
        for (const std::string& argument : test.arguments)
            line += "[" + argument + "] ";
        SCOPED_TRACE(line);
        ParseResult result = parse(test.arguments);
        // This has to be an ASSERT, because the optional is dereferenced two lines further down.
        // On failure it returns from expectParsed, so the rows after the failing one are not run.
        ASSERT_TRUE(result.options.has_value()) << result.error;
        EXPECT_TRUE(result.error.empty());
        EXPECT_EQ(*result.options, test.options);
    }
}

TEST(Options, ParsesGoodCommandLines) {
    // Help is expected alone: "--json --help --bogus" gives this same value, so the --json before
    // it leaves no trace and the unknown option after it is no error.
    Options help;
    help.help = true;

    Options json = expected("10.0.0.1", 1, Command::Status, GameType::Quake3);
    json.json = true;

    // Shared by two rows, since "--password-file pw.txt" and "--password-file=pw.txt" have to mean
    // the same. Only the file's name is kept in the options.
    Options file = expected("h", 27960, Command::Rcon);
    file.passwordFile = "pw.txt";
    file.rconCommand = "status";

    // The words after rcon are joined with one blank between them, so "say", "hello", "world"
    // become one command string.
    Options words = expected("h", 27500, Command::Rcon, GameType::QuakeWorld);
    words.rconCommand = "say hello world";

    // After rcon, option parsing has ended: --json, -x and --help are part of the command to send,
    // so json and help stay at their defaults in this expected value.
    Options dashes = expected("h", 27960, Command::Rcon);
    dashes.rconCommand = "--json -x --help";

    // An empty word still takes its place in the join: "say", "" and "x" give "say", a blank,
    // nothing, a blank and "x", hence the two blanks. Dropping empty arguments would change the
    // command.
    Options empty = expected("h", 27960, Command::Rcon);
    empty.rconCommand = "say  x";

    // A repeated option takes its last value, whichever way it is spelled: qw then q2 ends as
    // Quake2, and password file "a" then "b" ends as "b". The port is 27910, so the default port
    // follows the final type and not the first one seen.
    Options last = expected("h", 27910, Command::Status, GameType::Quake2);
    last.passwordFile = "b";

    // Some rows mark limits of the address syntax. "::1" without brackets is a whole IPv6 address
    // and gets the default port, while "[::1]:27961" splits into address and port. 65535 is the
    // highest port taken, "00080" is read as decimal 80, and a lone "-" is a host and not an
    // option.
    const std::vector<GoodCase> cases = {
        {{"host", "status"}, expected("host", 27960)},
        {{"--type", "qw", "h", "status"},
         expected("h", 27500, Command::Status, GameType::QuakeWorld)},
        {{"--type=q2", "h", "status"}, expected("h", 27910, Command::Status, GameType::Quake2)},
        {{"--type", "q3", "h:1234", "status"},
         expected("h", 1234, Command::Status, GameType::Quake3)},
        {{"--type", "auto", "h:27500", "status"}, expected("h", 27500)},
        {{"--type", "dp", "h", "status"},
         expected("h", 26000, Command::Status, GameType::DarkPlaces)},
        {{"--type", "dp", "[::1]:27961", "status"},
         expected("::1", 27961, Command::Status, GameType::DarkPlaces)},
        {{"::1", "status"}, expected("::1", 27960)},
        {{"--json", "--type", "q3", "10.0.0.1:1", "status"}, json},
        {{"h:65535", "status"}, expected("h", 65535)},
        {{"h:00080", "status"}, expected("h", 80)},
        {{"--password-file", "pw.txt", "h", "rcon", "status"}, file},
        {{"--password-file=pw.txt", "h", "rcon", "status"}, file},
        {{"--type", "qw", "h", "rcon", "say", "hello", "world"}, words},
        {{"h", "rcon", "--json", "-x", "--help"}, dashes},
        {{"h", "rcon", "say", "", "x"}, empty},
        {{"--", "host", "status"}, expected("host", 27960)},
        {{"-", "status"}, expected("-", 27960)},
        {{"--type", "qw", "--password-file", "a", "--type=q2", "--password-file=b", "h", "status"},
         last},
        {{"--help"}, help},
        {{"-h"}, help},
        {{"--json", "--help", "--bogus"}, help},
    };
    expectParsed(cases);
}

TEST(Options, RejectsBadUsageWithOneLine) {
    // The port rows surround the accepted range: 0 and 65536 fail, and so does a number too long
    // for the usual integer types. Signs, blanks, hexadecimal and trailing letters fail as well,
    // so the port must be plain decimal digits. Command words and type names are case-sensitive
    // here, as "STATUS" and "QW" show. Two rows carry a newline or an escape character to test
    // what the error text does with them.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"h"},
        {"--json"},
        {"h", "bogus"},
        {"h", "STATUS"},
        {"h", "status", "extra"},
        {"h", "rcon"},
        {"--type"},
        {"--type", "q4", "h", "status"},
        {"--type=", "h", "status"},
        {"--type", "QW", "h", "status"},
        {"--bogus", "h", "status"},
        {"-x", "h", "status"},
        {"--password", "secret", "h", "rcon", "status"},
        {"--password-file"},
        {"--password-file=", "h", "status"},
        {"--password-file", "f", "h"},
        {"h:0", "status"},
        {"h:65536", "status"},
        {"h:99999999999999999999999", "status"},
        {"h:", "status"},
        {":27960", "status"},
        {":", "status"},
        {"h:12a", "status"},
        {"h:+12", "status"},
        {"h:-1", "status"},
        {"h: 12", "status"},
        {"h:0x10", "status"},
        {"h:1:2", "status"},
        {"h\n:x", "status"},
        {"h", "\x1b[2Jstatus"},
    };
    for (const auto& arguments : cases) {
        std::string line;
        for (const std::string& argument : arguments)
            line += "[" + argument + "] ";
        SCOPED_TRACE(line);
        ParseResult result = parse(arguments);
        EXPECT_FALSE(result.options.has_value());
        EXPECT_FALSE(result.error.empty());
        // The error must be printable on one line, so bytes below 0x20 and 0x7F may not occur even
        // where the bad argument contained them. The cast is needed because plain char can be
        // signed: a byte such as 0xE9 would then be negative and wrongly count as below 0x20.
        for (char c : result.error)
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << result.error;
    }
}

core::ServerAddress server(std::string address, std::uint16_t port, GameType type) {
    return core::ServerAddress{std::move(address), port, type};
}

// Builds the expected result for the form where the command comes first and servers follow. The
// addresses go into servers, and host and port keep their defaults, unlike in expected(). The type
// field is left alone too, so a row using --type sets it separately.
Options listed(Command command, std::vector<core::ServerAddress> servers) {
    Options options;
    options.list = true;
    options.command = command;
    options.servers = std::move(servers);
    return options;
}

TEST(Options, ParsesListsOfServers) {
    const auto q3 = GameType::Quake3;
    const auto auto_ = GameType::Unknown;

    // --type is recorded in the options and also fills in entries that name no type: "a" becomes
    // QuakeWorld on 27500, while "b:1:q3" keeps its own type and port.
    Options typed =
        listed(Command::Status, {server("a", 27500, GameType::QuakeWorld), server("b", 1, q3)});
    typed.type = GameType::QuakeWorld;

    // The file's name is stored beside the servers given on the command line, and its contents add
    // nothing at this stage: servers holds just "a". "--json" and "--format json" have to give the
    // same value.
    Options file = listed(Command::Status, {server("a", 27960, auto_)});
    file.serversFile = "list.txt";
    file.json = true;

    // A servers file alone satisfies the need for a server, so the list may be empty here. Without
    // the file, a bare "status" is rejected in the next test.
    Options fileOnly = listed(Command::Status, {});
    fileOnly.serversFile = "list.txt";

    // The json flag stays at its default although one row gives --json before --format=prometheus:
    // the later choice of format replaces the earlier one. In the same way "--format prometheus
    // --format text" ends as plain text.
    Options prometheus = listed(Command::Status, {server("a", 27960, auto_)});
    prometheus.prometheus = true;

    // The interval is given in seconds with an optional fraction and kept in milliseconds, so 2.5
    // becomes 2500. --count is stored as rounds.
    Options watch = listed(Command::Watch, {server("a", 27960, auto_)});
    watch.interval = std::chrono::milliseconds(2500);
    watch.rounds = 3;

    // The smallest interval accepted: 0.1 seconds is 100 milliseconds, while 0.05 is among the
    // rejected lists.
    Options fastest = listed(Command::Watch, {server("a", 27960, auto_)});
    fastest.interval = std::chrono::milliseconds(100);

    // The largest interval accepted, one day: 86400 seconds is 86400000 milliseconds. One
    // millisecond more, 86400.001, is rejected in the next test.
    Options latest = listed(Command::Watch, {server("a", 27960, auto_)});
    latest.interval = std::chrono::milliseconds(86400000);
    latest.json = true;

    Options lastType = listed(Command::Status, {server("a", 27910, GameType::Quake2)});
    lastType.type = GameType::Quake2;

    // Options may stand between the servers in this form: in "a --raw b:1" both entries are still
    // collected, and the order of --long and --raw makes no difference.
    Options longRaw = listed(Command::Status, {server("a", 27960, auto_), server("b", 1, auto_)});
    longRaw.longForm = true;
    longRaw.raw = true;

    // Entries have the form ADDR[:PORT[:TYPE]], and here the type is accepted in capitals, as "DP"
    // shows. After "--" each argument is a server, even "--json". The last three rows settle an
    // ambiguity: a first word such as "status" is taken as a host when a command word follows it,
    // so "status status" asks the host named status.
    const std::vector<GoodCase> cases = {
        {{"status", "a", "b:27500:qw", "[::1]:26000:DP", "c:1:auto"},
         listed(Command::Status,
                {server("a", 27960, auto_), server("b", 27500, GameType::QuakeWorld),
                 server("::1", 26000, GameType::DarkPlaces), server("c", 1, auto_)})},
        {{"--type", "qw", "status", "a", "b:1:q3"}, typed},
        // --type gives the default of every entry without a type, wherever it stands.
        {{"status", "a", "--type", "q2"}, lastType},
        {{"--servers", "list.txt", "--json", "status", "a"}, file},
        {{"status", "--servers=list.txt", "a", "--format", "json"}, file},
        {{"--servers", "list.txt", "status"}, fileOnly},
        {{"watch", "--servers", "list.txt"},
         [&] {
             Options o = fileOnly;
             o.command = Command::Watch;
             return o;
         }()},
        {{"--format", "prometheus", "status", "a"}, prometheus},
        {{"--json", "--format=prometheus", "status", "a"}, prometheus},
        {{"--format", "prometheus", "--format", "text", "status", "a"},
         listed(Command::Status, {server("a", 27960, auto_)})},
        {{"watch", "--interval", "2.5", "--count", "3", "a"}, watch},
        {{"watch", "a", "--interval=0.1"}, fastest},
        {{"--long", "status", "a", "--raw", "b:1"}, longRaw},
        {{"status", "a", "--raw", "--long", "b:1"}, longRaw},
        {{"--json", "watch", "a", "--interval", "86400"}, latest},
        {{"status", "--", "-dash", "--json"},
         listed(Command::Status, {server("-dash", 27960, auto_), server("--json", 27960, auto_)})},
        {{"status", "--help"},
         [] {
             Options help;
             help.help = true;
             return help;
         }()},
        // The one host of that name, as these always meant.
        {{"status", "status"}, expected("status", 27960)},
        {{"watch", "status"}, expected("watch", 27960)},
        {{"status", "rcon", "say", "hi"},
         [] {
             Options o = expected("status", 27960, Command::Rcon);
             o.rconCommand = "say hi";
             return o;
         }()},
    };
    expectParsed(cases);
}

TEST(Options, RejectsBadListsWithOneLine) {
    // Several rows are valid options in the wrong form: --interval and --count need watch,
    // prometheus goes with the list form of status and not with watch, and --servers does not mix
    // with HOST COMMAND. The interval rows need digits on both sides of the point and refuse
    // "1.2345", which has more than three decimals. "h:1:" fails because a type must follow the
    // second colon.
    const std::vector<std::vector<std::string>> cases = {
        {"status"},
        {"watch"},
        {"status", "--json"},
        {"status", "a", "--interval", "5"},
        {"status", "a", "--count", "2"},
        {"watch", "a", "--format", "prometheus"},
        {"--servers", "f", "h", "status"},
        {"--format", "prometheus", "h", "status"},
        {"--interval", "5", "h", "status"},
        {"--count=1", "h", "rcon", "x"},
        {"watch", "a", "--interval", "0"},
        {"watch", "a", "--interval", "0.05"},
        {"watch", "a", "--interval", "1.2345"},
        {"watch", "a", "--interval", "1."},
        {"watch", "a", "--interval", ".5"},
        {"watch", "a", "--interval", "-1"},
        {"watch", "a", "--interval", "86400.001"},
        {"watch", "a", "--interval", "1e3"},
        {"watch", "a", "--interval"},
        {"watch", "a", "--count", "0"},
        {"watch", "a", "--count", "x"},
        {"watch", "a", "--count", "-1"},
        {"watch", "a", "--count", "99999999999"},
        {"watch", "a", "--count"},
        {"--format", "xml", "status", "a"},
        {"--format"},
        {"--servers"},
        {"--servers=", "status"},
        {"status", "a:1:q4"},
        {"status", "a:0"},
        {"status", "h:1:"},
        {"status", "a", "--bogus"},
        {"status", "a:1\x1b[2J"},
    };
    for (const auto& arguments : cases) {
        std::string line;
        for (const std::string& argument : arguments)
            line += "[" + argument + "] ";
        SCOPED_TRACE(line);
        ParseResult result = parse(arguments);
        EXPECT_FALSE(result.options.has_value());
        EXPECT_FALSE(result.error.empty());
        for (char c : result.error)
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << result.error;
    }
}

// Builds the expected result for an action on host "h". It knows two default ports, 26000 for
// DarkPlaces and 27960 for the rest, so a row for QuakeWorld or Quake2 would have to set its port
// itself. banFor holds the duration as typed, such as "10m", and std::nullopt stands for no --for
// at all.
Options action(Command command, std::string argument = {},
               std::optional<std::string> banFor = std::nullopt, GameType type = GameType::Quake3) {
    Options options = expected("h", type == GameType::DarkPlaces ? 26000 : 27960, command, type);
    options.argument = std::move(argument);
    options.banFor = std::move(banFor);
    return options;
}

TEST(Options, ParsesTheActionsOnOneServer) {
    Options json = action(Command::Bans);
    json.json = true;
    Options file = action(Command::Say, "hi");
    file.passwordFile = "pw";
    // --for may come before HOST, before the address or after it, and the address is still found.
    // The duration is compared as text, so "600" and "permanent" stay as they are. "unban 0" shows
    // that a number is kept as a string too, and that zero is not taken for a missing argument.
    const std::vector<GoodCase> cases = {
        {{"--type", "q3", "h", "bans"}, action(Command::Bans)},
        {{"--type", "q3", "--json", "h", "bans"}, json},
        {{"--type", "q3", "h", "maps"}, action(Command::Maps)},
        {{"--type", "q3", "h", "ban", "10.9.8.7"}, action(Command::Ban, "10.9.8.7")},
        {{"--type", "dp", "h", "ban", "10.9.8.7", "--for", "10m"},
         action(Command::Ban, "10.9.8.7", "10m", GameType::DarkPlaces)},
        {{"--type", "dp", "h", "ban", "--for=1h", "10.9"},
         action(Command::Ban, "10.9", "1h", GameType::DarkPlaces)},
        // Before HOST, as the other options go.
        {{"--for", "600", "--type", "q3", "h", "ban", "::1"}, action(Command::Ban, "::1", "600")},
        {{"--type", "q3", "h", "ban", "10.9.8.7", "--for", "permanent"},
         action(Command::Ban, "10.9.8.7", "permanent")},
        {{"--type", "q3", "h", "unban", "10.9.8.7"}, action(Command::Unban, "10.9.8.7")},
        {{"--type", "q3", "h", "unban", "0"}, action(Command::Unban, "0")},
        {{"--type", "q3", "h", "map", "q3dm17"}, action(Command::Map, "q3dm17")},
        // Every word after say is the text, even one that looks like an option.
        {{"--type", "q3", "h", "say", "Visit", "example.org", "--json"},
         action(Command::Say, "Visit example.org --json")},
        {{"--type", "q3", "h", "say", "two  blanks"}, action(Command::Say, "two  blanks")},
        {{"--type", "q3", "--password-file", "pw", "h", "say", "hi"}, file},
        // The game is detected before the command is composed.
        {{"h", "bans"},
         [] {
             // Without --type the type stays Unknown, and only the type needs changing: the port
             // for Unknown is 27960, the same as for Quake3.
             Options o = action(Command::Bans);
             o.type = GameType::Unknown;
             return o;
         }()},
    };
    expectParsed(cases);
}

TEST(Options, RejectsBadActionsWithTheirReason) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    // One message serves a missing, empty or unreadable duration, wherever --for stands on the
    // line.
    const std::string duration =
        "option --for takes a duration such as 600 (seconds), 10m, 1h, 1d, 2w or permanent";
    // These rows fix the wording as well as the rejection, so a changed message needs a changed
    // row. An empty address counts as none: "ban" with "" gives the same error as "ban" alone. A
    // valid --for with a command other than ban is refused instead of ignored, in the list form as
    // well.
    const std::vector<Case> cases = {
        {{"h", "bans", "x"}, "bans takes no arguments, got 'x'"},
        {{"h", "maps", "q3dm17"}, "maps takes no arguments, got 'q3dm17'"},
        {{"h", "ban"}, "ban takes one ADDRESS (and --for DURATION)"},
        {{"h", "ban", "1.2.3.4", "5.6.7.8"}, "ban takes one ADDRESS (and --for DURATION)"},
        {{"h", "ban", ""}, "ban takes one ADDRESS (and --for DURATION)"},
        {{"h", "ban", "1.2.3.4", "--for"}, duration},
        {{"h", "ban", "1.2.3.4", "--for", "soon"}, duration},
        {{"h", "ban", "1.2.3.4", "--for="}, duration},
        {{"--for", "ever", "h", "ban", "1.2.3.4"}, duration},
        {{"--for", "10m", "h", "bans"}, "--for goes with ban"},
        {{"--for", "10m", "h", "rcon", "status"}, "--for goes with ban"},
        {{"--for", "10m", "status", "a"}, "--for goes with ban"},
        {{"h", "unban"}, "unban takes one ADDRESS-OR-NUMBER"},
        {{"h", "unban", "1", "2"}, "unban takes one ADDRESS-OR-NUMBER"},
        {{"h", "map"}, "map takes one NAME"},
        {{"h", "map", "q3dm17", "q3dm6"}, "map takes one NAME"},
        {{"h", "say"}, "say needs the text to say"},
        {{"h", "kick", "1"},
         "unknown command 'kick' (use status, rcon, bans, ban, unban, say, maps or map)"},
        {{"h"}, "missing command (status, rcon, bans, ban, unban, say, maps or map)"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& argument : c.arguments)
            line += "[" + argument + "] ";
        SCOPED_TRACE(line);
        ParseResult result = parse(c.arguments);
        EXPECT_FALSE(result.options.has_value());
        EXPECT_EQ(result.error, c.error);
    }
}

// Builds the expected result for history, which keeps its one server in servers but, unlike
// listed(), leaves the list flag at its default. The type goes into the server entry only, so a
// row that uses --type must set the type of the options as well.
Options history(std::string address, std::uint16_t port, GameType type = GameType::Unknown) {
    Options options;
    options.command = Command::History;
    options.servers.push_back({std::move(address), port, type});
    return options;
}

// Seen looks for a player name and takes no server, so the name travels in argument and servers
// stays as Options makes it.
Options seen(std::string name) {
    Options options;
    options.command = Command::Seen;
    options.argument = std::move(name);
    return options;
}

TEST(Options, ParsesHistoryAndSeen) {
    // Takes its Options by value, lets the given lambda edit that copy and returns it, so a row
    // can state its few differences in place. The second parameter is auto because each lambda has
    // its own type.
    auto with = [](Options options, auto change) {
        change(options);
        return options;
    };
    // --since is turned into seconds: 30m is 30 * 60 = 1800, 7d is 7 * 86400 = 604800, and 90s is
    // 90. In "--type qw history h" the type shows up twice, in the options and in the server
    // entry, and moves the default port to 27500.
    const std::vector<GoodCase> cases = {
        {{"history", "h"}, history("h", 27960)},
        {{"history", "h:26000:dp"}, history("h", 26000, GameType::DarkPlaces)},
        {{"--type", "qw", "history", "h"},
         with(history("h", 27500, GameType::QuakeWorld),
              [](Options& o) { o.type = GameType::QuakeWorld; })},
        {{"history", "h", "--since", "30m"},
         with(history("h", 27960), [](Options& o) { o.since = 1800; })},
        {{"history", "--since=7d", "h", "--json"},
         with(history("h", 27960),
              [](Options& o) {
                  o.since = 7 * 86400;
                  o.json = true;
              })},
        {{"--history", "f.sqlite", "history", "h", "--since", "90s"},
         with(history("h", 27960),
              [](Options& o) {
                  o.since = 90;
                  o.historyFile = "f.sqlite";
              })},
        {{"seen", "Rail"}, seen("Rail")},
        {{"seen", "--raw", "^1Rail", "--history=f"},
         with(seen("^1Rail"),
              [](Options& o) {
                  o.raw = true;
                  o.historyFile = "f";
              })},
        // A name that begins with '-' after "--".
        {{"seen", "--", "-=X=-"}, seen("-=X=-")},
        // A host of that name, as before.
        {{"history", "status"}, expected("history", 27960)},
        {{"seen", "rcon", "status"},
         [] {
             Options o = expected("seen", 27960, Command::Rcon);
             o.rconCommand = "status";
             return o;
         }()},
    };
    expectParsed(cases);
}

TEST(Options, RejectsBadHistoryWithItsReason) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    // The same message covers a missing time, one without a unit ("24"), zero ("0h"), a negative
    // one and one that is too large ("99999d"). Weeks are refused here, although --for on a ban
    // accepts them.
    const std::string since = "option --since takes a time such as 30m, 24h or 7d";
    const std::vector<Case> cases = {
        {{"history"}, "history takes one SERVER (ADDR[:PORT[:TYPE]])"},
        {{"history", "a", "b"}, "history takes one SERVER (ADDR[:PORT[:TYPE]])"},
        {{"seen"}, "seen takes one NAME (or part of one)"},
        {{"seen", "--json"}, "seen takes one NAME (or part of one)"},
        {{"history", "h", "--since", "24"}, since},
        {{"history", "h", "--since", "0h"}, since},
        {{"history", "h", "--since", "1w"}, since},
        {{"history", "h", "--since", "-1h"}, since},
        {{"history", "h", "--since"}, since},
        {{"history", "h", "--since", "99999d"}, since},
        {{"history", "h", "--history"}, "option --history needs a file name"},
        {{"seen", "x", "--since", "1h"}, "--since goes with history"},
        {{"history", "h", "--count", "2"},
         "history takes --since (history only), --history, --json and --raw"},
        {{"--since", "1h", "status", "h"}, "--since and --history go with history and seen"},
        {{"--history", "f", "h", "status"}, "--since and --history go with history and seen"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& argument : c.arguments)
            line += "[" + argument + "] ";
        SCOPED_TRACE(line);
        ParseResult result = parse(c.arguments);
        EXPECT_FALSE(result.options.has_value());
        EXPECT_EQ(result.error, c.error);
    }
}

TEST(Options, AnErrorNeverEchoesAPassword) {
    struct Case {
        std::vector<std::string> arguments;
        std::string said; // what the error names instead
    };
    // The mask is four asterisks for a password of seven characters, so its length is not given
    // away either. The fields before it stay readable, and the colons inside "[::1]" do not count
    // as separators. The masking has to work for a server in a list and for a HOST.
    const std::vector<Case> cases = {
        {{"--password=hunter2", "h", "rcon", "status"}, "--password"},
        // A history entry pasted as a server: its fourth field is the rcon password.
        {{"status", "h:27960:Q3:hunter2"}, "'h:27960:Q3:****'"},
        {{"watch", "[::1]:27960:Q3:hunter2"}, "'[::1]:27960:Q3:****'"},
        {{"h:27960:Q3:hunter2", "status"}, "'h:27960:Q3:****'"},
    };
    for (const Case& c : cases) {
        ParseResult result = parse(c.arguments);
        // There is no trace line in this loop, so the expected text identifies the failing row.
        // Being an ASSERT, it ends the whole test at the first row that parses.
        ASSERT_FALSE(result.options.has_value()) << c.said;
        EXPECT_NE(result.error.find(c.said), std::string::npos) << result.error;
        // Searches for the bare password, so an echo anywhere in the message fails, even beside a
        // correctly masked copy.
        EXPECT_EQ(result.error.find("hunter2"), std::string::npos) << result.error;
    }
}

TEST(Options, APortLeftOutIsTheGamesOwnOrQuake3sWhenDetecting) {
    EXPECT_EQ(portOf(GameType::QuakeWorld), 27500);
    EXPECT_EQ(portOf(GameType::Quake2), 27910);
    EXPECT_EQ(portOf(GameType::Quake3), 27960);
    EXPECT_EQ(portOf(GameType::DarkPlaces), 26000);
    EXPECT_EQ(portOf(GameType::Unknown), 27960);
}

TEST(Options, HelpTextCoversTheContract) {
    const std::string text(helpText());
    // Looks for each piece as a plain substring, so order and layout are free, but the exact
    // spelling and the blanks inside a piece count. Short pieces such as "status" also match
    // inside longer words. Changing an option, JSON field, metric or exit status in the help means
    // changing its entry here.
    for (const char* needle : {"status",
                               "rcon COMMAND",
                               "--type qw|q2|q3|dp|auto",
                               "--json",
                               "--password-file FILE",
                               "KESTRUN_RCON_PASSWORD",
                               "27500",
                               "27910",
                               "27960",
                               "dp 26000",
                               "[::1]:27960",
                               "Exit status",
                               "\"reply\"",
                               "\"userid\"",
                               "\"team\"",
                               "'?'",
                               "Latin-1",
                               "secure rcon",
                               "wrong rcon password",
                               "no password given",
                               "\"refused\"",
                               "  3  the server refused the rcon password",
                               "once a second",
                               "status ADDR[:PORT[:TYPE]]...",
                               "watch [--interval S] [--count N]",
                               "--servers FILE",
                               "--format text|json|prometheus",
                               "\"ok\"",
                               "\"ping_ms\"",
                               "\"changed\"",
                               "kestrun_up",
                               "kestrun_players",
                               "kestrun_max_players",
                               "kestrun_ping_seconds",
                               "kestrun_server_info",
                               "--long",
                               "--raw",
                               "JSON Lines",
                               "bans | maps",
                               "ban ADDRESS [--for DURATION]",
                               "unban ADDRESS-OR-NUMBER",
                               "say TEXT...",
                               "map NAME",
                               "\"kept_in_memory\"",
                               "\"seconds_left\"",
                               "\"listed\"",
                               "writeip",
                               "~/.local/state/kestrun/",
                               "  4  the game cannot do this",
                               "  5  after ban or unban"})
        EXPECT_NE(text.find(needle), std::string::npos) << needle;
}

} // namespace
} // namespace kestrun::query
