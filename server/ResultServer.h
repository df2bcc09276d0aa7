#pragma once
// The results server's routes on a cpp-httplib server: the simulator's report endpoint, the page
// and the CSV export. Owns nothing; the caller owns the store and the HTTP server and their threads.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "server/ResultStore.h"

namespace httplib {
class DataSink;
class Server;
}

namespace kestrel::results {

class ResultServer {
public:
    // Where the game posts a won level, below its configured base address.
    static constexpr const char* SAVE_WIN_PATH = "/webgl/GameSimulator/saveWin.php";

    // The CSV export reads and sends this many records at a time.
    static constexpr std::size_t CSV_PAGE_RECORDS = 1000;

    using Log = std::function<void(const std::string& line)>;
    // log receives one line per rejected report or failed request; by default standard error.
    explicit ResultServer(ResultStore& store, Log log = nullptr, std::size_t csvPageRecords = CSV_PAGE_RECORDS);

    // Adds the routes and the connection settings they rely on (size limit, keep-alive limits,
    // read and write time-outs, workers to spare, no Nagle, a port of its own). Call before the
    // server binds.
    void Mount(httplib::Server& http);

private:
    struct CsvCursor {
        bool headerSent = false;
        std::int64_t lastId = 0;          // the last record sent
        std::vector<StoredRecord> page;  // read, not yet sent
    };
    // Sends the cursor's page (the header first) and reads the next; ends the answer after the last.
    bool WriteCsvChunk(CsvCursor& cursor, httplib::DataSink& sink) const;

    ResultStore& store_;
    Log log_;
    std::size_t csvPageRecords_;
};

}  // namespace kestrel::results
