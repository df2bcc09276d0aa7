#pragma once
// The balance simulator from the command line: writes the settings given, starts the simulation
// once the game scene is up (unless a stored one is running and resumes by itself), runs frames
// until it stops and prints each result line. --jobs runs several, one process each.
#include <memory>

namespace kestrel::app {
struct CommandLine;
}

namespace kestrel {
class Engine;
class HttpClient;
}
namespace TovikKestrel {
class ReportSender;
}

namespace kestrel::app {

class App;

class SimulationRunner {
public:
    SimulationRunner(App& app, const CommandLine& options) : app(app), options(options) {}
    // Returns the exit status: 0 once the simulation has stopped, 1 when interrupted first.
    int Run();

private:
    void WriteSettings();
    App& app;
    const CommandLine& options;
};

// The simulator's services for an engine: the server address and a report sender that outlives
// every scene (set as the engine's ReportSender service). The caller keeps the sender alive until
// the engine no longer runs frames.
std::unique_ptr<TovikKestrel::ReportSender> InstallSimulatorServices(Engine& engine, HttpClient& http,
                                                                     const CommandLine& options);

// --simulate --jobs N: starts N copies of this program, each simulating in DIR/job-K with the seed
// base + K, and waits for all of them. Returns 0 when every one ended with 0, else the first
// other status.
int RunParallelSimulations(const CommandLine& options);

}  // namespace kestrel::app
