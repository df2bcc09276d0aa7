/*
 * Keeps posted records in one SQLite table, with a column for each entry of RESULT_FIELDS, and
 * reads them back as run summaries, one run's records or pages in id order. The SQL texts, the
 * bindings and the row reader walk that same array, so its order ties them together. The
 * constructor opens the file, checks its version, creates the schema and then prepares the
 * statements the methods reuse. These share one connection and keep state between calls, so Add
 * and the readers hold the mutex throughout. Database failures they detect are thrown as
 * StoreError.
 */
#include "server/ResultStore.h"

#include <sqlite3.h>

#include "engine/sqlite/SqliteHandles.h"

namespace kestrel::results {

namespace {

// Stored in the file as user_version. The constructor accepts this value or 0, which a new
// database reports.
constexpr int SCHEMA_VERSION = 1;
constexpr int BUSY_TIMEOUT_MS = 5000;  // lets a sqlite3 shell read the file beside the server

// A double quote inside the identifier is not doubled, so pass only names without one, as those in
// RESULT_FIELDS are.
std::string Quote(std::string_view identifier) { return std::string(1, '"').append(identifier).append(1, '"'); }

const char* ColumnType(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Text: return "TEXT NOT NULL";
    case FieldKind::WholeNumber: return "INTEGER NOT NULL";
    case FieldKind::Decimal: return "REAL NOT NULL";
    }
    return "";
}

std::string CreateTableSql()
{
    // An INTEGER PRIMARY KEY is SQLite's rowid itself, which is why Add can return
    // sqlite3_last_insert_rowid as the id.
    std::string sql = "CREATE TABLE IF NOT EXISTS results (id INTEGER PRIMARY KEY, receivedAt TEXT NOT NULL";
    for (const ResultField& field : RESULT_FIELDS)
        sql += ", " + Quote(field.name) + " " + ColumnType(field.kind);
    // The first index finds a run's records already in id order for RunRecords; the second covers
    // the three columns by which Add deletes an earlier report.
    return sql + ");\nCREATE INDEX IF NOT EXISTS results_by_run ON results (TestRunId, id);"
                 "\nCREATE INDEX IF NOT EXISTS results_by_level ON results (TestRunId, testRun, level);";
}

std::string InsertSql()
{
    // receivedAt takes slot 1, so field i goes to slot i + 2: level, at index 2, is bound to slot
    // 4. Add counts the same way.
    std::string names = "receivedAt";
    std::string slots = "?";
    for (const ResultField& field : RESULT_FIELDS) {
        names += ", " + Quote(field.name);
        slots += ", ?";
    }
    return "INSERT INTO results (" + names + ") VALUES (" + slots + ")";
}

// Columns 0 and 1 are id and receivedAt; the fields follow in table order.
std::string SelectSql(std::string_view where)
{
    std::string sql = "SELECT id, receivedAt";
    for (const ResultField& field : RESULT_FIELDS)
        sql += ", " + Quote(field.name);
    // ORDER BY comes last so that a caller can append a LIMIT, as the recordsAfter query does.
    return sql + " FROM results " + std::string(where) + " ORDER BY id";
}

std::string ColumnText(sqlite3_stmt* statement, int column)
{
    // The text is fetched before its size, because the first call may convert the value to UTF-8
    // and the second then counts that form. Using the size also keeps text after an embedded NUL.
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, std::size_t(sqlite3_column_bytes(statement, column))) : std::string();
}

StoredRecord ReadRow(sqlite3_stmt* statement)
{
    StoredRecord row;
    row.id = sqlite3_column_int64(statement, 0);
    row.receivedAt = ColumnText(statement, 1);
    for (std::size_t i = 0; i < RESULT_FIELDS.size(); ++i) {
        int column = int(i) + 2;
        // The kind picks the variant alternative, so a row read back satisfies the same accessors
        // as a record read from a form.
        switch (RESULT_FIELDS[i].kind) {
        case FieldKind::Text: row.record.values[i] = ColumnText(statement, column); break;
        case FieldKind::WholeNumber: row.record.values[i] = std::int64_t(sqlite3_column_int64(statement, column)); break;
        case FieldKind::Decimal: row.record.values[i] = sqlite3_column_double(statement, column); break;
        }
    }
    return row;
}

}  // namespace

struct ResultStore::Db {
    // Declared first and so destroyed last: the statements go before the connection they belong
    // to.
    SqliteConnection connection;
    SqliteStatement begin, commit, rollback;
    SqliteStatement removeLevel;   // the earlier report of the same level, replaced by a new one
    SqliteStatement insert;
    SqliteStatement runs;
    SqliteStatement runRecords;
    SqliteStatement recordsAfter;

    [[noreturn]] void Fail(const std::string& path, const std::string& what) const
    {
        // sqlite3_errmsg describes the latest failed call on the connection, so call this before
        // any other work on it.
        throw StoreError("database " + path + ": " + what + ": " + sqlite3_errmsg(connection.get()));
    }

    // Every record the bound query yields; the query is reset for its next use either way.
    std::vector<StoredRecord> ReadRecords(const std::string& path, sqlite3_stmt* query, const char* what) const
    {
        std::vector<StoredRecord> rows;
        int rc;
        while ((rc = sqlite3_step(query)) == SQLITE_ROW)
            rows.push_back(ReadRow(query));
        // Resetting after a failed step reports the same error again, so Fail below still finds
        // its message.
        sqlite3_reset(query);
        if (rc != SQLITE_DONE)
            Fail(path, what);
        return rows;
    }

    SqliteStatement Prepare(const std::string& path, const std::string& sql) const
    {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v3(connection.get(), sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK)
            Fail(path, "cannot prepare a query");
        return SqliteStatement(raw);
    }

    void Exec(const std::string& path, const std::string& sql, const char* what) const
    {
        if (sqlite3_exec(connection.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(path, what);
    }

    // First column of the single row a pragma answers.
    std::string Pragma(const std::string& path, const std::string& sql) const
    {
        SqliteStatement statement = Prepare(path, sql);
        if (sqlite3_step(statement.get()) != SQLITE_ROW)
            Fail(path, "cannot read " + sql);
        return ColumnText(statement.get(), 0);
    }
};

ResultStore::ResultStore(const std::string& path) : path_(path), db_(std::make_unique<Db>())
{
    sqlite3* raw = nullptr;
    // NOMUTEX switches off SQLite's own locking of the connection; mutex_ does that work in the
    // methods.
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Taken over before rc is checked: a failed open usually still yields a handle, which has to
    // be closed and from which Fail reads the message.
    db_->connection.reset(raw);
    if (rc != SQLITE_OK)
        db_->Fail(path, "cannot open");
    sqlite3_busy_timeout(raw, BUSY_TIMEOUT_MS);

    std::string version = db_->Pragma(path, "PRAGMA user_version");  // also fails on a file that is not SQLite
    // Checked before the first statement that changes the file, so a database with another version
    // is left as it was.
    if (version != "0" && version != std::to_string(SCHEMA_VERSION))
        throw StoreError("database " + path + ": schema version " + version + " is not one this server knows");
    // SQLite answers with the mode now in force rather than an error when it cannot switch; an
    // in-memory database, for example, answers "memory".
    std::string journal = db_->Pragma(path, "PRAGMA journal_mode=WAL");
    if (journal != "wal")
        throw StoreError("database " + path + ": cannot use write-ahead logging (journal mode stays '" + journal + "')");
    // With write-ahead logging, FULL syncs the log at every commit, so a record is on disk before
    // Add returns its id.
    db_->Exec(path, "PRAGMA synchronous=FULL", "cannot set synchronous=FULL");
    // Tables, indexes and version number are committed together, so the version is never set
    // without the table. On a file that already has them, IF NOT EXISTS leaves the records alone.
    std::string schema = "BEGIN IMMEDIATE;\n" + CreateTableSql() + "\nPRAGMA user_version=" + std::to_string(SCHEMA_VERSION) +
        ";\nCOMMIT;";
    db_->Exec(path, schema, "cannot create the results table");

    // Preparing checks names against the schema, so these statements can only follow the creation
    // of the table.
    db_->insert = db_->Prepare(path, InsertSql());
    db_->begin = db_->Prepare(path, "BEGIN IMMEDIATE");
    db_->commit = db_->Prepare(path, "COMMIT");
    db_->rollback = db_->Prepare(path, "ROLLBACK");
    db_->removeLevel = db_->Prepare(path, "DELETE FROM results WHERE TestRunId = ?1 AND testRun = ?2 AND level = ?3");
    // The run with the most recently stored record comes first, and the dashboard opens that one
    // by default. MAX(receivedAt) compares text, which matches time order for the fixed-width UTC
    // stamps the server passes.
    db_->runs = db_->Prepare(path,
        "SELECT TestRunId, COUNT(*), COUNT(DISTINCT testRun), MIN(level), MAX(level), MAX(receivedAt) "
        "FROM results GROUP BY TestRunId ORDER BY MAX(id) DESC");
    db_->runRecords = db_->Prepare(path, SelectSql("WHERE TestRunId = ?"));
    db_->recordsAfter = db_->Prepare(path, SelectSql("WHERE id > ?") + " LIMIT ?");
}

ResultStore::~ResultStore() = default;

std::int64_t ResultStore::Add(const ResultRecord& record, std::string_view receivedAt)
{
    std::lock_guard lock(mutex_);
    sqlite3* db = db_->connection.get();
    // Runs a statement that returns no rows and gives back an empty string on success. The message
    // is copied before the reset, and the reset readies the statement for the next call.
    auto step = [db](sqlite3_stmt* statement) {
        const int rc = sqlite3_step(statement);
        std::string message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db);
        sqlite3_reset(statement);
        return message;
    };
    // Always throws; the return type only lets callers write "return fail(...)". Autocommit is on
    // when BEGIN failed or SQLite has already rolled back by itself, and a ROLLBACK would then be
    // an error.
    auto fail = [&](const std::string& message) -> std::int64_t {
        if (!sqlite3_get_autocommit(db))
            step(db_->rollback.get());
        throw StoreError("database " + path_ + ": cannot store the record: " + message);
    };
    // A level played again after the simulator was killed is reported again: the later report
    // replaces the earlier, in one commit with it.
    if (std::string error = step(db_->begin.get()); !error.empty())
        return fail(error);
    sqlite3_stmt* remove = db_->removeLevel.get();
    const std::string& runId = record.Text(FieldIndex("TestRunId"));
    sqlite3_bind_text(remove, 1, runId.data(), int(runId.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(remove, 2, record.Whole(FieldIndex("testRun")));
    sqlite3_bind_int64(remove, 3, record.Whole(FieldIndex("level")));
    // Deleting nothing also counts as success, which is the normal case of a level reported for
    // the first time.
    if (std::string error = step(remove); !error.empty())
        return fail(error);
    sqlite3_stmt* insert = db_->insert.get();
    sqlite3_reset(insert);
    sqlite3_clear_bindings(insert);
    sqlite3_bind_text(insert, 1, receivedAt.data(), int(receivedAt.size()), SQLITE_TRANSIENT);
    for (std::size_t i = 0; i < RESULT_FIELDS.size(); ++i) {
        // Slot 1 holds receivedAt, as laid out by InsertSql.
        int slot = int(i) + 2;
        switch (RESULT_FIELDS[i].kind) {
        case FieldKind::Text: {
            const std::string& text = record.Text(i);
            sqlite3_bind_text(insert, slot, text.data(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        case FieldKind::WholeNumber: sqlite3_bind_int64(insert, slot, record.Whole(i)); break;
        case FieldKind::Decimal: sqlite3_bind_double(insert, slot, record.Decimal(i)); break;
        }
    }
    if (std::string error = step(insert); !error.empty())
        return fail(error);
    // Read while the mutex is still held, since another insert on this connection would change it.
    const std::int64_t id = sqlite3_last_insert_rowid(db);
    // Until this succeeds the earlier report is still in place; a failure rolls back both the
    // delete and the insert.
    if (std::string error = step(db_->commit.get()); !error.empty())
        return fail(error);
    return id;
}

std::vector<RunSummary> ResultStore::Runs() const
{
    std::lock_guard lock(mutex_);
    sqlite3_stmt* query = db_->runs.get();
    // Clears a query left in mid-run, for instance when building the list threw an exception;
    // SQLite refuses to bind values to a statement in that state, which matters to the two readers
    // below.
    sqlite3_reset(query);
    std::vector<RunSummary> runs;
    int rc;
    while ((rc = sqlite3_step(query)) == SQLITE_ROW) {
        // Column order follows the SELECT prepared in the constructor: run id, records, distinct
        // test runs, lowest and highest level, latest receipt.
        runs.push_back({ColumnText(query, 0), sqlite3_column_int64(query, 1), sqlite3_column_int64(query, 2),
            sqlite3_column_int64(query, 3), sqlite3_column_int64(query, 4), ColumnText(query, 5)});
    }
    sqlite3_reset(query);
    if (rc != SQLITE_DONE)
        db_->Fail(path_, "cannot list the runs");
    return runs;
}

std::vector<StoredRecord> ResultStore::RunRecords(std::string_view testRunId) const
{
    std::lock_guard lock(mutex_);
    sqlite3_stmt* query = db_->runRecords.get();
    sqlite3_reset(query);
    sqlite3_bind_text(query, 1, testRunId.data(), int(testRunId.size()), SQLITE_TRANSIENT);
    // An unknown run gives an empty list, not an error; the server turns that into a 404.
    return db_->ReadRecords(path_, query, "cannot read the run's records");
}

std::vector<StoredRecord> ResultStore::RecordsAfter(std::int64_t afterId, std::size_t limit) const
{
    std::lock_guard lock(mutex_);
    sqlite3_stmt* query = db_->recordsAfter.get();
    sqlite3_reset(query);
    // The bound is exclusive: passing the last id of one page starts the next right behind it, and
    // 0 starts at the beginning. Ids may have gaps from replaced reports, so a page is short only
    // when the records run out.
    sqlite3_bind_int64(query, 1, afterId);
    sqlite3_bind_int64(query, 2, std::int64_t(limit));
    return db_->ReadRecords(path_, query, "cannot read the records");
}

}  // namespace kestrel::results
