/*
 * Runs the balance simulator from the command line, in this process or in several at once. Run
 * prepares the stored settings, steps frames until the simulator in the game scene has started,
 * begins a simulation unless a stored one resumes, and steps on until the stored running flag goes
 * off. It then leaves its figures in a summary file in the data folder. RunParallelSimulations
 * starts copies of the program, each with its own data folder, waits for them and adds up those
 * files. Parent and jobs exchange nothing but arguments, signals, exit statuses and the summary
 * files.
 */
#include "app/SimulationRunner.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/App.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "simulator/GameSimulator.h"
#include "simulator/ReportSender.h"

extern char** environ;

namespace kestrel::app {

using TovikKestrel::GameSimulator;

namespace {

// The handler only sets this flag, of a type that a signal handler may write; the waiting loop
// does the forwarding. It is not cleared again.
volatile sig_atomic_t parallelStopRequested = 0;
void OnParallelStop(int) { parallelStopRequested = 1; }

// The figures of a run's summary, as one line of the file SUMMARY_FILE in its data folder: levels
// won, frames, game seconds, seconds on the game's clock. --jobs adds up its jobs' files.
constexpr const char* SUMMARY_FILE = "simulation-summary.txt";

// The fields stand in the order in which Run prints them and RunParallelSimulations scans them. A
// new field has to be added at both ends.
struct Figures {
    long wins = 0, frames = 0;
    double gameSeconds = 0, clockSeconds = 0;
};

// Rates are taken over `wall`, the real seconds, with 0 in place of a division by zero. For
// example, 120 wins and 7200 clock seconds in 60 s give x120 and 2.0 levels/s. A text longer than
// the buffer is cut, not overrun.
std::string SummaryLine(const char* what, const Figures& f, double wall)
{
    char line[320];
    std::snprintf(line, sizeof line,
                  "%s: %ld levels won in %.2f s: %ld frames, %.0f s of game time and %.0f s on the "
                  "game's clock (x%.0f), %.1f levels/s",
                  what, f.wins, wall, f.frames, f.gameSeconds, f.clockSeconds, wall > 0 ? f.clockSeconds / wall : 0.0,
                  wall > 0 ? double(f.wins) / wall : 0.0);
    return line;
}

}  // namespace

// Only the rows named on the command line are written; with none given, the stored values stay in
// force.
void SimulationRunner::WriteSettings()
{
    Engine::Scope scope(app.engine());
    for (const CommandLine::SettingValue& setting : options.simulatorSettings)
        setting.row->storeNumber(setting.value);
}

int SimulationRunner::Run()
{
    Engine& e = app.engine();
    bool resumes = false;
    {
        Engine::Scope scope(e);
        // An ended simulation has nothing left to resume, and starting it as the panel does would
        // play one run past its settings: the command line begins a new one from a reset run.
        if (GameSimulator::HasEnded()) {
            // The id is logged before the reset, while it still names the ended simulation. The
            // reset also comes before WriteSettings, so the given settings are written on top of
            // the reset run.
            Log::Info("Simulation " + GameSimulator::TestRunId() + " had ended; starting a new simulation");
            GameSimulator::ResetRun();
        }
    }
    WriteSettings();
    {
        Engine::Scope scope(e);
        // Read before the first frame, because the loop below needs to know whether the simulation
        // was already running: one that resumes by itself must not be started a second time.
        resumes = GameSimulator::isSimulationRunning();
        // Run 10 of 10 still goes on; run 11 of 10 is stopped here. This path steps no frame and
        // writes no summary file, so a parent process does not count the job as reported.
        if (resumes && GameSimulator::TestRun() > GameSimulator::MaxTestRun()) {
            Log::Warning("Simulation " + GameSimulator::TestRunId() + " was found running past its last run (" +
                         std::to_string(GameSimulator::TestRun()) + " of " +
                         std::to_string(GameSimulator::MaxTestRun()) + "); it stops here");
            kestrel::PrefsTransaction stop(e.prefs());
            GameSimulator::StopSimulation();
            e.prefs().Save();
            return 0;
        }
    }
    int wins = 0;
    // Only lines that begin with "w " are counted and printed; others are dropped. The callback
    // holds a reference to the local `wins`.
    TovikKestrel::SimulatorLineSink lines{[&wins](const std::string& line) {
        if (line.rfind("w ", 0) != 0)
            return;
        ++wins;
        std::cout << line << std::endl;   // one write per line, so parallel jobs do not interleave
    }};
    // The starting points are taken before the first frame, so loading the scenes counts towards
    // the wall time, the frames and the clock.
    const auto wallStart = std::chrono::steady_clock::now();
    const int64_t clockStart = e.clock().NowMs();
    const int frameStart = e.time().frameCount;
    e.SetService<TovikKestrel::SimulatorLineSink>(&lines);

    // Up to the first frame of the game scene. A running simulation has resumed by then.
    bool started = false;
    while (!started && !app.QuitRequested()) {
        app.StepFrame();
        Engine::Scope scope(e);
        // The simulator does not exist until the game scene is built, and may exist before it has
        // started. Both cases go round for another frame, and the loop condition checks for a quit
        // each time.
        GameSimulator* sim = e.Instance<GameSimulator>();
        if (!sim || !sim->HasStarted())
            continue;
        started = true;
        if (!resumes) {
            sim->StartSimulation();
            sim->UpdateUI();
        }
    }
    // The running flag is read again only after the store changed: most frames write nothing.
    uint64_t readAt = e.prefs().Changes() - 1;
    bool running = true;
    for (;;) {
        // `readAt` begins one below the current count, so the first pass always reads the flag.
        // With a count of 0 the unsigned value wraps to its maximum, which differs as well.
        if (e.prefs().Changes() != readAt) {
            Engine::Scope scope(e);
            readAt = e.prefs().Changes();
            running = GameSimulator::isSimulationRunning();
        }
        // Tested before the next step, so a simulation that stopped during the last frame gets no
        // further one.
        if (!running || app.QuitRequested())
            break;
        app.StepFrame();
    }
    // The sink and the counter are locals of this function, so the engine must not keep the
    // pointer after the return.
    e.SetService<TovikKestrel::SimulatorLineSink>(nullptr);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double clock = double(e.clock().NowMs() - clockStart) / 1000.0;
    const Figures figures{wins, e.time().frameCount - frameStart, e.time().time, clock};
    Log::Info(SummaryLine("Simulation", figures, wall));
    if (std::FILE* f = std::fopen((Platform::DataFolder() / SUMMARY_FILE).c_str(), "w")) {
        // 17 significant digits let a double be read back exactly.
        std::fprintf(f, "%ld %ld %.17g %.17g\n", figures.wins, figures.frames, figures.gameSeconds,
                     figures.clockSeconds);
        std::fclose(f);
    }
    // Comes after the summary is written, so the levels of an interrupted job still count in the
    // parent's totals.
    if (app.QuitRequested()) {
        std::cerr << "kestrel: interrupted; the simulation goes on at the next start with --simulate\n";
        return 1;
    }
    return 0;
}

std::unique_ptr<TovikKestrel::ReportSender> InstallSimulatorServices(Engine& engine, HttpClient& http,
                                                                     const CommandLine& options)
{
    GameSimulator::SetServerAddress(options.simServer);
    auto sender = std::make_unique<TovikKestrel::ReportSender>(http, engine.mainThread());
    // The engine gets the bare pointer; ownership goes to the caller with the return value.
    engine.SetService<TovikKestrel::ReportSender>(sender.get());
    return sender;
}

int RunParallelSimulations(const CommandLine& options)
{
    const std::filesystem::path base =
        options.dataDir.empty() ? Platform::DefaultDataFolder() : std::filesystem::path(options.dataDir);
    // The clock is read once for all jobs, so their seeds are consecutive and differ from each
    // other.
    const uint32_t seedBase =
        options.seed ? *options.seed : uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
    // Each job's line: ours without the options that it gets a value of its own for.
    std::vector<std::string> shared;
    for (size_t i = 0; i < options.arguments.size(); ++i) {
        const std::string& a = options.arguments[i];
        // Drops the option here and its value with the extra step; Parse has already made sure
        // that a value follows. Without --jobs a child keeps the default of 1 and does not start
        // jobs of its own.
        if (a == "--jobs" || a == "--data-dir" || a == "--seed") {
            ++i;
            continue;
        }
        shared.push_back(a);
    }
    // The link names the running executable whatever the working directory or the name it was
    // called by.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();

    struct sigaction stop {};
    stop.sa_handler = OnParallelStop;   // no SA_RESTART: waitpid returns to forward the signal
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);

    std::vector<pid_t> children;
    int status = 0;
    const auto wallStart = std::chrono::steady_clock::now();
    auto jobFolder = [&](int k) { return base / ("job-" + std::to_string(k)); };
    for (int k = 1; k <= options.jobs; ++k) {
        std::error_code ignored;
        std::filesystem::remove(jobFolder(k) / SUMMARY_FILE, ignored);   // a stale one would count twice
    }
    for (int k = 1; k <= options.jobs; ++k) {
        std::vector<std::string> line = {self};
        line.insert(line.end(), shared.begin(), shared.end());
        // The sum wraps in 32 bits: base 4294967295 gives job 1 the seed 0, which --seed accepts.
        line.insert(line.end(), {"--data-dir", jobFolder(k).string(), "--seed",
                                 std::to_string(seedBase + uint32_t(k))});
        std::vector<char*> argv;
        // `argv` points into the strings of `line`, so `line` must be complete before this loop
        // and stay unchanged until the spawn has returned.
        for (std::string& a : line)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // The error comes back as the return value, not through errno. A failure starts no further
        // jobs, but those already running are still waited for below.
        if (const int error = posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ); error != 0) {
            std::cerr << "kestrel: could not start simulation job " << k << ": " << std::strerror(error) << "\n";
            status = 1;
            break;
        }
        children.push_back(pid);
    }
    bool forwarded = false;
    size_t running = children.size();
    while (running > 0) {
        int childStatus = 0;
        const pid_t done = waitpid(-1, &childStatus, 0);
        if (done < 0) {
            // Only an interrupted wait is repeated; any other failure ends the loop. `forwarded`
            // limits the SIGTERM to one round, however many signals arrive.
            if (errno != EINTR)
                break;
            if (parallelStopRequested && !forwarded) {
                for (pid_t pid : children)
                    kill(pid, SIGTERM);   // each saves its store and stops
                forwarded = true;
            }
            continue;
        }
        --running;
        // A job killed by a signal has no exit code, so it gets the shell's convention: signal 9
        // becomes 137.
        const int code = WIFEXITED(childStatus) ? WEXITSTATUS(childStatus) : 128 + WTERMSIG(childStatus);
        if (code != 0 && status == 0)
            status = code;
    }
    // One line over all the jobs: the total throughput at a glance.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    Figures total;
    int reported = 0;
    // Jobs start in order and stop at the first failure, so the number of children is also the
    // last job number. A missing or incomplete summary is left out of both the totals and
    // `reported`.
    for (int k = 1; k <= int(children.size()); ++k)
        if (std::FILE* f = std::fopen((jobFolder(k) / SUMMARY_FILE).c_str(), "r")) {
            Figures job;
            if (std::fscanf(f, "%ld %ld %lf %lf", &job.wins, &job.frames, &job.gameSeconds, &job.clockSeconds) == 4) {
                total.wins += job.wins;
                total.frames += job.frames;
                total.gameSeconds += job.gameSeconds;
                total.clockSeconds += job.clockSeconds;
                ++reported;
            }
            std::fclose(f);
        }
    const std::string what = std::to_string(reported) + " of " + std::to_string(options.jobs) + " simulations";
    // The sums are set against the parent's own wall time. Four jobs with 600 clock seconds each,
    // finished in 10 s, give 2400 / 10 = x240.
    Log::Info(SummaryLine(what.c_str(), total, wall));
    return status;
}

}  // namespace kestrel::app
