// SPDX-License-Identifier: GPL-3.0-or-later
// history and seen: the built kestrun-query run on a history file written here by HistoryStore,
// its rounds timed back from now.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <unistd.h>

#include "kestrun/core/HistoryStore.h"
#include "support/ChildProcess.h"
#include "support/JsonReader.h"

#ifndef KESTRUN_QUERY_EXECUTABLE
#error "KESTRUN_QUERY_EXECUTABLE must name the kestrun-query executable"
#endif
#ifndef KESTRUN_HISTORY_PROGRAM_INSTALLED
#error "KESTRUN_HISTORY_PROGRAM_INSTALLED must name where kestrun-query-history is installed"
#endif

namespace kestrun::query {
namespace {

using core::HistoryRound;
using test::ChildResult;

// Runs the real kestrun-query as a child process and compares its exit status, stdout and stderr
// with texts worked out here. The suite's setup writes one history file through HistoryStore; the
// tests that read it share that file and s_now, the single clock reading from which the expected
// stamps are derived. Tests that need a missing file, a newer schema or a lone copy of the
// executable use paths of their own under the same temporary folder. The shared file therefore
// stays as setup left it, and the tests do not depend on their order.
constexpr char kQ3[] = "127.0.0.1:27960:Q3";
constexpr char kDp[] = "127.0.0.1:26000:DP";

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// gmtime_r keeps the text in UTC whatever the machine's time zone: 0 gives 1970-01-01T00:00:00Z,
// 20 characters that fit the buffer with their terminator.
std::string stamp(std::int64_t at) {
    const std::time_t seconds = at;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Binary mode lets two reads be compared byte for byte. A file that cannot be opened gives an
// empty string.
std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds a round in which the server answered. humans and bots keep their defaults, which count as
// not told, so a caller that wants them in the output must set both.
HistoryRound up(const std::string& server, std::int64_t at, int players,
                std::vector<core::HistoryPlayer> names = {}) {
    HistoryRound round;
    round.server = server;
    round.at = at;
    round.up = true;
    round.map = "q3dm17";
    round.players = players;
    round.maxPlayers = 12;
    round.pingMs = 20;
    round.names = std::move(names);
    return round;
}

class HistoryCommands : public ::testing::Test {
protected:
    // Runs once for the suite, so the state it fills is static. A failed ASSERT returns from here
    // at once, leaving the remaining steps undone.
    static void SetUpTestSuite() {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char folder[] = "/tmp/kestrun-query-history-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        // Set before anything else can fail, so that TearDownTestSuite has the folder to remove.
        s_folder = folder;
        // The place looked up under XDG_DATA_HOME when that is s_folder/data, as query() sets it.
        // Nothing here makes these folders, so Open has to.
        s_file = s_folder / "data" / "kestrun" / "history.sqlite";
        s_now = nowSeconds();
        // Gathered: eight days back, a 5-minute span with one round up and one down.
        s_gathered = (s_now - 8 * core::kDay) / core::kFiveMinutes * core::kFiveMinutes;
        HistoryRound down;
        down.server = kQ3;
        // The offsets 10 and 70 for kQ3, and 20 and 30 for kDp, stay inside the five minutes that
        // begin at s_gathered, so each server gets a single gathered span.
        down.at = s_gathered + 70;
        down.whyNot = "no reply";

        HistoryRound bots = up(kQ3, s_now - 600, 3, {{"^1Rail^7God", 12}});
        bots.humans = 1;
        bots.bots = 2;
        // Gathered too: a DarkPlaces span whose rounds told two humans beside a bot, then one.
        HistoryRound dpTold = up(kDp, s_gathered + 20, 3);
        dpTold.humans = 2;
        dpTold.bots = 1;
        HistoryRound dpFewer = up(kDp, s_gathered + 30, 2);
        dpFewer.humans = 1;
        dpFewer.bots = 1;
        HistoryRound silent = up(kQ3, s_now - 7200, 1, {{"^1Rail^7God", 5}});
        // -1 marks a value the server did not tell: the text output shows 1/? and no ping, and the
        // JSON has null for ping_ms.
        silent.pingMs = -1;
        silent.maxPlayers = -1;
        core::HistoryStore store;
        ASSERT_EQ(store.Open(s_file), "");
        // Rounds go in oldest first for each server. The old spans of kQ3 and kDp cover the same
        // five minutes and must still be gathered apart.
        for (const HistoryRound& round :
             {up(kQ3, s_gathered + 10, 4), down, up(kQ3, s_now - 3 * core::kDay, 2), silent, bots,
              dpTold, dpFewer, up(kDp, s_now - 300, 1, {{"^2Visitor", 3}})})
            ASSERT_EQ(store.Record(round), "");
        // Folds the eight-day-old rounds into spans, while the round of three days ago is still
        // listed singly. Close comes before any child process opens the file.
        ASSERT_EQ(store.Aggregate(s_now), "");
        store.Close();
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(s_folder); }

    // With named false no --history is added, and the child has to find the file through its
    // environment or through the arguments given.
    static ChildResult query(std::vector<std::string> arguments, bool named = true) {
        std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LC_ALL=C",
                                                "HOME=" + (s_folder / "home").string(),
                                                "XDG_DATA_HOME=" + (s_folder / "data").string()};
        // Passes sanitizer settings on, so that an instrumented child runs under the same options
        // as this test.
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* value = std::getenv(name))
                environment.push_back(std::string(name) + "=" + value);
        // Put in front of the command word; other tests place --history after it, so both orders
        // are covered.
        if (named)
            arguments.insert(arguments.begin(), {"--history", s_file.string()});
        return test::runChild(KESTRUN_QUERY_EXECUTABLE, arguments, environment,
                              std::chrono::seconds(20));
    }

    static inline std::filesystem::path s_folder;
    static inline std::filesystem::path s_file;
    static inline std::int64_t s_now = 0;
    static inline std::int64_t s_gathered = 0;
};

TEST_F(HistoryCommands, TextLinesForTheSpanAsked) {
    // The child reads its own, slightly later clock, so the rounds lie far from the limits asked
    // for: this one is 10 minutes old against 30m.
    const std::string recent = stamp(s_now - 600) + " up q3dm17 3/12 (1 human, 2 bots) 20 ms\n";
    const std::string earlier = stamp(s_now - 7200) + " up q3dm17 1/?\n";
    const std::string days = stamp(s_now - 3 * core::kDay) + " up q3dm17 2/12 20 ms\n";
    // One of two rounds was up, hence 50%. The down round adds nothing to players or ping, so the
    // lowest, highest and mean are all those of the one round with 4 players.
    const std::string gathered =
        stamp(s_gathered) + " 5 min up 50% q3dm17 4-4 players (mean 4) 20-20 ms (mean 20)\n";
    // Without --since the round of two hours ago is shown and the one of three days ago is not.
    // The protocol after the port may be left out or written in lower case, but a different one,
    // qw, matches nothing.
    const struct {
        std::vector<std::string> arguments;
        std::string out;
    } cases[] = {
        {{"history", "127.0.0.1:27960"}, earlier + recent},
        {{"history", "127.0.0.1:27960:q3", "--since", "30m"}, recent},
        {{"history", "--since=7d", "127.0.0.1:27960"}, days + earlier + recent},
        {{"history", "127.0.0.1:27960", "--since", "9d"}, gathered + days + earlier + recent},
        {{"history", "127.0.0.1:27960:qw", "--since", "9d"}, ""},
        {{"history", "127.0.0.1:27961"}, ""},
        {{"history", "127.0.0.1:26000", "--since", "9d"},
         stamp(s_gathered) + " 5 min up 100% q3dm17 2-3 players (mean 2.5) 1-2 humans (mean 1.5) " +
             "20-20 ms (mean 20)\n" + stamp(s_now - 300) + " up q3dm17 1/12 20 ms\n"},
        // Two hours apart are two sessions, the latest first.
        {{"seen", "railgod"},
         "RailGod  " + std::string(kQ3) + "  " + stamp(s_now - 600) + " to " + stamp(s_now - 600) +
             "  best score 12\nRailGod  " + kQ3 + "  " + stamp(s_now - 7200) + " to " +
             stamp(s_now - 7200) + "  best score 5\n"},
        {{"seen", "--raw", "^2vis"},
         "^2Visitor  " + std::string(kDp) + "  " + stamp(s_now - 300) + " to " +
             stamp(s_now - 300) + "  best score 3\n"},
        {{"seen", "nobody"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
        const ChildResult result = query(c.arguments);
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        // Finding nothing is not an error: the cases with empty output also expect status 0 and a
        // silent stderr.
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, c.out);
    }
}

// Gathered spans come in points and single rounds in rounds, the oldest first, so index 2 is the
// round of ten minutes ago and index 1 the one without a ping.
TEST_F(HistoryCommands, JsonObjectWithArrays) {
    const ChildResult history = query({"--json", "history", "127.0.0.1:27960", "--since", "9d"});
    ASSERT_EQ(history.exitStatus, 0) << history.err;
    std::optional<test::Json> root = test::parseJson(history.out);
    ASSERT_TRUE(root) << history.out;
    EXPECT_EQ((*root)["server"], "127.0.0.1:27960");
    // ASSERT on the size ends the test before an element that is not there is indexed.
    ASSERT_EQ((*root)["points"].size(), 1u) << history.out;
    const test::Json& point = (*root)["points"][0];
    EXPECT_EQ(point["from"], stamp(s_gathered));
    EXPECT_EQ(point["rounds"], 2);
    EXPECT_EQ(point["up_share"], 0.5);
    EXPECT_EQ(point["players_max"], 4);
    EXPECT_TRUE(point["humans_max"].is_null()); // its rounds told no humans
    ASSERT_EQ((*root)["rounds"].size(), 3u) << history.out;
    const test::Json& last = (*root)["rounds"][2];
    EXPECT_EQ(last["time"], stamp(s_now - 600));
    EXPECT_EQ(last["ok"], true);
    EXPECT_EQ(last["players"], 3);
    EXPECT_EQ(last["humans"], 1);
    EXPECT_EQ(last["bots"], 2);
    EXPECT_EQ(last["max_players"], 12);
    EXPECT_TRUE((*root)["rounds"][1]["ping_ms"].is_null());

    const ChildResult dp = query({"--json", "history", "127.0.0.1:26000", "--since", "9d"});
    ASSERT_EQ(dp.exitStatus, 0) << dp.err;
    // point and last were taken from the document replaced here, so nothing below may read them.
    root = test::parseJson(dp.out);
    ASSERT_TRUE(root) << dp.out;
    ASSERT_EQ((*root)["points"].size(), 1u) << dp.out;
    const test::Json& told = (*root)["points"][0];
    EXPECT_EQ(told["players_max"], 3);
    EXPECT_EQ(told["humans_min"], 1);
    EXPECT_EQ(told["humans_max"], 2);
    // The two rounds told 2 and 1 humans: (2 + 1) / 2 = 1.5.
    EXPECT_EQ(told["humans_mean"], 1.5);

    const ChildResult seen = query({"seen", "RAIL", "--json"});
    ASSERT_EQ(seen.exitStatus, 0) << seen.err;
    root = test::parseJson(seen.out);
    ASSERT_TRUE(root) << seen.out;
    EXPECT_EQ((*root)["name"], "RAIL");
    ASSERT_EQ((*root)["sessions"].size(), 2u) << seen.out;
    // JSON carries the name with its colour codes, unlike the text output without --raw; latin1
    // turns the code points back into the bytes recorded.
    EXPECT_EQ(test::latin1((*root)["sessions"][0]["name"]), "^1Rail^7God");
    EXPECT_EQ((*root)["sessions"][0]["server"], kQ3);
    EXPECT_EQ((*root)["sessions"][0]["best_score"], 12);
    EXPECT_EQ((*root)["sessions"][0]["first_seen"], stamp(s_now - 600));
    EXPECT_EQ((*root)["sessions"][1]["last_seen"], stamp(s_now - 7200));

    const ChildResult none = query({"seen", "nobody", "--json"});
    EXPECT_EQ(none.exitStatus, 0) << none.err;
    EXPECT_EQ(none.out, "{\"name\": \"nobody\", \"sessions\": []}\n");
}

TEST_F(HistoryCommands, TheFileOfXdgDataHomeIsReadAndNeverWritten) {
    const std::string before = contents(s_file);
    // No --history here: the name can be found only if XDG_DATA_HOME leads to s_file.
    const ChildResult result = query({"seen", "Visitor"}, false);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("Visitor"), std::string::npos) << result.out;
    EXPECT_EQ(contents(s_file), before);
}

TEST_F(HistoryCommands, AMissingFileIsNamedAndNotMade) {
    const std::filesystem::path missing = s_folder / "none" / "history.sqlite";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--history", missing.string(), "history", "127.0.0.1"},
          std::vector<std::string>{"seen", "--history", missing.string(), "x", "--json"}}) {
        const ChildResult result = query(arguments, false);
        EXPECT_EQ(result.exitStatus, 6);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "kestrun-query: The history cannot be read: " + missing.string() +
                                  " does not exist.\n");
        // Checks the folder and not just the file, since opening a store for writing would make
        // both.
        EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
    }
}

TEST_F(HistoryCommands, ANewerKestrunsFileIsRefusedAndLeftAsItWas) {
    const std::filesystem::path newer = s_folder / "newer.sqlite";
    {
        // The inner scope ends the store before SQLite opens the same file directly below.
        core::HistoryStore store;
        ASSERT_EQ(store.Open(newer), "");
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(newer.c_str(), &db), SQLITE_OK);
    const std::string set =
        "PRAGMA user_version=" + std::to_string(core::HistoryStore::kSchemaVersion + 1);
    // EXPECT rather than ASSERT, so that a failure still reaches sqlite3_close.
    EXPECT_EQ(sqlite3_exec(db, set.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // Read after the version is raised and the connection closed; an earlier copy would differ
    // through this test's own change.
    const std::string before = contents(newer);
    const ChildResult result = query({"--history", newer.string(), "seen", "x"}, false);
    EXPECT_EQ(result.exitStatus, 6);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "kestrun-query: The history cannot be read: " + newer.string() +
                              " was written by a newer Kestrun (schema version " +
                              std::to_string(core::HistoryStore::kSchemaVersion + 1) + ").\n");
    EXPECT_EQ(contents(newer), before);
}

// kestrun-query copied into a folder of its own, without the history's program beside it, or
// with one there that cannot be run: a message saying so, and an exit status of its own.
TEST_F(HistoryCommands, WithoutItsProgramHistoryIsRefusedWithItsOwnStatus) {
    // The installed path is the second place searched, so a program there would be run and status
    // 7 would not appear.
    if (std::filesystem::exists(KESTRUN_HISTORY_PROGRAM_INSTALLED))
        GTEST_SKIP() << "kestrun-query-history is installed on this machine";
    const std::filesystem::path folder = s_folder / "alone";
    std::filesystem::create_directories(folder);
    // This local hides the fixture's query(), so the runs below call runChild themselves, with the
    // copy as the executable.
    const std::filesystem::path query = folder / "kestrun-query";
    std::filesystem::copy_file(KESTRUN_QUERY_EXECUTABLE, query);
    const std::filesystem::path helper = folder / "kestrun-query-history";
    // The order matters: the second case writes the helper and nothing removes it, so the absent
    // case must come first.
    const struct {
        bool present; // a file of that name, not executable, beside the copy
        std::string why;
    } cases[] = {
        {false, "is not installed"},
        {true, "cannot be run: Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // ofstream creates the file without execute permission, so running it is denied even to
        // root. The temporary stream closes at the end of the statement, before the child starts.
        if (c.present)
            std::ofstream(helper) << "not a program\n";
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"history", "127.0.0.1"},
              std::vector<std::string>{"seen", "x", "--json"}}) {
            const ChildResult result =
                test::runChild(query.string(), arguments, {"PATH=/usr/bin:/bin", "LC_ALL=C"},
                               std::chrono::seconds(20));
            EXPECT_EQ(result.exitStatus, 7);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err,
                      "kestrun-query: history and seen need kestrun-query-history, which " + c.why +
                          " (looked for beside kestrun-query and as " +
                          KESTRUN_HISTORY_PROGRAM_INSTALLED + ")\n");
        }
    }
}

} // namespace
} // namespace kestrun::query
