// SPDX-License-Identifier: GPL-3.0-or-later
// The history's file on a real SQLite file in a folder of its own: what is recorded reads back,
// aging across the week's edge with the time passed in, forgetting gives the space back, a kill
// in the middle of writing loses at most the round being written, and a full disk, a read-only
// folder and a newer schema each stop the recording with their sentence.
#include "kestrun/core/HistoryStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace core = kestrun::core;
using core::HistoryRound;
using core::HistoryStore;

// kServer and kOther name two servers, so a test can check that a read, a search or a forgetting
// keeps to the server it was given. The same two strings stand in the servers tables of the
// old-version files below, which is why the migration tests can read those files through these
// constants.
const std::string kServer = "127.0.0.1:26000:DP";
const std::string kOther = "[::1]:27960:Q3";
constexpr std::int64_t kNow = 1'800'000'000; // aligned on the hour
const std::string kCurrent = std::to_string(HistoryStore::kSchemaVersion);

// Builds a round the way most tests need it. The counts follow the names: two names give players
// 2, humans 1 and bots 1, one name gives bots 0. A round without an answer has -1 for the counts
// and the ping, an empty map and a reason.
HistoryRound round(std::int64_t at, bool up = true, std::vector<core::HistoryPlayer> names = {},
                   const std::string& server = kServer) {
    HistoryRound r;
    r.server = server;
    r.at = at;
    r.up = up;
    r.whyNot = up ? "" : "no answer";
    // The last byte, 0xFF, is valid in no UTF-8 text, so the map reads back equal only if the
    // store treats it as raw bytes. The old-version files hold the same map as X'646DFF'.
    r.map = up ? "dm\xff" : "";
    r.players = up ? int(names.size()) : 0;
    r.humans = up ? 1 : -1;
    r.bots = up ? int(names.size()) - 1 : -1;
    r.maxPlayers = up ? 16 : -1;
    r.pingMs = up ? 42 : -1;
    // This has to stay below the counts: once moved from, names has no dependable size, and
    // players and bots are worked out from names.size().
    r.names = std::move(names);
    return r;
}

// The rows of one pragma or query, read on a connection of the test's own.
std::string pragma(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // Opened read-only, so a check neither creates a missing file nor changes a row. Errors are
    // not reported here: a query that fails leaves the result empty, and the caller's comparison
    // then fails.
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string result;
    // The callback runs once per row and appends the first column with nothing between rows.
    // Queries here therefore return a single row, or join their rows themselves with group_concat.
    sqlite3_exec(
        db, sql,
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] ? values[0] : "NULL";
            // Zero tells SQLite to go on with the next row; any other value would abort the query.
            return 0;
        },
        &result, nullptr);
    sqlite3_close(db);
    return result;
}

// Reads the main database file alone, not the write-ahead log beside it. Comparisons made with it
// are complete only when the writer has closed and its log has been folded into the main file.
std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// GoogleTest makes a new fixture object for each test, so each has its own folder. A store
// declared in a test's body is destroyed before TearDown removes the folder under it.
class HistoryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/kestrun-history-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        m_folder = name;
        // Neither data nor kestrun exists yet. Open has to make both folders, while tests that
        // write the file themselves create them first.
        m_file = m_folder / "data" / "kestrun" / "history.sqlite";
    }
    void TearDown() override {
        // AReadOnlyFolderGivesItsSentence changes this folder's mode. Emptying a folder needs
        // write and search permission on it, so the owner's rights are set again first.
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(m_folder);
    }
    std::filesystem::path m_folder, m_file;
};

TEST_F(HistoryStoreTest, CreatesAPrivateFileInWriteAheadMode) {
    HistoryStore store;
    ASSERT_EQ(store.Open(m_file), "");
    struct stat status {};
    ASSERT_EQ(::stat(m_file.parent_path().c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the permissions:
    // owner only, for the folder here and for the file below.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(m_file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(pragma(m_file, "PRAGMA journal_mode"), "wal");
    // SQLite fixes this mode when the first table is made, unless the file is later rebuilt with
    // VACUUM, so it must be set before the schema is created.
    EXPECT_EQ(pragma(m_file, "PRAGMA auto_vacuum"), "2"); // incremental
    EXPECT_EQ(pragma(m_file, "PRAGMA user_version"), std::to_string(HistoryStore::kSchemaVersion));
}

// Records through both forms of Record and reads the result back in four ways: as rounds, as a
// series, as one server's sessions and as a search by name across servers.
TEST_F(HistoryStoreTest, RecordedRoundsReadBack) {
    HistoryStore store;
    ASSERT_EQ(store.Open(m_file), "");
    const std::vector<HistoryRound> rounds = {
        round(kNow, true, {{"^1Rail^7God", 3}, {"bot\xff", 1}}),
        round(kNow + 10, true, {{"^1Rail^7God", 9}}),
        round(kNow + 20, false),
        round(kNow + 400, true, {{"^1Rail^7God", 2}}), // after the gap: a second session
        round(kNow + 5, true, {{"Visor", 0}}, kOther),
    };
    // The first two rounds go in as one batch and the others one by one, so a session has to
    // continue from one Record call to the next just as it does inside a batch.
    ASSERT_EQ(store.Record(std::vector(rounds.begin(), rounds.begin() + 2)), "");
    for (std::size_t i = 2; i < rounds.size(); ++i)
        ASSERT_EQ(store.Record(rounds[i]), "");

    // Rounds come back whole but for their names, which live on as sessions.
    std::vector<HistoryRound> expected(rounds.begin(), rounds.begin() + 4);
    for (HistoryRound& r : expected)
        r.names.clear();
    // The round of kOther lies at kNow + 5, inside this range, so the comparison also shows that
    // rounds are filtered by server.
    EXPECT_EQ(store.Rounds(kServer, kNow, kNow + 1000), expected);

    const std::vector<core::SeriesPoint> series = store.Series(kServer, kNow, kNow + 1000);
    // Rounds this recent are not gathered, so each gives a point of its own. The third is the one
    // without an answer: it has a point, but counts no round as up.
    ASSERT_EQ(series.size(), 4u);
    EXPECT_EQ(series[2].upRounds, 0);
    EXPECT_EQ(series[0].map, "dm\xff");

    // The store's sessions are those the rounds make.
    std::vector<core::PlayerSession> made = core::sessionsOf(rounds);
    // sessionsOf was given the rounds of both servers, while PlayedOn answers for one. The
    // comparison is element by element, so the order has to agree as well.
    std::erase_if(made, [](const core::PlayerSession& s) { return s.server != kServer; });
    EXPECT_EQ(store.PlayedOn(kServer, kNow, kNow + 1000), made);

    struct Search {
        const char* query;
        std::vector<std::pair<std::string, std::int64_t>> found; // name, first seen
    };
    // A query matches whatever the case and past codes such as ^1, so railgod finds ^1Rail^7God.
    // The newest session comes first: kNow + 400 before kNow. Bytes that are not UTF-8 can be
    // searched for too, and Visor is found although it played on the other server.
    const Search searches[] = {
        {"railgod", {{"^1Rail^7God", kNow + 400}, {"^1Rail^7God", kNow}}},
        {"VIS", {{"Visor", kNow + 5}}},
        {"t\xff", {{"bot\xff", kNow}}},
        {"nobody", {}},
    };
    for (const Search& search : searches) {
        SCOPED_TRACE(search.query);
        std::vector<std::pair<std::string, std::int64_t>> found;
        for (const core::PlayerSession& s : store.Sessions(search.query))
            found.emplace_back(s.name, s.firstSeen);
        EXPECT_EQ(found, search.found);
    }
    // The range falls between two sessions of one player: the first ended at kNow + 10 and the
    // next begins at kNow + 400. A session counts by the time it spans, so none is returned.
    EXPECT_EQ(store.PlayedOn(kServer, kNow + 30, kNow + 100), std::vector<core::PlayerSession>{});
}

// Runs the same three rounds through Aggregate at different ages and checks two things: in which
// form they are kept, and that the totals read from the series do not depend on that form.
TEST_F(HistoryStoreTest, AgingAcrossTheWeeksEdge) {
    struct Case {
        const char* what;
        std::int64_t ago; // seconds before kNow
        int wholeRounds, fivePoints, hourPoints;
    };
    // In the third case the first round is 10 seconds past the week, the second exactly a week old
    // and the third 10 seconds younger. Two stay whole, so a round exactly at the edge is not
    // gathered yet. In the second and fourth cases the first round lies on a bucket's start, so
    // all three fall into one point.
    const Case cases[] = {
        {"inside the week: whole", 7 * core::kDay - 300, 3, 0, 0},
        {"past the week: 5 minutes", 7 * core::kDay + 300, 0, 1, 0},
        {"across the edge: whole rounds kept, the older gathered", 7 * core::kDay + 10, 2, 1, 0},
        {"past 30 days: hourly", 31 * core::kDay, 0, 0, 1},
        {"past a year: gone", 366 * core::kDay, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from no file. The store of the case before was destroyed at the end of
        // its loop body, so no connection still holds the file being removed.
        std::filesystem::remove_all(m_file.parent_path());
        HistoryStore store;
        ASSERT_EQ(store.Open(m_file), "");
        const std::int64_t at = kNow - c.ago;
        ASSERT_EQ(store.Record({round(at, true, {{"a", 1}}), round(at + 10, false),
                                round(at + 20, true, {{"a", 5}, {"b", 2}})}),
                  "");
        ASSERT_EQ(store.Aggregate(kNow), "");
        ASSERT_EQ(store.Aggregate(kNow), ""); // a second pass changes nothing
        EXPECT_EQ(pragma(m_file, "SELECT count(*) FROM rounds"), std::to_string(c.wholeRounds));
        EXPECT_EQ(pragma(m_file, "SELECT count(*) FROM points WHERE span = 300"),
                  std::to_string(c.fivePoints));
        EXPECT_EQ(pragma(m_file, "SELECT count(*) FROM points WHERE span = 3600"),
                  std::to_string(c.hourPoints));
        // The range starts an hour early because a point is dated by the start of its bucket. In
        // the third case the gathered round is 10 seconds before a 5-minute boundary, so its point
        // starts 290 seconds before the round.
        const std::vector<core::SeriesPoint> series = store.Series(kServer, at - 3600, kNow);
        // Counts are added up and highest values compared, which gives the same answer for three
        // single rounds, for one point, or for a mix of both.
        int rounds = 0, up = 0, most = 0, humanRounds = 0, mostHumans = 0;
        for (const core::SeriesPoint& p : series) {
            rounds += p.rounds;
            up += p.upRounds;
            most = std::max(most, p.playersMax);
            humanRounds += p.humanRounds;
            mostHumans = std::max(mostHumans, p.humansMax);
        }
        const bool kept = c.wholeRounds + c.fivePoints + c.hourPoints > 0;
        EXPECT_EQ(rounds, kept ? 3 : 0);
        EXPECT_EQ(up, kept ? 2 : 0);
        EXPECT_EQ(most, kept ? 2 : 0);
        // Both rounds that answered told one human (the second also a bot).
        EXPECT_EQ(humanRounds, kept ? 2 : 0);
        EXPECT_EQ(mostHumans, kept ? 1 : 0);
        // One session, not two: the unanswered round between the two sightings of the player does
        // not end it. Beyond a year the session is gone along with the rounds.
        EXPECT_EQ(store.Sessions("a").size(), kept ? 1u : 0u);
    }
}

// Checks that forgetting shrinks the file itself and does not just leave free pages inside it for
// later use.
TEST_F(HistoryStoreTest, ForgettingGivesTheSpaceBack) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas below capture nothing: kServer and
        // kNow are at namespace scope.
        std::string (*forget)(HistoryStore&);
        const char* roundsLeft;
    };
    // Rounds are 10 seconds apart, so the cut falls exactly on round 3000. Rounds 0 to 2999 are
    // older and go; round 3000 itself stays, which leaves 1000 of the 4000.
    const Case cases[] = {
        {"this server", [](HistoryStore& s) { return s.ForgetServer(kServer); }, "0"},
        {"older than", [](HistoryStore& s) { return s.ForgetOlderThan(kNow + 3000 * 10); }, "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_file.parent_path());
        HistoryStore store;
        ASSERT_EQ(store.Open(m_file), "");
        // Fifty names take turns, so each comes back after 500 seconds, longer than the 390
        // seconds that made a second session in RecordedRoundsReadBack. The file thus fills with
        // sessions as well as rounds.
        for (int i = 0; i < 4000; ++i)
            ASSERT_EQ(store.Record(round(kNow + i * 10, true,
                                         {{"player number " + std::to_string(i % 50), i}})),
                      "");
        const int before = std::stoi(pragma(m_file, "PRAGMA page_count"));
        const auto sizeBefore = std::filesystem::file_size(m_file);
        ASSERT_EQ(c.forget(store), "");
        EXPECT_EQ(pragma(m_file, "SELECT count(*) FROM rounds"), c.roundsLeft);
        const int after = std::stoi(pragma(m_file, "PRAGMA page_count"));
        // Less than half the pages may remain. The second case still holds a quarter of its
        // rounds, so the bound leaves room for them and for the fixed pages of the schema.
        EXPECT_LT(after * 2, before) << before << " pages before, " << after << " after";
        EXPECT_EQ(pragma(m_file, "PRAGMA freelist_count"), "0");
        // page_count also sees pages that are still in the write-ahead log; this looks at the main
        // file. It can pass while the store is open only if the log was written back and the file
        // cut short.
        EXPECT_LT(std::filesystem::file_size(m_file) * 2, sizeBefore);
        EXPECT_EQ(pragma(m_file, "PRAGMA integrity_check"), "ok");
    }
}

// The kill comes at several moments after the 300th round was committed, so that it falls
// between two rounds as well as in the middle of one.
TEST_F(HistoryStoreTest, KilledWhileWritingLosesAtMostTheRoundBeingWritten) {
    for (const int microseconds : {0, 37, 120, 450, 1300, 4100}) {
        SCOPED_TRACE(std::to_string(microseconds) + " us after the 300th round");
        std::filesystem::remove_all(m_file.parent_path());
        // The child sends the number of each round through this pipe after Record has returned, so
        // a number that arrives stands for a committed round.
        int committed[2];
        ASSERT_EQ(::pipe(committed), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(committed[0]);
            // The child opens its own store after the fork, because an SQLite connection must not
            // be carried across one.
            HistoryStore store;
            if (!store.Open(m_file).empty())
                ::_exit(2);
            for (std::int32_t i = 0; i < 1'000'000; ++i) {
                // Twenty servers go into one Record call. The count at the end relies on such a
                // batch being in the file whole or not at all.
                std::vector<HistoryRound> many;
                for (int s = 0; s < 20; ++s)
                    many.push_back(round(kNow + i, true, {{"p", i}, {"q", s}},
                                         "127.0.0.1:" + std::to_string(27000 + s) + ":QW"));
                if (!store.Record(many).empty())
                    ::_exit(3);
                // This comes after Record on purpose: sent earlier, a number could claim a round
                // that the kill then lost. So small a write to a pipe is atomic, so the parent
                // does not read half a number.
                if (::write(committed[1], &i, sizeof i) != sizeof i)
                    ::_exit(4);
            }
            ::_exit(5);
        }
        ::close(committed[1]);
        // Numbers start at 0, so -1 means that nothing was committed. The loop also ends if the
        // child exits early, because the parent has closed its own copy of the writing end and the
        // read then returns 0.
        std::int32_t last = -1, read = 0;
        while (last < 300 && ::read(committed[0], &read, sizeof read) == sizeof read)
            last = read;
        ::usleep(useconds_t(microseconds));
        ::kill(child, SIGKILL);
        // Whatever the pipe still holds was committed before the kill.
        while (::read(committed[0], &read, sizeof read) == sizeof read)
            last = read;
        ::close(committed[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child has to die by the signal. If it ended by itself, its exit code tells which
        // step failed: 2 for opening, 3 for recording, 4 for the pipe.
        ASSERT_TRUE(WIFSIGNALED(status))
            << "the child ended by itself with " << WEXITSTATUS(status);
        ASSERT_GE(last, 300);

        EXPECT_EQ(pragma(m_file, "PRAGMA integrity_check"), "ok");
        HistoryStore store;
        ASSERT_EQ(store.Open(m_file), "");
        EXPECT_EQ(pragma(m_file, "PRAGMA integrity_check"), "ok");
        // With last = 300, rounds 0 to 300 were reported: 301 batches, or 6020 rows. 6040 is right
        // too, when the kill came after a commit but before its number was sent. Any other count
        // would mean a lost or a partial batch.
        const int rounds = std::stoi(pragma(m_file, "SELECT count(*) FROM rounds"));
        // Every committed round of 20 servers is there, and at most the one after it, whole.
        EXPECT_TRUE(rounds == 20 * (last + 1) || rounds == 20 * (last + 2))
            << rounds << " server rounds after " << last + 1 << " rounds committed";
        // A file that has been through a kill must also take new rounds, not just read back.
        EXPECT_EQ(store.Record(round(kNow + 2'000'000)), "");
    }
}

TEST_F(HistoryStoreTest, AFullDiskStopsTheRecordingAndReadsGoOn) {
    HistoryStore store;
    ASSERT_EQ(store.Open(m_file), "");
    ASSERT_EQ(store.Record(round(kNow, true, {{"a", 1}})), "");
    // Caps the file two pages above its present size, which stands in for a full disk without
    // filling a real one. Some rounds still fit before the first failure.
    store.LimitPages(std::stoi(pragma(m_file, "PRAGMA page_count")) + 2);
    std::string error;
    // Declared outside the loop because the count below needs it. The loop raises it once more
    // after the failing round, so on leaving it is one past the round that did not fit.
    int i = 1;
    for (; i < 10'000 && error.empty(); ++i)
        error = store.Record(round(kNow + i * 10, true, {{"player " + std::to_string(i), i}}));
    const std::string full =
        "The history is not being recorded: " + m_file.string() + " cannot grow: the disk is full.";
    EXPECT_EQ(error, full);
    EXPECT_EQ(store.Stopped(), full);
    // There is room again, but the store stays stopped and repeats its sentence until it is
    // reopened.
    store.LimitPages(1'000'000);
    EXPECT_EQ(store.Record(round(kNow + 999'999)), full) << "it records again before reopening";
    const std::size_t kept = store.Rounds(kServer, 0, kNow * 2).size();
    // If round 5 fails, i ends at 6. The file then holds the round at kNow and rounds 1 to 4,
    // which is five, or i - 1.
    EXPECT_EQ(kept, std::size_t(i - 1)) << "the round that did not fit is no part of the file";
    // Each round in the loop brought a new name and so a session of its own. The first round's
    // player is called a, which the search does not match, hence one less.
    EXPECT_EQ(store.Sessions("player").size(), kept - 1);
    EXPECT_EQ(pragma(m_file, "PRAGMA integrity_check"), "ok");
}

// As root a folder's mode stops nobody, so the opening is tried by a child that is not.
TEST_F(HistoryStoreTest, AReadOnlyFolderGivesItsSentence) {
    const std::filesystem::path folder = m_folder / "locked";
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_exec);
    // mkdtemp makes the folder for its owner alone. When the test runs as root, the child changes
    // to another user and could not pass through it without this.
    std::filesystem::permissions(m_folder, std::filesystem::perms::all);
    const std::filesystem::path file = folder / "history.sqlite";
    int answer[2];
    ASSERT_EQ(::pipe(answer), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to change first: once the user is no longer root, setgid would be refused.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        HistoryStore store;
        const std::string sentence = store.Open(file);
        // Opening has failed, so Record must write nothing and give the same sentence again. Both
        // answers travel back in one string, divided by a bar.
        const std::string again = store.Record(round(kNow));
        const std::string both = sentence + "|" + again;
        ::_exit(::write(answer[1], both.data(), both.size()) == ssize_t(both.size()) ? 0 : 3);
    }
    ::close(answer[1]);
    std::string both;
    char chunk[512];
    // Reads until the end of the pipe, since the text may come in pieces. The end is seen because
    // the parent closed its own writing end above.
    for (ssize_t n; (n = ::read(answer[0], chunk, sizeof chunk)) > 0;)
        both.append(chunk, std::size_t(n));
    ::close(answer[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string sentence = "The history is not being recorded: " + file.string() +
                                 " cannot be written (its folder or file is read-only).";
    EXPECT_EQ(both, sentence + "|" + sentence);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// The file is built here by hand with a version one above the current. Open must refuse it, and
// the calls after it must neither write to it nor fail in another way.
TEST_F(HistoryStoreTest, ANewerSchemaIsLeftAsItIs) {
    const std::string newer = std::to_string(HistoryStore::kSchemaVersion + 1);
    std::filesystem::create_directories(m_file.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           ("PRAGMA journal_mode=WAL; CREATE TABLE future(x); "
                            "INSERT INTO future VALUES(1); PRAGMA user_version=" +
                            newer)
                               .c_str(),
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // Taken after the close: the last connection to leave writes the log back into the main file,
    // so these bytes hold everything the file contains.
    const std::string before = bytesOf(m_file);

    HistoryStore store;
    const std::string refusal = "The history is not being recorded: " + m_file.string() +
                                " was written by a newer Kestrun (schema version " + newer +
                                "), and is left as it is.";
    EXPECT_EQ(store.Open(m_file), refusal);
    // A refused store answers calls that write with the sentence from Open, while a read below
    // simply finds nothing.
    EXPECT_EQ(store.Record(round(kNow)), refusal);
    EXPECT_EQ(store.Aggregate(kNow), refusal);
    EXPECT_TRUE(store.Series(kServer, 0, kNow * 2).empty());
    EXPECT_EQ(bytesOf(m_file), before);
    EXPECT_EQ(pragma(m_file, "PRAGMA user_version"), newer);
}

// A file of the first version, made as that version's program made it, with sessions whose
// names carry codes, and one name stored as text.
constexpr const char* kVersion1File =
    "PRAGMA auto_vacuum=INCREMENTAL; PRAGMA journal_mode=WAL;"
    "CREATE TABLE servers(id INTEGER PRIMARY KEY, stored TEXT NOT NULL UNIQUE);"
    "CREATE TABLE rounds(server INTEGER NOT NULL, at INTEGER NOT NULL, up INTEGER NOT NULL,"
    " why TEXT, map BLOB, players INTEGER, humans INTEGER, bots INTEGER, max_players INTEGER,"
    " ping INTEGER, PRIMARY KEY(server, at)) WITHOUT ROWID;"
    "CREATE TABLE points(server INTEGER NOT NULL, span INTEGER NOT NULL, start INTEGER NOT NULL,"
    " rounds INTEGER, up_rounds INTEGER, ping_rounds INTEGER, players_min INTEGER,"
    " players_max INTEGER, players_mean REAL, ping_min INTEGER, ping_max INTEGER,"
    " ping_mean REAL, map BLOB, PRIMARY KEY(server, span, start)) WITHOUT ROWID;"
    "CREATE TABLE sessions(id INTEGER PRIMARY KEY, server INTEGER NOT NULL, name BLOB NOT NULL,"
    " first INTEGER NOT NULL, last INTEGER NOT NULL, best INTEGER NOT NULL);"
    "CREATE INDEX sessions_of_name ON sessions(server, name, last);"
    "CREATE INDEX sessions_by_time ON sessions(server, last);"
    "CREATE INDEX sessions_by_last ON sessions(last);"
    "INSERT INTO servers VALUES(1, '127.0.0.1:26000:DP'), (2, '[::1]:27960:Q3');"
    "INSERT INTO rounds VALUES(1, 1800000000, 1, '', X'646DFF', 2, 1, 1, 16, 42),"
    " (1, 1800000400, 1, '', X'646DFF', 1, 1, 0, 16, 42);"
    "INSERT INTO points VALUES(2, 300, 1799990000, 3, 3, 3, 1, 2, 1.5, 40, 44, 42.0, X'71');"
    "INSERT INTO sessions VALUES(1, 1, X'5E315261696C5E37476F64', 1800000000, 1800000010, 9),"
    " (2, 1, X'626F74FF', 1800000000, 1800000000, 1),"
    " (3, 1, X'5E315261696C5E37476F64', 1800000400, 1800000400, 2),"
    " (4, 2, 'Visor', 1800000005, 1800000005, 0);"
    "PRAGMA user_version=1;";

// Runs SQL on a file through a connection of its own and creates the file and its folders if
// needed. On an existing file it adds to what is there, which
// AMigrationStoppedHalfWayLeavesTheOldFile uses. The close at the end leaves the content in the
// main file, ready for bytesOf.
void makeFile(const std::filesystem::path& file, const char* sql) {
    std::filesystem::create_directories(file.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // The statements run in order and stop at the first that fails. EXPECT rather than ASSERT, so
    // that the message is still freed and the connection closed after a failure.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

using Found = std::vector<std::pair<std::string, std::int64_t>>; // name, first seen

// Keeps the name and the first time seen of each session, in the order the search returned them,
// so tests can compare the order too.
Found searched(HistoryStore& store, const char* query) {
    Found found;
    for (const core::PlayerSession& s : store.Sessions(query))
        found.emplace_back(s.name, s.firstSeen);
    return found;
}

// Checks that each kind of row in the old file reads back with its old values, and that recording
// then continues on top of them.
TEST_F(HistoryStoreTest, AFileOfTheFirstVersionIsBroughtUpToDate) {
    makeFile(m_file, kVersion1File);
    const std::string before = bytesOf(m_file);
    {
        HistoryStore reader; // readers never migrate
        EXPECT_NE(reader.OpenForReading(m_file), "");
    }
    EXPECT_EQ(bytesOf(m_file), before);

    HistoryStore store;
    ASSERT_EQ(store.Open(m_file), "");
    EXPECT_EQ(pragma(m_file, "PRAGMA user_version"), kCurrent);
    EXPECT_EQ(pragma(m_file, "PRAGMA integrity_check"), "ok");
    // The old file repeats the name in each session. Its four sessions have three different names,
    // because ^1Rail^7God appears twice.
    EXPECT_EQ(pragma(m_file, "SELECT count(*) FROM names"), "3");

    // The names are passed so that round() works out the counts of the old rows: two players, one
    // of them a bot, then a single one. They are cleared below because Rounds returns none.
    HistoryRound up = round(kNow, true, {{"^1Rail^7God", 9}, {"bot\xff", 1}});
    up.players = 2;
    HistoryRound later = round(kNow + 400, true, {{"^1Rail^7God", 2}});
    later.humans = 1;
    later.bots = 0;
    up.names.clear();
    later.names.clear();
    EXPECT_EQ(store.Rounds(kServer, kNow, kNow + 1000), (std::vector{up, later}));
    const std::vector<core::SeriesPoint> points = store.Series(kOther, 1799990000, 1799990300);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].playersMean, 1.5);
    EXPECT_EQ(points[0].map, "q");
    // The first version's points have no columns for humans. That must read as no round having
    // told them, and not as rounds with zero humans.
    EXPECT_EQ(points[0].humanRounds, 0);

    const std::vector<core::PlayerSession> played = {
        {"^1Rail^7God", kServer, kNow, kNow + 10, 9},
        {"bot\xff", kServer, kNow, kNow, 1},
        {"^1Rail^7God", kServer, kNow + 400, kNow + 400, 2},
    };
    EXPECT_EQ(store.PlayedOn(kServer, kNow, kNow + 1000), played);
    // The old file holds no folded form of its names, so the migration has to supply what this
    // search matches on.
    EXPECT_EQ(searched(store, "RAIL"), (Found{{"^1Rail^7God", kNow + 400}, {"^1Rail^7God", kNow}}));
    EXPECT_EQ(searched(store, "vis"), (Found{{"Visor", kNow + 5}}));
    EXPECT_EQ(searched(store, "t\xff"), (Found{{"bot\xff", kNow}}));

    // An old session goes on, and a new name joins the old ones.
    ASSERT_EQ(store.Record(round(kNow + 410, true, {{"^1Rail^7God", 5}, {"Ra^2il", 0}})), "");
    // The old session ended at kNow + 400, so a sighting 10 seconds later extends it into this
    // range. The other session is that of the new name.
    EXPECT_EQ(store.PlayedOn(kServer, kNow + 405, kNow + 1000).size(), 2u);
    // Two old sessions and the new name, whose code inside the word is skipped. A fourth would
    // mean that the old session had not been continued.
    EXPECT_EQ(searched(store, "rail").size(), 3u);
    EXPECT_EQ(pragma(m_file, "PRAGMA integrity_check"), "ok");
}

// A file of the second version, made as that version's program made it: points without humans.
constexpr const char* kVersion2File =
    "PRAGMA auto_vacuum=INCREMENTAL; PRAGMA journal_mode=WAL;"
    "CREATE TABLE servers(id INTEGER PRIMARY KEY, stored TEXT NOT NULL UNIQUE);"
    "CREATE TABLE points(server INTEGER NOT NULL, span INTEGER NOT NULL, start INTEGER NOT NULL,"
    " rounds INTEGER, up_rounds INTEGER, ping_rounds INTEGER, players_min INTEGER,"
    " players_max INTEGER, players_mean REAL, ping_min INTEGER, ping_max INTEGER,"
    " ping_mean REAL, map BLOB, PRIMARY KEY(server, span, start)) WITHOUT ROWID;"
    "CREATE TABLE names(id INTEGER PRIMARY KEY, name BLOB NOT NULL UNIQUE, folded BLOB NOT NULL);"
    "CREATE TABLE sessions(id INTEGER PRIMARY KEY, server INTEGER NOT NULL,"
    " name INTEGER NOT NULL, first INTEGER NOT NULL, last INTEGER NOT NULL,"
    " best INTEGER NOT NULL);"
    "CREATE INDEX sessions_of_name ON sessions(name, server, last);"
    "CREATE INDEX sessions_by_time ON sessions(server, last);"
    "CREATE INDEX sessions_by_last ON sessions(last);"
    "CREATE TABLE maps(id INTEGER PRIMARY KEY, map BLOB NOT NULL UNIQUE, last INTEGER NOT NULL);"
    "CREATE TABLE rounds(server INTEGER NOT NULL, at INTEGER NOT NULL, up INTEGER NOT NULL,"
    " why TEXT, map INTEGER, players INTEGER, humans INTEGER, bots INTEGER, max_players INTEGER,"
    " ping INTEGER, PRIMARY KEY(server, at)) WITHOUT ROWID;"
    "INSERT INTO servers VALUES(1, '127.0.0.1:26000:DP');"
    "INSERT INTO maps VALUES(1, X'646DFF', 1800000000);"
    "INSERT INTO rounds VALUES(1, 1800000000, 1, '', 1, 3, 1, 2, 16, 42);"
    "INSERT INTO points VALUES(1, 300, 1799990000, 3, 3, 3, 1, 2, 1.5, 40, 44, 42.0, X'71');"
    "INSERT INTO names VALUES(1, X'5669736F72', X'7669736F7200');"
    "INSERT INTO sessions VALUES(1, 1, 1, 1800000000, 1800000000, 4);"
    "PRAGMA user_version=2;";

// The second version already has tables for names and maps, so this test looks at what is left:
// points gain their figures on humans, and the remaining rows keep their values.
TEST_F(HistoryStoreTest, AFileOfTheSecondVersionIsBroughtUpToDate) {
    makeFile(m_file, kVersion2File);
    const std::string before = bytesOf(m_file);
    {
        HistoryStore reader;
        // The reader names the version it found and leaves the file alone; bringing it up to date
        // is left to a store that records.
        EXPECT_EQ(reader.OpenForReading(m_file),
                  "The history cannot be read: " + m_file.string() +
                      " holds no history of this version yet (schema version 2); Kestrun brings "
                      "it up to date when it records.");
    }
    EXPECT_EQ(bytesOf(m_file), before);

    HistoryStore store;
    ASSERT_EQ(store.Open(m_file), "");
    EXPECT_EQ(pragma(m_file, "PRAGMA user_version"), kCurrent);
    EXPECT_EQ(pragma(m_file, "PRAGMA integrity_check"), "ok");

    // The old point as it was, telling no humans.
    std::vector<core::SeriesPoint> points = store.Series(kServer, 1799990000, 1799990300);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].rounds, 3);
    EXPECT_EQ(points[0].playersMax, 2);
    EXPECT_EQ(points[0].playersMean, 1.5);
    EXPECT_EQ(points[0].pingMean, 42.0);
    EXPECT_EQ(points[0].map, "q");
    EXPECT_EQ(points[0].humanRounds, 0);
    EXPECT_EQ(searched(store, "vis"), (Found{{"Visor", kNow}}));

    // The old round, aged, becomes a point that keeps its one human beside its two bots.
    ASSERT_EQ(store.Aggregate(kNow + 8 * core::kDay), "");
    // kNow is a multiple of 300, so the aged round's point starts exactly at kNow and this range
    // holds that one point.
    points = store.Series(kServer, kNow, kNow + 300);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].from, kNow);
    // Three players but one human: the point has to take its human figures from the round's own
    // column and not from the player count.
    EXPECT_EQ(points[0].playersMax, 3);
    EXPECT_EQ(points[0].humanRounds, 1);
    EXPECT_EQ(points[0].humansMin, 1);
    EXPECT_EQ(points[0].humansMax, 1);
    EXPECT_EQ(points[0].humansMean, 1.0);
    EXPECT_EQ(pragma(m_file, "PRAGMA integrity_check"), "ok");
}

// The migration is one transaction: one that fails half-way (here on a table in its way) leaves
// the file of the first version as it was, and the next opening migrates it.
TEST_F(HistoryStoreTest, AMigrationStoppedHalfWayLeavesTheOldFile) {
    makeFile(m_file, kVersion1File);
    // This table has a name the migration needs for itself, so the migration fails after it has
    // begun.
    makeFile(m_file, "CREATE TABLE named_sessions(x)");
    {
        HistoryStore store;
        EXPECT_NE(store.Open(m_file), "");
    }
    EXPECT_EQ(pragma(m_file, "PRAGMA user_version"), "1");
    EXPECT_EQ(pragma(m_file, "SELECT count(*) FROM sqlite_schema WHERE name = 'names'"), "0");
    // Written as hex, the names show byte for byte that they are still in the sessions table in id
    // order, including the one stored as text.
    EXPECT_EQ(pragma(m_file,
                     "SELECT group_concat(hex(name)) FROM (SELECT name FROM sessions ORDER BY id)"),
              "5E315261696C5E37476F64,626F74FF,5E315261696C5E37476F64,5669736F72");
    EXPECT_EQ(pragma(m_file, "PRAGMA integrity_check"), "ok");

    // With the obstacle gone the same file migrates, so the failed attempt left nothing behind
    // that stands in the way.
    makeFile(m_file, "DROP TABLE named_sessions");
    HistoryStore store;
    ASSERT_EQ(store.Open(m_file), "");
    EXPECT_EQ(pragma(m_file, "PRAGMA user_version"), kCurrent);
    EXPECT_EQ(searched(store, "rail").size(), 2u);
}

// A kill at any moment of the migration leaves either the first version whole or the current.
TEST_F(HistoryStoreTest, KilledWhileMigratingLeavesOneVersionWhole) {
    // Makes the old file anew for each kill. The added sessions have ids from 10 to 50000, clear
    // of the four that are there already, and share 5000 names.
    const auto makeOldFile = [this] {
        std::filesystem::remove_all(m_file.parent_path());
        makeFile(m_file, kVersion1File);
        // Enough sessions that the migration takes a while.
        makeFile(m_file, "WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 50000) INSERT INTO sessions SELECT i, 1 + i % 2, "
                         "CAST('^' || (i % 10) || 'Player' || (i % 5000) AS BLOB), i, i, 0 "
                         "FROM n;");
    };
    makeOldFile();
    const auto started = std::chrono::steady_clock::now();
    // A whole opening is timed first, so that the kills below can be placed at shares of it on a
    // fast machine as on a slow one.
    ASSERT_EQ(HistoryStore().Open(m_file), "");
    const double migration =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started)
            .count();
    bool killedWhileOpening = false;
    // From the very start, through the migration, to three times its length, when the child should
    // long be done and waiting.
    for (const double share : {0.0, 0.1, 0.3, 0.6, 0.9, 3.0}) {
        const int microseconds = int(share * migration);
        SCOPED_TRACE(std::to_string(microseconds) + " us into the opening");
        makeOldFile();
        const std::string sessions = pragma(m_file, "SELECT count(*) FROM sessions");
        // The child writes one byte just before Open and another once Open has returned, so the
        // parent can time its kill from the first and learn from the second whether the opening
        // was over.
        int stage[2];
        ASSERT_EQ(::pipe(stage), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(stage[0]);
            HistoryStore store;
            if (::write(stage[1], "o", 1) != 1)
                ::_exit(4);
            const bool opened = store.Open(m_file).empty();
            if (::write(stage[1], "d", 1) != 1)
                ::_exit(4);
            ::pause();
            ::_exit(opened ? 0 : 3);
        }
        ::close(stage[1]);
        char seen = 0;
        ASSERT_EQ(::read(stage[0], &seen, 1), 1);
        ::usleep(useconds_t(microseconds));
        ::kill(child, SIGKILL);
        // After the kill there is either the second byte or the end of the pipe. True means that
        // Open had returned, so finding version 1 below would then be an error.
        const bool opened = ::read(stage[0], &seen, 1) == 1;
        ::close(stage[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        EXPECT_EQ(pragma(m_file, "PRAGMA integrity_check"), "ok");
        const std::string version = pragma(m_file, "PRAGMA user_version");
        const std::string names =
            pragma(m_file, "SELECT count(*) FROM sqlite_schema WHERE name = 'names'");
        if (version == "1") {
            EXPECT_EQ(names, "0");
            EXPECT_FALSE(opened);
            // A kill at 0 microseconds may come before the migration has begun, so it does not
            // count as proof that one was interrupted.
            killedWhileOpening = killedWhileOpening || microseconds > 0;
        } else {
            EXPECT_EQ(version, kCurrent);
            EXPECT_EQ(names, "1");
        }
        // Both versions have a sessions table, so the same count holds whichever of them the kill
        // left.
        EXPECT_EQ(pragma(m_file, "SELECT count(*) FROM sessions"), sessions);
        HistoryStore store;
        ASSERT_EQ(store.Open(m_file), "");
        EXPECT_EQ(pragma(m_file, "PRAGMA user_version"), kCurrent);
        EXPECT_EQ(pragma(m_file, "SELECT count(*) FROM sessions"), sessions);
        // The name comes from i % 5000, so it belongs to i = 4999, 9999 and so on up to 49999: ten
        // sessions.
        EXPECT_EQ(store.Sessions("player4999").size(), 10u);
        EXPECT_EQ(pragma(m_file, "PRAGMA integrity_check"), "ok");
    }
    // Without this the test could pass with each kill falling before or after the migration, and
    // would show nothing about one cut short.
    EXPECT_TRUE(killedWhileOpening) << "no kill came while the file was being migrated";
}

// Sessions that go take their names with them: forgetting a server forgets who played there.
// Maps go with the last of their rounds.
TEST_F(HistoryStoreTest, ForgottenRowsTakeTheirNamesAndMaps) {
    HistoryStore store;
    ASSERT_EQ(store.Open(m_file), "");
    // The two servers share one player name and one map, so forgetting the first must remove Visor
    // but keep what the second still uses.
    ASSERT_EQ(store.Record({round(kNow, true, {{"Visor", 1}, {"both", 0}}),
                            round(kNow, true, {{"Sarge", 1}, {"both", 0}}, kOther)}),
              "");
    ASSERT_EQ(store.ForgetServer(kServer), "");
    // Sorted by bytes, capitals come before small letters, hence Sarge before both.
    EXPECT_EQ(pragma(m_file, "SELECT group_concat(CAST(name AS TEXT), ',') FROM (SELECT name FROM "
                             "names ORDER BY name)"),
              "Sarge,both");
    EXPECT_EQ(pragma(m_file, "SELECT count(*) FROM maps"), "1");
    ASSERT_EQ(store.ForgetOlderThan(kNow + 1), "");
    EXPECT_EQ(pragma(m_file, "SELECT count(*) FROM names"), "0");
    EXPECT_EQ(pragma(m_file, "SELECT count(*) FROM maps"), "0");
    ASSERT_EQ(store.Record(round(kNow + 10)), "");
    // Eight days on, the round is gathered into a point. A point does not keep the map's row
    // alive, so the table is empty again.
    ASSERT_EQ(store.Aggregate(kNow + 8 * core::kDay), "");
    EXPECT_EQ(pragma(m_file, "SELECT count(*) FROM maps"), "0");
}

// Two windows of one user record into one file through SQLite's locks.
TEST_F(HistoryStoreTest, TwoProcessesRecordIntoOneFile) {
    {
        // Creates the file and closes it before the fork, so no connection is shared and neither
        // process has to set up the schema while the other does.
        HistoryStore first;
        ASSERT_EQ(first.Open(m_file), "");
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HistoryStore store;
        if (!store.Open(m_file).empty())
            ::_exit(2);
        for (int i = 0; i < 500; ++i)
            if (!store.Record(round(kNow + i, true, {{"child", i}}, kOther)).empty())
                ::_exit(3);
        ::_exit(0);
    }
    HistoryStore store;
    ASSERT_EQ(store.Open(m_file), "");
    // The parent uses the same times as the child but another server, so the rounds do not
    // collide. A Record that gave up on meeting the other's lock would fail the test here or
    // through the child's exit code.
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(store.Record(round(kNow + i, true, {{"parent", i}})), "");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(pragma(m_file, "SELECT count(*) FROM rounds"), "1000");
    // Rounds one second apart form a single session, even with the other process writing in
    // between.
    EXPECT_EQ(store.Sessions("child").size(), 1u);
    EXPECT_EQ(pragma(m_file, "PRAGMA integrity_check"), "ok");
}

// A reader (kestrun-query, the window's graphs) makes no file, migrates none and writes nothing.
TEST_F(HistoryStoreTest, OpenForReadingNeverWrites) {
    // The same reader is used again further down: a refused opening must not keep it from opening
    // the file once it exists.
    HistoryStore reader;
    EXPECT_EQ(reader.OpenForReading(m_file),
              "The history cannot be read: " + m_file.string() + " does not exist.");
    EXPECT_FALSE(std::filesystem::exists(m_file));

    {
        HistoryStore writer;
        ASSERT_EQ(writer.Open(m_file), "");
        ASSERT_EQ(writer.Record(round(kNow, true, {{"Visor", 1}})), "");
    }
    // The writer has closed by now, so its log is back in the main file and these bytes are the
    // whole history.
    const std::string before = bytesOf(m_file);
    ASSERT_EQ(reader.OpenForReading(m_file), "");
    EXPECT_EQ(reader.Rounds(kServer, kNow, kNow + 1).size(), 1u);
    EXPECT_EQ(reader.Sessions("vis").size(), 1u);
    EXPECT_NE(reader.Record(round(kNow + 10)), "");
    EXPECT_NE(reader.ForgetServer(kServer), "");
    // Closed before comparing, because a last connection that had written something would bring it
    // into the main file at this point.
    reader.Close();
    EXPECT_EQ(bytesOf(m_file), before);
}

} // namespace
