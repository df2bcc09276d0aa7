// The file form: what survives a quit, a crash and a kill, and what happens to files that are not
// a healthy store of ours.
#include "engine/prefs/sqlite/SqlitePrefsStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "engine/core/Log.h"

namespace kestrel {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Entries = std::vector<std::pair<std::string, PrefValue>>;

// Checks what SqlitePrefsStore leaves on disk, often by opening a second store on the folder while
// the first is still alive. Changes wait in the store until Save or its destructor commits them,
// and the tests look at the file on both sides of that step. RawExec plays another writer, forked
// children play a process that exits or is killed, and damaged files are put in place before Open.
// MovedAsidePath tells whether Open set the existing file aside and began a new one.
struct TempDir {
    fs::path path;
    TempDir()
    {
        static std::atomic<int> counter{0};
        path = fs::temp_directory_path() /
               ("kestrel-prefs-sql-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

void WriteFile(const fs::path& p, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the caller goes on.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string RandomBytes(size_t n, unsigned seed)
{
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = char(rng());
    return s;
}

// Runs SQL on a file with a plain connection, as another program would.
void RawExec(const fs::path& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    // SQLite allocated the message, so SQLite must free it; a null pointer is accepted.
    sqlite3_free(err);
    sqlite3_close(db);
}

// Appends to the whole file name, as SQLite does for its side files: prefs.sqlite gets
// prefs.sqlite-wal and prefs.sqlite-shm.
fs::path Sidecar(const fs::path& p, const char* suffix) { return fs::path(p.string() + suffix); }

TEST(SqlitePrefsStore, OnlySavedChangesReachTheFileAndQuitSaves)
{
    TempDir dir;
    auto store = SqlitePrefsStore::Open(dir.path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->FilePath(), dir.path / "prefs.sqlite");
    store->SetInt("kept", 1);
    ASSERT_TRUE(store->Save());
    store->SetInt("kept", 2);
    store->SetString("pending", "x");
    // The second store sees only the commit, so "kept" is still 1 although the first store already
    // holds 2.
    EXPECT_EQ(SqlitePrefsStore::Open(dir.path)->Entries(), (Entries{{"kept", int32_t(1)}}));

    store->DeleteAll();
    store->SetFloat("after", 3.5f);
    // The wipe is pending like any other change, so the file still holds the old entry.
    EXPECT_EQ(SqlitePrefsStore::Open(dir.path)->Entries(), (Entries{{"kept", int32_t(1)}}));
    store.reset();  // a normal quit saves the wipe and what followed it
    EXPECT_EQ(SqlitePrefsStore::Open(dir.path)->Entries(), (Entries{{"after", 3.5f}}));
}

// The saves asked for inside a transaction reach the file as one, when the outermost scope closes,
// and a scope in which nobody asked for a save writes nothing.
TEST(SqlitePrefsStore, SavesInsideATransactionBecomeOneCommitAtItsEnd)
{
    TempDir dir;
    auto store = SqlitePrefsStore::Open(dir.path);
    ASSERT_NE(store, nullptr);
    // Opens a separate store each time, so it shows the file's content and not what the first
    // store has in memory.
    auto onDisk = [&] { return SqlitePrefsStore::Open(dir.path)->Entries(); };
    {
        PrefsTransaction action(*store);
        store->SetFloat("coins", 0.0f);
        EXPECT_TRUE(store->Save());
        {
            PrefsTransaction inner(*store);
            store->SetString("army", "1|");
            EXPECT_TRUE(store->Save());
        }
        store->SetInt("trial", 2);   // a key whose setter never saves rides along
        // The inner scope has closed by now, yet nothing is on disk: only the end of the outermost
        // scope commits. The two saves above returned true without having written.
        EXPECT_EQ(onDisk(), Entries{});
        EXPECT_EQ(store->CommitCount(), 0);
    }
    // Two saves were asked for and one commit was made, which also carries "trial".
    EXPECT_EQ(store->CommitCount(), 1);
    EXPECT_EQ(onDisk(), (Entries{{"army", std::string("1|")}, {"coins", 0.0f}, {"trial", int32_t(2)}}));

    {
        PrefsTransaction nothingAsked(*store);
        store->SetInt("trial", 3);
    }
    // The store now holds 3 for "trial", but with no save asked for the file keeps 2.
    EXPECT_EQ(store->CommitCount(), 1);
    EXPECT_EQ(onDisk(), (Entries{{"army", std::string("1|")}, {"coins", 0.0f}, {"trial", int32_t(2)}}));
}

// A set that leaves a key as it was (same type, same bits) writes nothing: the rows that another
// writer changed behind the store's back stay changed. Any other set, and every set after a wipe,
// is written.
TEST(SqlitePrefsStore, SetsThatChangeNothingWriteNothing)
{
    TempDir dir;
    auto store = SqlitePrefsStore::Open(dir.path);
    ASSERT_NE(store, nullptr);
    store->SetInt("level", 3);
    store->SetFloat("zero", 0.0f);
    store->SetString("army", "1|");
    ASSERT_TRUE(store->Save());
    // Each row gets a value the store does not know of, so a needless write would show by putting
    // the old value back. The first statement reaches "army", the only text row.
    RawExec(store->FilePath(), "UPDATE prefs SET value = 'behind' WHERE type = 3;"
                               "UPDATE prefs SET value = 7 WHERE key = 'level';"
                               "UPDATE prefs SET value = 9.5 WHERE key = 'zero';");
    store->SetInt("level", 3);
    store->SetFloat("zero", 0.0f);
    store->SetString("army", "1|");
    ASSERT_TRUE(store->Save());
    const Entries behind{{"army", std::string("behind")}, {"level", int32_t(7)}, {"zero", 9.5f}};
    EXPECT_EQ(SqlitePrefsStore::Open(dir.path)->Entries(), behind);

    // The comparison is with what the store last held, not with the file. Int 3 and float 3.0
    // differ in type, so "level" is written, while "army" is not set again and stays "behind".
    store->SetFloat("level", 3.0f);   // another type
    store->SetFloat("zero", -0.0f);   // other bits
    ASSERT_TRUE(store->Save());
    const Entries changed{{"army", std::string("behind")}, {"level", 3.0f}, {"zero", -0.0f}};
    auto reopened = SqlitePrefsStore::Open(dir.path)->Entries();
    EXPECT_EQ(reopened, changed);
    // The comparison above takes 0.0f and -0.0f as equal, so the sign is checked apart. Entries
    // are sorted by key, which puts "zero" at index 2.
    EXPECT_TRUE(std::signbit(std::get<float>(reopened[2].second)));

    store->DeleteAll();
    store->SetString("army", "1|");   // what the store held before the wipe, but the wipe clears the file
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(SqlitePrefsStore::Open(dir.path)->Entries(), (Entries{{"army", std::string("1|")}}));
}

TEST(SqlitePrefsStore, CrashBeforeSaveKeepsThePreviousSave)
{
    TempDir dir;
    {
        auto store = SqlitePrefsStore::Open(dir.path);
        store->SetInt("a", 1);
        store->SetString("b", "saved");
    }
    // The block above has closed the store, which matters because an SQLite connection must not be
    // carried across a fork.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = SqlitePrefsStore::Open(dir.path);
        if (!store)
            _exit(2);
        store->SetInt("a", 2);
        store->DeleteKey("b");
        store->SetFloat("c", 1.0f);
        _exit(0);  // no destructor, no save: as if the process died here
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child exits with 2 when it cannot open the store, so status 0 shows that it got as far
    // as its unsaved changes.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    auto store = SqlitePrefsStore::Open(dir.path);
    ASSERT_NE(store, nullptr);
    // A process that ends without closing the store must not leave a file that the next Open takes
    // for damaged.
    EXPECT_FALSE(store->MovedAsidePath());
    EXPECT_EQ(store->Entries(), (Entries{{"a", int32_t(1)}, {"b", std::string("saved")}}));
}

TEST(SqlitePrefsStore, FailedSaveRollsBackWholeAndRetriesNextTime)
{
    TempDir dir;
    auto store = SqlitePrefsStore::Open(dir.path);
    store->SetInt("old", 1);
    ASSERT_TRUE(store->Save());
    // Another writer makes one key unwritable, so the save fails after it has already written "a".
    RawExec(store->FilePath(), "CREATE TRIGGER poison BEFORE INSERT ON prefs WHEN NEW.key = 'poison' "
                               "BEGIN SELECT RAISE(ABORT, 'poisoned key'); END;");
    // The wipe and both sets go into one save, so the refused key has to undo the wipe and "a"
    // along with itself.
    store->DeleteAll();
    store->SetInt("a", 2);
    store->SetString("poison", "x");

    Log::StartCapture();
    EXPECT_FALSE(store->Save());
    // The text comes from the trigger, which shows that the save failed for the intended reason.
    EXPECT_THAT(Log::TakeCaptured(), HasSubstr("poisoned key"));
    // "old" is back and "a" is absent, so no part of the failed save stayed in the file.
    EXPECT_EQ(SqlitePrefsStore::Open(dir.path)->Entries(), (Entries{{"old", int32_t(1)}}));
    EXPECT_EQ(store->GetInt("a"), 2);

    // The failed save left its changes pending. Without the refused key the next save writes them,
    // and as "old" is then gone, the wipe was repeated too.
    store->DeleteKey("poison");
    EXPECT_TRUE(store->Save());
    EXPECT_EQ(SqlitePrefsStore::Open(dir.path)->Entries(), (Entries{{"a", int32_t(2)}}));
}

TEST(SqlitePrefsStore, BadFilesAreMovedAsideWithTheirLogsAndAFreshStoreStarts)
{
    struct BadFile {
        const char* name;
        std::function<void(const fs::path&)> make;  // writes prefs.sqlite (and may add its own log)
        const char* reason;                         // expected in the log line
    };
    // With this id in place, the file gets past the application id check and must be refused for
    // its layout instead.
    const std::string kApplicationId = std::to_string(0x4B455354);
    const BadFile cases[] = {
        {"random bytes", [](const fs::path& f) { WriteFile(f, RandomBytes(8192, 1)); }, "not a SQLite database"},
        {"foreign database",
         [](const fs::path& f) { RawExec(f, "PRAGMA application_id = 1234; CREATE TABLE scores(v); INSERT INTO scores VALUES(1);"); },
         "application id 1234"},
        {"foreign database without an id",
         [](const fs::path& f) { RawExec(f, "CREATE TABLE prefs(k, v); INSERT INTO prefs VALUES('a', 1);"); },
         "application id 0"},
        {"our id, other layout",
         [&](const fs::path& f) { RawExec(f, "PRAGMA application_id = " + kApplicationId + "; CREATE TABLE prefs(key TEXT PRIMARY KEY, value);"); },
         "layout"},
        {"damaged pages",
         [](const fs::path& f) {
             {
                 // The store builds this file itself, so its id and layout are right and only the
                 // damage below can be the cause. 300 texts of 200 bytes come to 60000 bytes, well
                 // over the three blocks the next step needs.
                 auto store = SqlitePrefsStore::Open(f.parent_path());
                 for (int i = 0; i < 300; ++i)
                     store->SetString("key" + std::to_string(i), std::string(200, char('a' + i % 26)));
             }
             std::string bytes = ReadFile(f);
             ASSERT_GT(bytes.size(), 3 * 4096u);
             // Overwrites bytes 4096 to 12287. The first 4096 stay, and with them the SQLite
             // header, so the file still looks like a database and only the integrity check finds
             // the damage.
             bytes.replace(4096, 2 * 4096, RandomBytes(2 * 4096, 2));
             WriteFile(f, bytes);
         },
         "integrity check"},
        {"empty file beside a log", [](const fs::path& f) { WriteFile(f, ""); }, "write-ahead log"},
    };

    TempDir dir;
    const fs::path file = dir.path / "prefs.sqlite";
    // The optional number at the end separates files moved aside within the same second.
    const std::regex movedName(R"(prefs\.sqlite\.corrupt-\d{8}T\d{6}Z(-\d+)?)");
    std::map<fs::path, std::string> moved;  // every moved file and the bytes it must still hold
    Log::SetStderrEnabled(false);
    for (size_t n = 0; n < std::size(cases); ++n) {
        const BadFile& c = cases[n];
        SCOPED_TRACE(c.name);
        // Removes the healthy store that the round before left behind. The files moved aside have
        // other names and stay for the final check.
        for (const char* s : {"", "-wal", "-shm"})
            fs::remove(Sidecar(file, s));
        c.make(file);
        // The seed depends on the case, so a log that ends up beside the wrong database is
        // noticed.
        const std::string wal = "WAL " + RandomBytes(4000, unsigned(10 + n));
        // The logs are written after make, because the SQLite connections it opens would take them
        // for their own and could change or delete them.
        WriteFile(Sidecar(file, "-wal"), wal);
        WriteFile(Sidecar(file, "-shm"), "SHM " + std::to_string(n));
        // Read before Open, so that the moved file can be compared with the exact bytes that were
        // there.
        const std::string original = ReadFile(file);

        Log::StartCapture();
        auto store = SqlitePrefsStore::Open(dir.path);
        const std::string log = Log::TakeCaptured();
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->MovedAsidePath());
        const fs::path aside = *store->MovedAsidePath();
        EXPECT_EQ(aside.parent_path(), dir.path);
        EXPECT_TRUE(std::regex_match(aside.filename().string(), movedName)) << aside;
        EXPECT_THAT(log, HasSubstr(c.reason));
        EXPECT_THAT(log, HasSubstr(aside.string()));
        EXPECT_EQ(ReadFile(aside), original);
        EXPECT_EQ(ReadFile(Sidecar(aside, "-wal")), wal);
        // Only its presence is checked; this file is an index that SQLite can rebuild from the
        // log.
        EXPECT_TRUE(fs::exists(Sidecar(aside, "-shm")));
        // emplace reports false for a path already in the map, which would mean that an earlier
        // moved file had been replaced.
        EXPECT_TRUE(moved.emplace(aside, original).second) << "reused name " << aside;
        moved.emplace(Sidecar(aside, "-wal"), wal);

        EXPECT_TRUE(store->Entries().empty());
        store->SetInt("fresh", int32_t(n));
        store.reset();
        // The second Open must accept the new store as it is. The case number as value shows that
        // the entry comes from this round.
        store = SqlitePrefsStore::Open(dir.path);
        EXPECT_FALSE(store->MovedAsidePath());
        EXPECT_EQ(store->GetInt("fresh", -1), int32_t(n));
    }
    Log::SetStderrEnabled(true);
    for (const auto& [path, bytes] : moved)  // later moves, often in the same second, replaced none
        EXPECT_EQ(ReadFile(path), bytes) << path;
}

TEST(SqlitePrefsStore, KillDuringSavesLeavesTheLastCompleteSave)
{
    TempDir dir;
    std::mt19937 rng(std::random_device{}());
    // A random wait lets the kill land at different points of a save; the trace prints it, so a
    // failing delay is known.
    std::uniform_int_distribution<int> delayMs(50, 300);
    for (int round = 0; round < 5; ++round) {
        // The test does not create this folder, so Open has to.
        const fs::path data = dir.path / ("round" + std::to_string(round));
        const int delay = delayMs(rng);
        SCOPED_TRACE("round " + std::to_string(round) + ", kill after " + std::to_string(delay) + " ms");
        int firstSave[2];
        ASSERT_EQ(pipe(firstSave), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(firstSave[0]);
            auto store = SqlitePrefsStore::Open(data);
            if (!store)
                _exit(2);
            // All three keys carry the same number in each save. Finding 41 in one and 42 in
            // another would mean that a save was only partly kept.
            for (int32_t i = 1;; ++i) {
                store->SetInt("a", i);
                store->SetString("b", std::to_string(i));
                store->SetFloat("c", float(i));
                if (!store->Save())
                    _exit(3);
                if (i == 1) {   // tell the parent one save is complete, however slow the machine
                    char done = 1;
                    (void)!write(firstSave[1], &done, 1);
                    close(firstSave[1]);
                }
            }
        }
        // The parent must close its copy of the write end. Otherwise, if the child died before its
        // first save, the read below would wait forever instead of returning 0.
        close(firstSave[1]);
        char done = 0;
        ASSERT_EQ(read(firstSave[0], &done, 1), 1) << "the child never completed a save";
        close(firstSave[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        // SIGKILL cannot be caught, so no destructor or exit handler in the child gets to save or
        // close anything.
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child that stopped by itself, with 2 for a failed open or 3 for a failed save, is
        // reported here.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended on its own: " << status;

        auto store = SqlitePrefsStore::Open(data);
        ASSERT_NE(store, nullptr);
        EXPECT_FALSE(store->MovedAsidePath());
        const int32_t a = store->GetInt("a", -1);
        // The pipe confirmed one complete save, so at least 1 must be there; the default -1 would
        // mean that it was lost.
        EXPECT_GT(a, 0);
        EXPECT_EQ(store->GetString("b"), std::to_string(a));
        // Both sides went through the same int to float conversion, so exact equality holds even
        // for counts that a float must round.
        EXPECT_EQ(store->GetFloat("c", -1.0f), float(a));
    }
}

}  // namespace
}  // namespace kestrel
