/*
 * Checks what the store keeps on disk and how it sums it up: a record outlives a killed process,
 * runs are listed by their latest report, a repeated level replaces its earlier record, and a
 * foreign file is refused. Arrival times are passed in as fixed texts, so the expected order and
 * spans do not depend on the clock.
 */
#include "server/ResultStore.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "tests/server/SampleForm.h"

namespace kestrel::results {
namespace {

namespace fs = std::filesystem;
using testing::SampleRecord;

// Provides a path in a fresh folder but opens no store, since one test opens it first in a child
// process and another puts a text file there beforehand.
class ResultStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "kestrel-store-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        path = (folder / "results.sqlite").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
    std::string path;
};

TEST_F(ResultStoreTest, AddedRecordSurvivesAKilledProcess)
{
    // The parent has no store open at this point, so no SQLite connection is carried across the
    // fork, which SQLite does not allow.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ResultStore store(path);
        store.Add(SampleRecord("T777", 3, 9), "2024-05-01T10:00:00.000Z");
        raise(SIGKILL);  // no close, no checkpoint: the row lives only in the write-ahead log
    }
    int status = 0;
    // Waiting also makes sure that the child and its file locks are gone before the file is opened
    // again.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Any other ending means the child did not get as far as the kill, and the test would prove
    // nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    ResultStore reopened(path);
    std::vector<StoredRecord> rows = reopened.RunRecords("T777");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].receivedAt, "2024-05-01T10:00:00.000Z");
    EXPECT_EQ(rows[0].record.values, SampleRecord("T777", 3, 9).values);
}

TEST_F(ResultStoreTest, RunsAreListedLatestFirstWithTheirSpan)
{
    ResultStore store(path);
    store.Add(SampleRecord("A", 1, 1), "2024-05-01T10:00:00.000Z");
    // B arrives between reports of A, so A has both the first and the last one. It is listed first
    // because its latest report counts, not its earliest.
    store.Add(SampleRecord("B", 1, 5), "2024-05-01T10:00:01.000Z");
    store.Add(SampleRecord("A", 1, 2), "2024-05-01T10:00:02.000Z");
    store.Add(SampleRecord("A", 2, 1), "2024-05-01T10:00:03.000Z");

    std::vector<RunSummary> runs = store.Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].testRunId, "A");
    EXPECT_EQ(runs[0].records, 3);
    EXPECT_EQ(runs[0].testRuns, 2);
    EXPECT_EQ(runs[0].firstLevel, 1);
    EXPECT_EQ(runs[0].lastLevel, 2);
    EXPECT_EQ(runs[0].lastReceivedAt, "2024-05-01T10:00:03.000Z");
    EXPECT_EQ(runs[1].testRunId, "B");
    EXPECT_EQ(store.RunRecords("A").back().record.Whole(FieldIndex("testRun")), 2);
}

// A level reported, then played and reported again after the simulator was killed, is one record:
// the later report, in arrival order after the others.
TEST_F(ResultStoreTest, ALevelReportedAgainReplacesItsEarlierRecord)
{
    ResultStore store(path);
    store.Add(SampleRecord("A", 1, 1), "2024-05-01T10:00:00.000Z");
    store.Add(SampleRecord("A", 1, 2), "2024-05-01T10:00:01.000Z");
    store.Add(SampleRecord("B", 1, 2), "2024-05-01T10:00:02.000Z");
    store.Add(SampleRecord("A", 2, 2), "2024-05-01T10:00:03.000Z");
    // Repeats run A, test run 1, level 2. B has the same test run and level, and A has level 2 in
    // test run 2; both must survive.
    store.Add(SampleRecord("A", 1, 2), "2024-05-01T10:00:04.000Z");

    std::vector<std::string> levels;
    // Each row is written as test run/level@seconds, the seconds being characters 17 and 18 of the
    // time, so 1/2@04 is the second report of that level.
    for (const StoredRecord& row : store.RunRecords("A"))
        levels.push_back(std::to_string(row.record.Whole(FieldIndex("testRun"))) + "/" +
                         std::to_string(row.record.Whole(FieldIndex("level"))) + "@" + row.receivedAt.substr(17, 2));
    EXPECT_EQ(levels, (std::vector<std::string>{"1/1@00", "2/2@03", "1/2@04"}));
    EXPECT_EQ(store.RunRecords("B").size(), 1u);
    // Five reports less the one replaced leave four, three of A and one of B.
    EXPECT_EQ(store.RecordsAfter(0, 100).size(), 4u);
    EXPECT_EQ(store.Runs()[0].records, 3);
}

TEST_F(ResultStoreTest, FileThatIsNotADatabaseIsRefusedByName)
{
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the store opens it.
    std::ofstream(path) << "these are not the records you are looking for, not even close to a header";
    try {
        // SQLite does not read a file's header on opening it, so the constructor must go on to use
        // the database for the error to appear here.
        ResultStore store(path);
        FAIL() << "opened a text file as a database";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace kestrel::results
