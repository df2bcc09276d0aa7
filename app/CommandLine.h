#pragma once
// The game binary's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::app {

struct CommandLine {
    bool headless = false;
    bool help = false;
    bool version = false;
    std::string dataDir;
    std::optional<uint32_t> seed;
    std::string remoteConfig;
    std::string script;          // "-" for standard input
    int fps = 60;
    std::string screenshot;      // a PNG of the last frame, written at exit
    std::string error;           // set when the line could not be read

    static CommandLine Parse(const std::vector<std::string>& args);
    static std::string Usage();
};

}  // namespace kestrel::app
