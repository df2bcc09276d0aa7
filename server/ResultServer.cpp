#include "server/ResultServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <iostream>
#include <memory>

#include "engine/text/Trim.h"
#include "engine/text/UtcText.h"
#include "server/CsvExport.h"
#include "server/Dashboard.h"
#include "server/ResultForm.h"

namespace kestrel::results {

namespace {

constexpr std::size_t FORM_SIZE_MAX = 64 * 1024;      // a report is well under 2 KB
constexpr std::size_t KEEP_ALIVE_REQUESTS_MAX = 100000;  // one simulator may post all day on one connection
// Longest silence within a request or an answer, and longest wait for the next request on a kept
// connection: a simulator posts far more often, and a client that stalls longer frees its worker.
constexpr time_t READ_TIMEOUT_SECONDS = 5;
constexpr time_t WRITE_TIMEOUT_SECONDS = 5;
constexpr time_t KEEP_ALIVE_TIMEOUT_SECONDS = 5;
// Workers to spare: a few slow or idle connections must not leave none for the page or a report.
constexpr std::size_t WORKER_COUNT = 64;
constexpr const char* FORM_TYPE = "application/x-www-form-urlencoded";
// The page loads nothing from anywhere and runs no script, whatever a record holds.
constexpr const char* PAGE_POLICY = "default-src 'none'; style-src 'unsafe-inline'";

std::string UtcNow()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return UtcText(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count(), "%Y-%m-%dT%H:%M:%S.%LZ");
}

// The media type without parameters, lower-cased: "application/x-www-form-urlencoded; charset=UTF-8" matches.
std::string MediaType(std::string_view contentType)
{
    std::string type(TrimBlanks(contentType.substr(0, contentType.find(';'))));
    for (char& c : type)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return type;
}

void Plain(httplib::Response& response, int status, const std::string& text)
{
    response.status = status;
    response.set_content(text, "text/plain; charset=utf-8");
}

}  // namespace

ResultServer::ResultServer(ResultStore& store, Log log, std::size_t csvPageRecords)
    : store_(store), log_(std::move(log)), csvPageRecords_(std::max<std::size_t>(csvPageRecords, 1))
{
    if (!log_)
        log_ = [](const std::string& line) { std::cerr << "kestrel-results: " << line << std::endl; };
}

void ResultServer::Mount(httplib::Server& http)
{
    http.set_payload_max_length(FORM_SIZE_MAX);
    http.set_keep_alive_max_count(KEEP_ALIVE_REQUESTS_MAX);
    http.set_keep_alive_timeout(KEEP_ALIVE_TIMEOUT_SECONDS);
    http.set_read_timeout(READ_TIMEOUT_SECONDS);
    http.set_write_timeout(WRITE_TIMEOUT_SECONDS);
    http.new_task_queue = [] { return new httplib::ThreadPool(WORKER_COUNT); };
    // The answer goes out as header and body writes; without this, Nagle holds the body back for
    // the client's delayed acknowledgement, some 40 ms a report.
    http.set_tcp_nodelay(true);
    // cpp-httplib's default also sets SO_REUSEPORT, which lets a second server take the same port
    // and silently share the reports with it. Reusing the address only survives a quick restart.
    http.set_socket_options([](int socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });

    http.Post(SAVE_WIN_PATH, [this](const httplib::Request& request, httplib::Response& response) {
        // A missing type is taken as a form: some clients leave it out for a plain body.
        if (request.has_header("Content-Type") && MediaType(request.get_header_value("Content-Type")) != FORM_TYPE) {
            log_("rejected a report from " + request.remote_addr + ": content type " +
                request.get_header_value("Content-Type"));
            return Plain(response, 415, std::string("expected an ") + FORM_TYPE + " form");
        }
        FormReading reading = ReadResultForm(ParseUrlEncoded(request.body));
        if (!reading.record) {
            log_("rejected a report from " + request.remote_addr + ": " + reading.error);
            return Plain(response, 400, reading.error);
        }
        try {
            store_.Add(*reading.record, UtcNow());
        } catch (const StoreError& error) {
            log_(error.what());
            return Plain(response, 500, "the record could not be stored");
        }
        Plain(response, 200, "OK");
    });
    http.Get(SAVE_WIN_PATH, [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Allow", "POST");
        Plain(response, 405, "post the record as a form");
    });

    http.Get("/", [this](const httplib::Request& request, httplib::Response& response) {
        try {
            std::vector<RunSummary> runs = store_.Runs();
            std::optional<std::string> chosen;
            if (!request.get_param_value("run").empty())
                chosen = request.get_param_value("run");
            else if (!runs.empty())
                chosen = runs.front().testRunId;
            std::vector<StoredRecord> records = chosen ? store_.RunRecords(*chosen) : std::vector<StoredRecord>();
            response.status = chosen && records.empty() ? 404 : 200;
            response.set_header("Content-Security-Policy", PAGE_POLICY);
            response.set_header("X-Content-Type-Options", "nosniff");
            response.set_content(RenderDashboard(runs, chosen, records), "text/html; charset=utf-8");
        } catch (const StoreError& error) {
            log_(error.what());
            Plain(response, 500, "the records could not be read");
        }
    });

    http.Get("/runs.csv", [this](const httplib::Request&, httplib::Response& response) {
        // The first page is read here, so that a store that cannot be read still answers 500.
        auto cursor = std::make_shared<CsvCursor>();
        try {
            cursor->page = store_.RecordsAfter(0, csvPageRecords_);
        } catch (const StoreError& error) {
            log_(error.what());
            return Plain(response, 500, "the records could not be read");
        }
        response.set_header("Content-Disposition", "attachment; filename=\"kestrel-runs.csv\"");
        response.set_chunked_content_provider("text/csv; charset=utf-8",
            [this, cursor](std::size_t, httplib::DataSink& sink) { return WriteCsvChunk(*cursor, sink); });
    });
}

bool ResultServer::WriteCsvChunk(CsvCursor& cursor, httplib::DataSink& sink) const
{
    std::string chunk = cursor.headerSent ? std::string() : CsvHeader();
    cursor.headerSent = true;
    for (const StoredRecord& row : cursor.page)
        AppendCsvRow(chunk, row);
    bool last = cursor.page.size() < csvPageRecords_;
    if (!cursor.page.empty())
        cursor.lastId = cursor.page.back().id;
    if (!chunk.empty() && !sink.write(chunk.data(), chunk.size()))
        return false;
    if (last) {
        sink.done();
        return true;
    }
    try {
        cursor.page = store_.RecordsAfter(cursor.lastId, csvPageRecords_);
    } catch (const StoreError& error) {
        // Ending here cuts the chunked answer short, which the client sees as a failed download
        // rather than taking a part of the records for all of them.
        log_(error.what());
        return false;
    }
    return true;
}

}  // namespace kestrel::results
