#pragma once
// The game binary's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/ads/AdNetworkSettings.h"
#include "sdk/review/ReviewService.h"
#include "simulator/SimulatorSettings.h"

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
    sdk::AdNetworkSettings adNetwork;   // how the local ad network fills, loads and runs its ads
    std::string error;           // set when the line could not be read
    std::optional<sdk::ReviewErrorCode> reviewFailure;   // every review request fails with it

    // The balance simulator: run it until it stops, with these settings written first.
    bool simulate = false;
    struct SettingValue {
        const TovikKestrel::SettingRow* row;   // a row of the settings table with an option
        double value;                          // of the row's kind, within the option's range
    };
    std::vector<SettingValue> simulatorSettings;   // in the order given; a later one of a row wins
    std::string simServer = "http://127.0.0.1:8765/";   // the results server's address
    int jobs = 1;                                        // simulations side by side, one process each
    std::vector<std::string> arguments;                  // the line as given, for those processes

    static CommandLine Parse(const std::vector<std::string>& args);
    static std::string Usage();
};

}  // namespace kestrel::app
