#pragma once
// The results database: one SQLite table with a typed column per record field, named as the field,
// plus the time of arrival. Write-ahead log with synchronous=FULL, so a record whose Add() returned
// survives a crash of the process (and of the machine). Safe to share between threads.
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "server/ResultForm.h"

namespace kestrel::results {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct StoredRecord {
    std::int64_t id = 0;     // order of arrival, from 1
    std::string receivedAt;  // UTC, "2024-05-01T12:34:56.789Z"
    ResultRecord record;
};

// One TestRunId as the run list shows it.
struct RunSummary {
    std::string testRunId;
    std::int64_t records = 0;
    std::int64_t testRuns = 0;  // distinct testRun values
    std::int64_t firstLevel = 0;
    std::int64_t lastLevel = 0;
    std::string lastReceivedAt;
};

class ResultStore {
public:
    // Opens or creates the database file. Throws StoreError naming the file when it cannot be
    // opened, is not a results database, or cannot use write-ahead logging.
    explicit ResultStore(const std::string& path);
    ~ResultStore();
    ResultStore(const ResultStore&) = delete;
    ResultStore& operator=(const ResultStore&) = delete;

    // Appends the record and returns once it is committed to disk (one fsync). A record of the same
    // TestRunId, testRun and level stored before is replaced in the same commit: a level the
    // simulator played again after a kill counts once, with its later report. Throws StoreError.
    std::int64_t Add(const ResultRecord& record, std::string_view receivedAt);

    // Every TestRunId, the one that received a record last first.
    std::vector<RunSummary> Runs() const;
    // The records of one TestRunId in order of arrival; empty when there are none.
    std::vector<StoredRecord> RunRecords(std::string_view testRunId) const;
    // Up to limit records that arrived after the one with id afterId (0: from the first), in order
    // of arrival. Long readers go page by page, so they hold the lock for one page at a time.
    std::vector<StoredRecord> RecordsAfter(std::int64_t afterId, std::size_t limit) const;

private:
    struct Db;  // the connection and its statements; keeps sqlite3.h out of this header
    std::string path_;
    std::unique_ptr<Db> db_;
    mutable std::mutex mutex_;  // one connection, used by one request at a time
};

}  // namespace kestrel::results
