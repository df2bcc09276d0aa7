#pragma once
// Owning handles of a SQLite connection and a prepared statement, for the preferences store and the
// results server alike: whatever path leaves a function, the statement is finalized and the
// connection closed (close_v2: a connection with statements still open closes when the last goes).
#include <sqlite3.h>

#include <memory>

namespace kestrel {

struct SqliteRelease {
    void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

using SqliteConnection = std::unique_ptr<sqlite3, SqliteRelease>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteRelease>;

}  // namespace kestrel
