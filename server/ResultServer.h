#pragma once
// The results server's routes on a cpp-httplib server: the simulator's report endpoint, the page
// and the CSV export. Owns nothing; the caller owns the store and the HTTP server and their threads.
#include <functional>
#include <string>

#include "server/ResultStore.h"

namespace httplib {
class Server;
}

namespace kestrel::results {

class ResultServer {
public:
    // Where the game posts a won level, below its configured base address.
    static constexpr const char* SAVE_WIN_PATH = "/webgl/GameSimulator/saveWin.php";

    using Log = std::function<void(const std::string& line)>;
    // log receives one line per rejected report or failed request; by default standard error.
    explicit ResultServer(ResultStore& store, Log log = nullptr);

    // Adds the routes and the connection settings they rely on (size limit, keep-alive, no Nagle,
    // a port of its own). Call before the server binds.
    void Mount(httplib::Server& http);

private:
    ResultStore& store_;
    Log log_;
};

}  // namespace kestrel::results
