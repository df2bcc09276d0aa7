/*
 * Drives the results server from end to end: forms are posted over loopback, and what came of them
 * is read back from the store, the CSV export or the HTML page. The fixture runs the accept loop
 * on a thread of its own while the test thread acts as the client and also queries the same store
 * directly. Refusals are checked twice, by the answer and by the store staying empty. The CsvField
 * tests at the end need no server and call the quoting function directly.
 */
#include "server/ResultServer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <thread>

#include "server/CsvExport.h"
#include "server/GuardedHttpServer.h"
#include "tests/server/SampleForm.h"
#include "tests/support/LoopbackSocket.h"

namespace kestrel::results {
namespace {

namespace fs = std::filesystem;
using testing::Edited;
using testing::SampleForm;

// The server's routes on a guarded HTTP server of its own on an ephemeral 127.0.0.1 port, over a
// store in a fresh folder, and a client kept alive across requests like the simulator's. The CSV
// export goes two records at a time, so that every export test crosses pages.
class ResultServerTest : public ::testing::Test {
protected:
    // The order matters: the routes refer to the store, they are mounted before the server accepts
    // anything, and the port is bound on this thread so that its number is known before the client
    // is made.
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters in place, hence a writable string.
        std::string pattern = ::testing::TempDir() + "kestrel-results-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        store = std::make_unique<ResultStore>((folder / "results.sqlite").string());
        routes = std::make_unique<ResultServer>(*store, [](const std::string&) {}, /*csvPageRecords=*/2);
        routes->Mount(http);
        port = http.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        listener = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running())  // stop() is a no-op until the accept loop runs
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
        client->set_keep_alive(true);
        client->set_tcp_nodelay(true);  // as libcurl does; otherwise every post waits on a delayed ack
    }
    // Also runs when an ASSERT ended SetUp early, in which case the listener may never have been
    // started and must not be joined.
    void TearDown() override
    {
        // Closes the kept-alive connection first, so that no worker sits waiting for its next
        // request while the server stops.
        client.reset();
        if (listener.joinable()) {
            http.stop();
            listener.join();
        }
        // Goes after the join, because request handlers use the store, and before the folder with
        // its database file is removed.
        store.reset();
        fs::remove_all(folder);
    }

    httplib::Result Post(const FormFields& form)
    {
        // Params is a multimap, so a name that occurs twice in the form is also sent twice; the
        // test of repeated fields relies on that.
        httplib::Params params(form.begin(), form.end());
        return client->Post(ResultServer::SAVE_WIN_PATH, params);
    }
    httplib::Result Get(const std::string& path) { return client->Get(path); }

    // A raw connection to the server that has sent the start of a request and nothing more.
    int OpenStalledRequest()
    {
        // The caller owns the returned descriptor and has to close it.
        int socket = kestrel::testing::ConnectLoopback(port);
        const char start[] = "GET /runs.csv HTTP/1.1\r\nHost: 127.0";
        // The size of the array counts its terminating NUL, which must not be sent.
        EXPECT_EQ(send(socket, start, sizeof start - 1, MSG_NOSIGNAL), ssize_t(sizeof start - 1));
        return socket;
    }

    // Slow clients are cut off after this long; long enough for any real request on loopback.
    static constexpr std::chrono::milliseconds REQUEST_DEADLINE{1500};

    fs::path folder;
    std::unique_ptr<ResultStore> store;
    std::unique_ptr<ResultServer> routes;
    // Members are destroyed in reverse order, so the server goes before the routes mounted on it.
    GuardedHttpServer http{REQUEST_DEADLINE};
    int port = 0;
    std::thread listener;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(ResultServerTest, GoodReportIsStoredBeforeItIsAnswered)
{
    FormFields form = SampleForm("T100200", 2, 7);
    form.emplace_back("deviceLanguage", "de");  // unknown fields are ignored
    auto answer = Post(form);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "OK");

    // Read without any wait: once the 200 has arrived, the row must already be there.
    std::vector<StoredRecord> rows = store->RunRecords("T100200");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].record.Whole(FieldIndex("level")), 7);
    EXPECT_EQ(rows[0].record.Decimal(FieldIndex("FriendHealth")), 1234.5);  // sent as "1234,5"
    EXPECT_EQ(rows[0].record.Decimal(FieldIndex("EnemyHealth")), 15e6);     // sent as "1,5E+07"
    EXPECT_EQ(rows[0].record.Decimal(FieldIndex("BuyAttackerChance")), 0.9);
}

struct BadReport {
    const char* field;
    const char* value;  // none: the field is left out
    const char* answer;
    // Streaming a null const char* is undefined, so a left-out field needs a text of its own.
    friend std::ostream& operator<<(std::ostream& out, const BadReport& r)
    {
        return out << r.field << "=" << (r.value ? r.value : "(left out)");
    }
};
// Takes the running server from the fixture and adds the parameter through WithParamInterface, as
// the fixture itself has none.
class BadReportTest : public ResultServerTest, public ::testing::WithParamInterface<BadReport> {};

TEST_P(BadReportTest, IsRefusedNamingTheFieldAndStoresNothing)
{
    auto answer = Post(Edited(SampleForm(), GetParam().field, GetParam().value));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    EXPECT_EQ(answer->body, GetParam().answer);
    EXPECT_TRUE(store->Runs().empty());
}

// Each answer names the field and, for a bad number, quotes the text as it was sent. "2,0" would
// do for a decimal field but not for a whole one, "-3" is a whole number but not a level, and
// 1e400 exceeds the largest double, about 1.8e308.
INSTANTIATE_TEST_SUITE_P(Fields, BadReportTest, ::testing::Values(
    BadReport{"level", nullptr, "missing field: level"},
    BadReport{"DefaultAttackerCoin", nullptr, "missing field: DefaultAttackerCoin"},
    BadReport{"TestRunId", "", "field TestRunId: empty"},
    BadReport{"TestRunId", "T\xFF\xFE", "field TestRunId: not valid UTF-8"},
    BadReport{"level", "0", "field level: not a level (must be 1 or more): '0'"},
    BadReport{"level", "-3", "field level: not a level (must be 1 or more): '-3'"},
    BadReport{"level", "x", "field level: not a whole number: 'x'"},
    BadReport{"trialNumber", "2,0", "field trialNumber: not a whole number: '2,0'"},
    BadReport{"PlayerUnit", "", "field PlayerUnit: not a whole number: ''"},
    BadReport{"FriendHealth", "12,3,4", "field FriendHealth: not a decimal number: '12,3,4'"},
    BadReport{"MoveChance", "NaN", "field MoveChance: not a decimal number: 'NaN'"},
    BadReport{"levelBonusMultiply", "1e400", "field levelBonusMultiply: not a decimal number: '1e400'"}));

TEST_F(ResultServerTest, RefusesRepeatedFieldsAndOtherBodies)
{
    FormFields twice = SampleForm();
    // The sample form already has a level, so this is the second one; neither may win silently.
    twice.emplace_back("level", "4");
    auto repeated = Post(twice);
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated->status, 400);
    EXPECT_EQ(repeated->body, "field level: given more than once");

    auto json = client->Post(ResultServer::SAVE_WIN_PATH, "{\"level\": 3}", "application/json");
    ASSERT_TRUE(json);
    EXPECT_EQ(json->status, 415);
    // Covers both posts above: neither the repeated field nor the JSON body left a record.
    EXPECT_TRUE(store->Runs().empty());
}

TEST_F(ResultServerTest, CsvHasTheFieldNamesAndEveryRecordQuotedWhereNeeded)
{
    ASSERT_EQ(Post(SampleForm("T1", 1, 1))->status, 200);
    // Holds the three things that force quoting: a quote, a comma and a line break.
    ASSERT_EQ(Post(SampleForm("run \"two\", late\nedition", 1, 2))->status, 200);

    auto answer = Get("/runs.csv");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "text/csv; charset=utf-8");
    const std::string& csv = answer->body;
    std::string header = csv.substr(0, csv.find("\r\n"));
    EXPECT_EQ(header.substr(0, 25), "TestRunId,testRun,level,F");
    EXPECT_TRUE(header.ends_with(",levelBonusMultiply,DefaultShooterHealth,DefaultShooterAttack,DefaultShooterCoin,"
                                 "DefaultAttackerHealth,DefaultAttackerAttack,DefaultAttackerCoin,receivedAt"));
    // The leading line break ties the match to the start of a row. The closing 20 is just the
    // beginning of receivedAt, whose remainder depends on the clock.
    EXPECT_NE(csv.find("\r\nT1,1,1,1234.5,15000000,2,35,4,123.4,3,200,25,2,0.9,0.9,0.9,0.75,1.2,2.2,1,1.1,0.05,1,0.1,2,"
                       "100,10,100,200,20,500,20"),
        std::string::npos);
    EXPECT_NE(csv.find("\r\n\"run \"\"two\"\", late\nedition\",1,2,"), std::string::npos);
}

TEST_F(ResultServerTest, CsvIsStreamedPageByPageWithEveryRecordOnceInOrder)
{
    for (int level = 1; level <= 5; ++level)  // three pages of two, the last one short
        ASSERT_EQ(Post(SampleForm("T1", 1, level))->status, 200);

    auto answer = Get("/runs.csv");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    // A chunked answer carries no total length, which fits an export whose size is not known when
    // it starts.
    EXPECT_EQ(answer->get_header_value("Transfer-Encoding"), "chunked");
    std::vector<std::string> rows;
    // The search begins at the line break that ends the header, so the header is not taken as a
    // row. Each turn cuts the text between two line breaks; the one that closes the body has
    // nothing after it and ends the loop.
    for (std::size_t at = answer->body.find("\r\n"); at != std::string::npos && at + 2 < answer->body.size();) {
        std::size_t end = answer->body.find("\r\n", at + 2);
        rows.push_back(answer->body.substr(at + 2, end - at - 2));
        at = end;
    }
    // The pages hold levels 1 and 2, 3 and 4, then 5. A record repeated or lost at a page edge
    // would change this count or the order checked below.
    ASSERT_EQ(rows.size(), 5u);
    for (int level = 1; level <= 5; ++level)
        EXPECT_TRUE(rows[level - 1].starts_with("T1,1," + std::to_string(level) + ",")) << rows[level - 1];
}

TEST_F(ResultServerTest, TricklingClientsNeitherHoldWorkersPastTheDeadlineNorStarveOthers)
{
    // More stalled requests than a default pool has workers on most machines.
    std::vector<int> stalled;
    for (int i = 0; i < 24; ++i)
        stalled.push_back(OpenStalledRequest());
    // The stalled sockets stay open on this side until the end of the test, so this answer cannot
    // be owed to those clients hanging up.
    ASSERT_EQ(Post(SampleForm("T1", 1, 1))->status, 200);
    auto csv = Get("/runs.csv");
    ASSERT_TRUE(csv);
    EXPECT_EQ(csv->status, 200);

    // One keeps trickling, a byte well within the read time-out each time: the deadline ends it.
    int trickler = stalled.front();
    bool cutOff = false;
    for (int i = 0; i < 600 && !cutOff; ++i) {  // gives up after a minute
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // A connection that was reset shows up as a failed send, one closed in the ordinary way as
        // a recv of 0. A recv of -1 merely means that nothing has arrived yet. Any answer sent
        // before the close is read one byte a round until the end is reached.
        cutOff = send(trickler, "0", 1, MSG_NOSIGNAL) < 0;
        char byte;
        cutOff = cutOff || recv(trickler, &byte, 1, MSG_DONTWAIT) == 0;
    }
    EXPECT_TRUE(cutOff);
    for (int socket : stalled)
        close(socket);
}

TEST(CsvFieldTest, QuotesOnlyWhatWouldBreakTheRow)
{
    EXPECT_EQ(CsvField("T123456"), "T123456");
    EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
    // Inner quotes are doubled and the whole is wrapped, so the 8 characters of say "hi" become
    // 12.
    EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(CsvField("two\r\nlines"), "\"two\r\nlines\"");
    // An empty text stays empty and does not become a pair of quotes.
    EXPECT_EQ(CsvField(""), "");
}

TEST(CsvFieldTest, TextThatASpreadsheetWouldRunIsWrittenAsText)
{
    // The apostrophe goes in first and the quoting is applied to the result, so it ends up inside
    // the quotes.
    EXPECT_EQ(CsvField("=HYPERLINK(\"x\")"), "\"'=HYPERLINK(\"\"x\"\")\"");
    EXPECT_EQ(CsvField("+1"), "'+1");
    EXPECT_EQ(CsvField("-2+3"), "'-2+3");
    EXPECT_EQ(CsvField("@SUM(A1)"), "'@SUM(A1)");
    EXPECT_EQ(CsvField("\tcmd"), "'\tcmd");
    // Just the first character decides: an equals sign further on changes nothing.
    EXPECT_EQ(CsvField("T=1"), "T=1");
}

TEST_F(ResultServerTest, PageShowsTheLatestRunAsChartsAndEscapesRecordTexts)
{
    // Has to come before the first post, while the store is still empty.
    auto empty = Get("/");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 200);
    EXPECT_NE(empty->body.find("No records yet"), std::string::npos);

    const std::string hostile = "<script>alert('x')</script>&";
    ASSERT_EQ(Post(SampleForm("T1", 1, 1))->status, 200);
    // Posted after T1, which makes this the latest run and so the one shown when no run is asked
    // for. Level 1 comes from two test runs and level 2 from one.
    ASSERT_EQ(Post(SampleForm(hostile, 1, 1))->status, 200);
    ASSERT_EQ(Post(SampleForm(hostile, 2, 1))->status, 200);
    ASSERT_EQ(Post(SampleForm(hostile, 1, 2))->status, 200);

    auto page = Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    const std::string& html = page->body;
    // Holds for the whole page, so adding a script element to the page itself would also fail
    // here.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    // The same id needs two encodings: HTML entities in the heading, and percent escapes in the
    // link, where a bare & would end the run parameter early.
    EXPECT_NE(html.find("<h2>Simulation &lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;</h2>"), std::string::npos);
    EXPECT_NE(html.find("href=\"/?run=%3Cscript%3Ealert%28%27x%27%29%3C%2Fscript%3E%26\""), std::string::npos);
    EXPECT_NE(html.find("<svg"), std::string::npos);
    EXPECT_NE(html.find("Coins held"), std::string::npos);
    EXPECT_NE(html.find("mean of 2"), std::string::npos);  // level 1 was won in both test runs
    EXPECT_NE(html.find("<th>levelBonusMultiply</th>"), std::string::npos);

    auto older = Get("/?run=T1");
    ASSERT_TRUE(older);
    EXPECT_NE(older->body.find("<h2>Simulation T1</h2>"), std::string::npos);

    // An unknown run is answered with a 404 that still has a readable page, not with the latest
    // run in its place.
    auto missing = Get("/?run=T999");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_NE(missing->body.find("No records for this TestRunId."), std::string::npos);
}

}  // namespace
}  // namespace kestrel::results
