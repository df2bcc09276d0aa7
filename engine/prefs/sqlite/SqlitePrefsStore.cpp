/*
 * Keeps preferences in one SQLite file with the readable values mirrored in memory. Open()
 * examines an existing file read-only, moves an unusable one aside, opens or creates the database,
 * loads its rows into a MemoryPrefsStore and prepares the statements. Reads then come from memory
 * alone. Sets and deletes change memory and note what was touched, and Commit() writes that in one
 * SQL transaction, so a failed save is rolled back and its notes wait for the next one. Destroying
 * the store commits what is still pending.
 */
#include "engine/prefs/sqlite/SqlitePrefsStore.h"

#include <fcntl.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/sqlite/SqliteHandles.h"
#include "engine/text/UtcText.h"

namespace kestrel {
namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "prefs.sqlite";
constexpr int32_t kApplicationId = 0x4B455354;  // "KEST"
// A lock held by another connection is waited out this long before a statement reports busy.
constexpr int kBusyTimeoutMs = 1000;
// Starts at 1 so a zeroed or hand-made row is never mistaken for an int.
enum StoredType : int { kStoredInt = 1, kStoredFloat = 2, kStoredText = 3 };
// Files SQLite keeps beside the database; a moved-aside store takes all of them along.
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

// Appends to the full name and keeps the extension: prefs.sqlite becomes prefs.sqlite-wal.
fs::path WithSuffix(const fs::path& path, const char* suffix) { return fs::path(path.string() + suffix); }

SqliteStatement Prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    // On failure SQLite leaves raw null, so callers test the returned handle.
    sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    return SqliteStatement(raw);
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// First column of the first row; false (with the connection's error set) when the query fails.
bool QueryFirst(sqlite3* db, const char* sql, std::string* text, int64_t* number = nullptr)
{
    SqliteStatement stmt = Prepare(db, sql);
    if (!stmt)
        return false;
    int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW) {
        if (text) {
            // The text is fetched before its byte count, because fetching may convert the value
            // and change its size. Using the count keeps embedded NULs.
            auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
            *text = p ? std::string(p, size_t(sqlite3_column_bytes(stmt.get(), 0))) : std::string();
        }
        if (number)
            *number = sqlite3_column_int64(stmt.get(), 0);
        return true;
    }
    // No row is a success too, and leaves text and number untouched, so callers must initialise
    // them.
    return rc == SQLITE_DONE;
}

std::string UtcStamp()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return UtcText(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count(), "%Y%m%dT%H%M%SZ");
}

// 0 or an errno. Never replaces an existing target: a moved-aside file is evidence.
int RenameNoReplace(const fs::path& from, const fs::path& to)
{
#if defined(__linux__)
    // The kernel checks the target and renames in one step, so no file can slip in between the
    // two.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // These two errors mean that the flag is not supported here, and the separate check and rename
    // below take over. Any other error is final.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    std::error_code ec;
    // A check that itself fails counts as an existing target, so nothing is replaced in doubt.
    if (fs::exists(to, ec) || ec)
        return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool AnyExists(const fs::path& path)
{
    std::error_code ec;
    // The sidecar names must be free as well: a leftover -wal beside a free main name would end up
    // paired with the database moved there. A failed check counts as taken.
    if (fs::exists(path, ec) || ec)
        return true;
    for (const char* s : kSidecars)
        if (fs::exists(WithSuffix(path, s), ec) || ec)
            return true;
    return false;
}

// Moves the store and its sidecars to <name>.corrupt-<UTC stamp>[-N]. Null when anything could not be
// moved: a fresh store must not start beside a stray log, which SQLite would replay into it.
std::optional<fs::path> MoveAside(const fs::path& path, const std::string& reason)
{
    const std::string base = path.filename().string() + ".corrupt-" + UtcStamp();
    std::error_code ec;
    const bool hasMain = fs::exists(path, ec);
    std::optional<fs::path> target;
    // Tries base, then base-1 up to base-999. A name that is taken, or gets taken just before the
    // rename, leads to the next one.
    for (int n = 0; n < 1000 && !target; ++n) {
        fs::path candidate = path.parent_path() / (n == 0 ? base : base + "-" + std::to_string(n));
        if (AnyExists(candidate))
            continue;
        // Without a main file there is nothing to rename, but the name still serves for the stray
        // sidecars below.
        int err = hasMain ? RenameNoReplace(path, candidate) : 0;
        if (err == EEXIST)
            continue;
        if (err != 0) {
            Log::Error("Preferences: " + path.string() + " " + reason + ", and moving it to " + candidate.string() +
                       " failed: " + std::strerror(err) + "; preferences will not be kept this run");
            return std::nullopt;
        }
        target = candidate;
    }
    if (!target) {
        Log::Error("Preferences: " + path.string() + " " + reason + ", and no free name to move it to");
        return std::nullopt;
    }
    // Each sidecar gets the new main name plus its own suffix, the pairing SQLite looks for, so
    // the moved store can still be opened together with its log.
    for (const char* s : kSidecars) {
        fs::path from = WithSuffix(path, s);
        if (!fs::exists(from, ec))
            continue;
        if (int err = RenameNoReplace(from, WithSuffix(*target, s)); err != 0) {
            Log::Error("Preferences: moved " + path.string() + " to " + target->string() + " but could not move " +
                       from.string() + ": " + std::strerror(err) + "; preferences will not be kept this run");
            return std::nullopt;
        }
    }
    Log::Error("Preferences: " + path.string() + " " + reason + "; moved it aside to " + target->string() +
               " (with any -wal/-shm files) and started a fresh store");
    return target;
}

// Usable includes a missing or empty file, which Open() sets up. Bad leads to a move aside. InUse
// leaves the file in place, since a lock says nothing about its contents.
struct Verdict {
    enum Kind { Usable, Bad, InUse } kind = Usable;
    std::string reason;
};

Verdict Fail(sqlite3* db, const std::string& what)
{
    int code = sqlite3_errcode(db);
    std::string why = what + ": " + sqlite3_errmsg(db);
    // Being busy is a passing state, and moving the file then would take it from whoever holds it.
    // The comparison needs primary result codes, which Examine()'s connection uses by default; an
    // extended code such as SQLITE_BUSY_SNAPSHOT would not match.
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return {Verdict::InUse, why};
    return {Verdict::Bad, why};
}

// Looks at an existing file without changing it: read-only, and no checkpoint on close so a
// foreign file's log stays as it was.
Verdict Examine(const fs::path& path)
{
    std::error_code ec;
    const bool hasMain = fs::exists(path, ec);
    const fs::path wal = WithSuffix(path, "-wal");
    // file_size returns the largest possible value on an error, so ec has to be tested after it.
    const bool walHasData = fs::exists(wal, ec) && fs::file_size(wal, ec) > 0 && !ec;
    // A size that cannot be read is likewise not 0, so such a path goes on to the checks below.
    if (!hasMain || fs::file_size(path, ec) == 0) {
        if (walHasData)  // SQLite would delete this log when opening an empty database
            return {Verdict::Bad, "is missing or empty but has a write-ahead log beside it"};
        return {};
    }
    if (!fs::is_regular_file(path, ec))
        return {Verdict::Bad, "cannot be opened: not a regular file"};

    static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    char header[16] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {Verdict::Bad, "cannot be opened for reading"};
    in.read(header, sizeof header);
    // Compared by hand before SQLite is asked to open the file. One shorter than 16 bytes already
    // fails on the count.
    if (in.gcount() != sizeof header || std::memcmp(header, kMagic, sizeof header) != 0)
        return {Verdict::Bad, "is not a SQLite database"};

    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // Wrapped before rc is tested: a failed open can still return a handle, which carries the
    // error text and has to be closed.
    SqliteConnection db(raw);
    if (rc != SQLITE_OK)
        return db ? Fail(db.get(), "cannot be opened") : Verdict{Verdict::Bad, "cannot be opened: out of memory"};
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

    std::string check;
    // Stops at the first problem and answers with a single "ok" when there is none. It skips the
    // slower comparison of indexes with their tables that integrity_check makes.
    if (!QueryFirst(db.get(), "PRAGMA quick_check(1)", &check))
        return Fail(db.get(), "cannot be read");
    if (check != "ok") {
        std::replace(check.begin(), check.end(), '\n', ' ');  // keep the log one line per message
        return {Verdict::Bad, "failed the integrity check: " + check};
    }

    int64_t appId = 0, objects = 0;
    if (!QueryFirst(db.get(), "PRAGMA application_id", nullptr, &appId) ||
        !QueryFirst(db.get(), "SELECT count(*) FROM sqlite_master", nullptr, &objects))
        return Fail(db.get(), "cannot be read");
    if (appId == 0 && objects == 0)
        return {};  // an empty database: nothing to lose, ours to set up
    // A database with id 0 that already has tables also ends here: it belongs to something else
    // and is not written into.
    if (appId != kApplicationId)
        return {Verdict::Bad, "is not a Kestrel preferences store (application id " + std::to_string(appId) + ")"};

    // Types are compared in upper case because SQLite keeps them as they were spelled. The quotes
    // are needed since NOTNULL is also an SQL operator.
    SqliteStatement cols = Prepare(db.get(), "SELECT name, upper(type), \"notnull\", pk FROM pragma_table_info('prefs') ORDER BY cid");
    if (!cols)
        return Fail(db.get(), "cannot be read");
    struct Column { const char* name; const char* type; int notNull; int pk; };
    // Mirrors the CREATE TABLE in Open(). The two must change together, or existing stores are
    // judged bad and moved aside. The key's notNull is 0 because SQLite does not imply NOT NULL
    // for a text primary key.
    static constexpr Column kExpected[] = {{"key", "TEXT", 0, 1}, {"type", "INTEGER", 1, 0}, {"value", "", 0, 0}};
    size_t n = 0;
    while ((rc = sqlite3_step(cols.get())) == SQLITE_ROW) {
        auto text = [&](int i) {
            auto* p = reinterpret_cast<const char*>(sqlite3_column_text(cols.get(), i));
            return std::string(p ? p : "");
        };
        if (n >= std::size(kExpected) || text(0) != kExpected[n].name || text(1) != kExpected[n].type ||
            sqlite3_column_int(cols.get(), 2) != kExpected[n].notNull || sqlite3_column_int(cols.get(), 3) != kExpected[n].pk)
            return {Verdict::Bad, "has an unexpected layout (table prefs differs)"};
        ++n;
    }
    // An error ends the loop as well and must not pass for a table with too few columns.
    if (rc != SQLITE_DONE)
        return Fail(db.get(), "cannot be read");
    // An absent table yields no rows, so n is 0; a table with just the first two columns stops at
    // 2.
    if (n != std::size(kExpected))
        return {Verdict::Bad, "has an unexpected layout (table prefs missing)"};
    return {};
}

// One row into a value; null (after a warning) for a row no version of ours writes.
std::optional<PrefValue> ReadRow(sqlite3_stmt* row, const std::string& key)
{
    const int type = sqlite3_column_int(row, 1);
    const int storage = sqlite3_column_type(row, 2);
    // The value column has no declared type and accepts anything, so the type number and the
    // storage class must agree. An int row holding 3000000000 does not fit int32_t and falls
    // through to the warning instead of being cut.
    if (type == kStoredInt && storage == SQLITE_INTEGER) {
        int64_t v = sqlite3_column_int64(row, 2);
        if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
            return PrefValue(int32_t(v));
    } else if (type == kStoredFloat && storage == SQLITE_FLOAT) {
        double v = sqlite3_column_double(row, 2);
        // Infinity passes because a float can hold it. A finite 1e300 is refused, since converting
        // it to float would be undefined.
        if (!std::isfinite(v) || std::fabs(v) <= std::numeric_limits<float>::max())
            return PrefValue(float(v));  // exact for every value we wrote: float -> double -> float
    } else if (type == kStoredFloat && storage == SQLITE_NULL) {
        return PrefValue(std::numeric_limits<float>::quiet_NaN());  // SQLite binds NaN as NULL
    } else if (type == kStoredText && storage == SQLITE_TEXT) {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
        return PrefValue(p ? std::string(p, size_t(sqlite3_column_bytes(row, 2))) : std::string());
    }
    Log::Warning("Preferences: ignoring key '" + key + "' with unreadable stored value (type " + std::to_string(type) + ")");
    return std::nullopt;
}

}  // namespace

struct SqlitePrefsStore::Db {
    // Declared first so that it is destroyed last: the statements belong to the connection and
    // must be gone before it closes.
    SqliteConnection connection;
    SqliteStatement begin, commit, rollback, upsert, remove, removeAll;
    std::string lastError;

    sqlite3* get() const { return connection.get(); }

    // Steps a statement to completion and leaves it ready for reuse; keeps the error text because
    // reset and rollback would replace it.
    bool Run(sqlite3_stmt* stmt)
    {
        int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            lastError = std::string(sqlite3_errmsg(get())) + " (" + sqlite3_errstr(rc) + ")";
        sqlite3_reset(stmt);
        // Commit() binds keys and texts without copying them, so no statement may keep those
        // pointers once it has run.
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
};

// Null means that preferences cannot be kept this run; the reason has been logged before each such
// return.
std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::Open(const fs::path& dataDir)
{
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        Log::Error("Preferences: cannot create folder " + dataDir.string() + ": " + ec.message() +
                   "; preferences will not be kept this run");
        return nullptr;
    }
    const fs::path path = dataDir / kFileName;

    std::optional<fs::path> movedAside;
    Verdict verdict = Examine(path);
    if (verdict.kind == Verdict::InUse) {
        Log::Error("Preferences: " + path.string() + " " + verdict.reason + "; preferences will not be kept this run");
        return nullptr;
    }
    if (verdict.kind == Verdict::Bad) {
        movedAside = MoveAside(path, verdict.reason);
        if (!movedAside)
            return nullptr;
    }

    auto db = std::make_unique<Db>();
    auto fail = [&](const std::string& what) -> std::unique_ptr<SqlitePrefsStore> {
        // Read at once, because the text belongs to the connection, which goes away when Open()
        // returns.
        std::string why = db->get() ? sqlite3_errmsg(db->get()) : "out of memory";
        Log::Error("Preferences: cannot " + what + " " + path.string() + ": " + why +
                   "; preferences will not be kept this run");
        return nullptr;
    };
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Taken over before rc is tested, so that fail() can read the error and the handle is closed
    // on that path too.
    db->connection.reset(raw);
    if (rc != SQLITE_OK)
        return fail("open");
    sqlite3_extended_result_codes(db->get(), 1);
    sqlite3_busy_timeout(db->get(), kBusyTimeoutMs);

    // WAL makes each commit one appended, checksummed batch, so a kill mid-save leaves the previous
    // save intact; FULL syncs the log at every commit so a returned Save() survives power loss.
    std::string mode;
    if (!QueryFirst(db->get(), "PRAGMA journal_mode=WAL", &mode))
        return fail("set up");
    if (mode != "wal")  // e.g. no shared memory on this file system; the rollback journal is atomic too
        Log::Warning("Preferences: write-ahead log unavailable for " + path.string() + ", using journal mode " + mode);
    if (!Exec(db->get(), "PRAGMA synchronous=FULL"))
        return fail("set up");

    int64_t appId = 0;
    if (!QueryFirst(db->get(), "PRAGMA application_id", nullptr, &appId))
        return fail("read");
    if (appId != kApplicationId) {  // Examine() let only an empty database through
        // The table and the id arrive in one transaction. A kill between them would otherwise
        // leave a table with id 0, which the next start would move aside as foreign. IMMEDIATE
        // takes the write lock at the start.
        const std::string init = "BEGIN IMMEDIATE;"
                                 "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value);"
                                 "PRAGMA application_id=" + std::to_string(kApplicationId) + ";"
                                 "COMMIT;";
        if (!Exec(db->get(), init.c_str())) {
            // fail() comes first because ROLLBACK would replace the error text it reports.
            auto result = fail("create");
            Exec(db->get(), "ROLLBACK");
            return result;
        }
    }

    MemoryPrefsStore values;
    {
        // Lives only in this scope, so no read is left open on the connection.
        SqliteStatement rows = Prepare(db->get(), "SELECT key, type, value FROM prefs");
        if (!rows)
            return fail("read");
        while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
            if (sqlite3_column_type(rows.get(), 0) == SQLITE_NULL)
                continue;  // a NULL key is legal in SQLite but not something we write
            auto* k = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0));
            std::string key = k ? std::string(k, size_t(sqlite3_column_bytes(rows.get(), 0))) : std::string();
            // A skipped row is not deleted: it stays in the file until its key is set again or a
            // DeleteAll() is saved. Loading goes straight into the memory store, so nothing counts
            // as pending afterwards.
            if (auto value = ReadRow(rows.get(), key))
                values.Set(key, std::move(*value));
        }
        // An error partway fails the whole open; otherwise the keys not reached would read as if
        // they had never been set.
        if (rc != SQLITE_DONE)
            return fail("read");
    }

    db->begin = Prepare(db->get(), "BEGIN IMMEDIATE");
    db->commit = Prepare(db->get(), "COMMIT");
    db->rollback = Prepare(db->get(), "ROLLBACK");
    // Type and value are replaced together, so a key that turns from an int into a text keeps one
    // row with matching columns.
    db->upsert = Prepare(db->get(), "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                                    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value");
    db->remove = Prepare(db->get(), "DELETE FROM prefs WHERE key = ?1");
    db->removeAll = Prepare(db->get(), "DELETE FROM prefs");
    if (!db->begin || !db->commit || !db->rollback || !db->upsert || !db->remove || !db->removeAll)
        return fail("prepare statements for");

    std::unique_ptr<SqlitePrefsStore> store(new SqlitePrefsStore(path, std::move(db), std::move(values)));
    store->movedAside_ = std::move(movedAside);
    return store;
}

SqlitePrefsStore::SqlitePrefsStore(fs::path path, std::unique_ptr<Db> db, MemoryPrefsStore values)
    : path_(std::move(path)), db_(std::move(db)), values_(std::move(values))
{
}

// A last try for changes that were never saved. It bypasses Save(), so CommitCount() does not
// move, and a failure can only be logged.
SqlitePrefsStore::~SqlitePrefsStore() { Commit(); }

int32_t SqlitePrefsStore::GetInt(std::string_view key, int32_t defaultValue) const
{
    return values_.GetInt(key, defaultValue);
}

float SqlitePrefsStore::GetFloat(std::string_view key, float defaultValue) const
{
    return values_.GetFloat(key, defaultValue);
}

std::string SqlitePrefsStore::GetString(std::string_view key, const std::string& defaultValue) const
{
    return values_.GetString(key, defaultValue);
}

void SqlitePrefsStore::SetInt(std::string_view key, int32_t value)
{
    // Counted here because values_ advances a counter of its own, which users of this store do not
    // see.
    Changed();
    // Set() is false when type and bits are unchanged, so writing the same value again leaves
    // nothing to save.
    if (values_.Set(key, value))
        MarkDirty(key);
}

void SqlitePrefsStore::SetFloat(std::string_view key, float value)
{
    Changed();
    if (values_.Set(key, value))
        MarkDirty(key);
}

void SqlitePrefsStore::SetString(std::string_view key, const std::string& value)
{
    Changed();
    if (values_.Set(key, value))
        MarkDirty(key);
}

bool SqlitePrefsStore::HasKey(std::string_view key) const { return values_.HasKey(key); }

void SqlitePrefsStore::DeleteKey(std::string_view key)
{
    Changed();
    // A key that is not in memory needs no DELETE.
    if (!values_.HasKey(key))
        return;
    values_.DeleteKey(key);
    // A key set and deleted between two saves is marked too; its DELETE then matches no row and
    // still succeeds.
    MarkDirty(key);
}

void SqlitePrefsStore::DeleteAll()
{
    Changed();
    values_.DeleteAll();
    dirty_.clear();  // the wipe covers them; only keys set after it need writing
    // Stays set until a commit succeeds, so the wipe is repeated after a failed save.
    clearAll_ = true;
}

bool SqlitePrefsStore::Commit()
{
    // With nothing pending the file is not touched, and that counts as success.
    if (!clearAll_ && dirty_.empty())
        return true;
    Db& db = *db_;
    auto failed = [&](const char* step) {
        // Copied first, because the rollback goes through Run(), which may overwrite lastError.
        std::string why = db.lastError;
        // Autocommit is off only while a transaction is open. It is on when BEGIN itself failed or
        // when SQLite has already rolled back, as it may on a full disk, and a ROLLBACK would then
        // be an error of its own.
        if (!sqlite3_get_autocommit(db.get()))
            db.Run(db.rollback.get());
        Log::Error("Preferences: saving " + path_.string() + " failed at " + step + ": " + why +
                   "; the changes stay in memory for the next save");
        return false;
    };

    if (!db.Run(db.begin.get()))
        return failed("begin");
    // The wipe runs before the writes: DeleteAll() followed by SetInt("a", 1) must leave exactly
    // the row a.
    if (clearAll_ && !db.Run(db.removeAll.get()))
        return failed("delete all");
    for (const std::string& key : dirty_) {
        // Only names are noted, and the value is looked up now, so the last one set is what gets
        // written. A key no longer in memory turns into a DELETE.
        const PrefValue* value = values_.Find(key);
        sqlite3_stmt* stmt = value ? db.upsert.get() : db.remove.get();
        // SQLITE_STATIC makes SQLite read the string in place. That holds because nothing changes
        // dirty_ or values_ before Run() has cleared the binding.
        sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (value) {
            if (const int32_t* i = std::get_if<int32_t>(value)) {
                sqlite3_bind_int(stmt, 2, kStoredInt);
                sqlite3_bind_int(stmt, 3, *i);
            } else if (const float* f = std::get_if<float>(value)) {
                sqlite3_bind_int(stmt, 2, kStoredFloat);
                sqlite3_bind_double(stmt, 3, double(*f));  // NaN becomes NULL; ReadRow maps it back
            } else {
                const std::string& s = std::get<std::string>(*value);
                sqlite3_bind_int(stmt, 2, kStoredText);
                sqlite3_bind_text64(stmt, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
            }
        }
        if (!db.Run(stmt))
            return failed(value ? "write" : "delete");
    }
    // A COMMIT that fails may leave the transaction open; failed() then rolls it back.
    if (!db.Run(db.commit.get()))
        return failed("commit");
    // Forgotten only after the commit: every failure above returns earlier with the notes intact,
    // so the next save writes the same changes again.
    clearAll_ = false;
    dirty_.clear();
    return true;
}

std::vector<std::pair<std::string, PrefValue>> SqlitePrefsStore::Entries() const { return values_.Entries(); }

std::optional<PrefValue> SqlitePrefsStore::Get(std::string_view key) const { return values_.Get(key); }

}  // namespace kestrel
