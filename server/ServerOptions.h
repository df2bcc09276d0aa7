#pragma once
// The command line of kestrel-results.
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::results {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8765;  // 0 picks a free port
    std::string databasePath = "kestrel-results.sqlite";
    std::string certificatePath;  // both set: serve HTTPS
    std::string keyPath;
    bool help = false;
};

struct OptionsReading {
    ServerOptions options;
    std::string error;  // empty when the command line was good
};

// Reads "--name VALUE" and "--name=VALUE" forms. Checks that the address parses and that the
// certificate and key are given together and can be read.
OptionsReading ParseServerOptions(const std::vector<std::string_view>& arguments);

extern const char* const SERVER_USAGE;

}  // namespace kestrel::results
