#include "app/App.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>

#include "app/AutomationScript.h"
#include "app/SimulationRunner.h"
#include "engine/core/Log.h"
#include "engine/net/curl/CurlHttpClient.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/sqlite/SqlitePrefsStore.h"
#include "engine/sdl/SdlAudioBackend.h"
#include "engine/sdl/SdlFonts.h"
#include "engine/sdl/SdlWindow.h"
#include "engine/sdl/SoftwareFrame.h"
#include "engine/ui/EventSystem.h"
#include "engine/video/ModuleVideoBackend.h"
#include "app/SceneRegistry.h"
#include "game/match/GameManager.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/GameSystems.h"
#include "game/scenes/ReviewDialog.h"
#include "sdk/ads/AdNetworkScreen.h"
#include "sdk/ads/LocalAdNetwork.h"
#include "sdk/analytics/JsonLinesAnalytics.h"
#include "sdk/remote_config/RemoteConfigService.h"
#include "sdk/review/ReviewService.h"
#include "simulator/ReportSender.h"
#include "view/GameView.h"

namespace kestrel::app {
namespace {

volatile std::sig_atomic_t stopRequested = 0;
void OnStopSignal(int) { stopRequested = 1; }

constexpr auto COMPLETION_WAIT = std::chrono::seconds(30);   // bound on waiting for a worker's completion
// Quitting takes at most this long: the reports get most of it, then whatever is still on the
// network is aborted.
constexpr auto EXIT_BOUND = std::chrono::seconds(10);
constexpr auto EXIT_REPORT_WAIT = std::chrono::seconds(8);

}  // namespace

App::App(CommandLine options) : options(std::move(options)) {}

App::~App()
{
    // Drawing first, then the engine before the services it reaches; the HTTP client's workers
    // post to the engine's queue, so they stop first.
    reports.reset();   // posts to the engine's queue through the HTTP client
    http.reset();
    screenshotFrame.reset();
    window.reset();
    view.reset();
    // The services' workers post their completions to the engine's queue, so none may still be at
    // work when it goes: Shutdown's last drain can have started a fetch. Bounded like every wait.
    if (eng && !eng->mainThread().WaitIdle(COMPLETION_WAIT))
        Log::Warning("App: work on other threads still in flight after 30 s at exit");
    eng.reset();
    audio.reset();
    sounds.reset();
    remoteConfig.reset();
    analytics.reset();   // writes what is still queued
    adNetwork.reset();
    review.reset();
    video.reset();
    fonts.reset();
}

std::optional<std::string> App::SetUp()
{
    std::filesystem::path dataDir =
        options.dataDir.empty() ? Platform::DefaultDataFolder() : std::filesystem::path(options.dataDir);
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec)
        return "cannot create the data folder " + dataDir.string() + ": " + ec.message();
    Platform::SetDataFolder(dataDir);
    Log::SetFile(dataDir / "kestrel.log");

    auto catalogue = Platform::FindAsset("gamedata.json");
    if (!catalogue)
        return "the unit catalogue assets/gamedata.json was not found beside the binary or in the install location";
    TovikKestrel::GameDataLoadResult loaded = TovikKestrel::LoadGameDataFile(*catalogue);
    if (!loaded.data)
        return "the unit catalogue is not valid: " + loaded.error;
    gameData = std::make_unique<TovikKestrel::GameDataAsset>(std::move(*loaded.data));

    EngineOptions engineOptions;
    engineOptions.clock = options.headless ? ClockMode::Virtual : ClockMode::Real;
    if (options.seed) {
        engineOptions.seed = *options.seed;
    } else {
        engineOptions.seed = uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
        Log::Info("Random seed " + std::to_string(engineOptions.seed) + " (from the clock)");
    }
    engineOptions.prefs = SqlitePrefsStore::Open(dataDir);
    if (!engineOptions.prefs)
        Log::Error("App: the progress store in " + dataDir.string() +
                   " could not be opened (see above); this run keeps progress in memory only");
    eng = std::make_unique<Engine>(std::move(engineOptions));
    Engine::Scope scope(*eng);
    if (options.headless) {
        // Headless time runs far ahead of the real clock. A new start goes on after the latest
        // moment the store holds, so durations and elapsed times never go back across restarts,
        // and always on a whole second, so one seed gives the same durations every time.
        int64_t start = Clock::RealNowMs() / 1000;
        start = std::max<int64_t>(start, int64_t(TovikKestrel::GameManager::LatestStoredTimestamp()) + 1);
        eng->clock().SetMs(start * 1000);
    }

    http = std::make_unique<CurlHttpClient>(eng->mainThread());
    std::string source = options.remoteConfig;
    if (source.empty()) {
        auto bundled = Platform::FindAsset("remote-config.json");
        if (!bundled)
            return "the bundled remote configuration assets/remote-config.json was not found";
        source = bundled->string();
    }
    remoteConfig = std::make_unique<sdk::RemoteConfigService>(eng->mainThread(), *http, dataDir, source);
    Engine* enginePtr = eng.get();
    remoteConfig->SetClock([enginePtr] { return enginePtr->clock().NowMs(); });

    analytics = std::make_unique<sdk::JsonLinesAnalytics>(dataDir / sdk::JsonLinesAnalytics::FILE_NAME,
                                                          [enginePtr] { return enginePtr->clock().NowMs(); });

    eng->SetService<TovikKestrel::GameDataAsset>(gameData.get());
    eng->SetService<sdk::Analytics>(analytics.get());
    // The ad network draws its fills from a generator of its own, seeded from the game's seed, so
    // ads neither take from nor shift the game's random sequence.
    adNetwork = std::make_unique<sdk::LocalAdNetwork>(options.adNetwork, eng->random().SeedValue() ^ 0xad5eedu);
    eng->SetService<sdk::LocalAdNetwork>(adNetwork.get());
    sdk::AdNetworkScreen::Attach(*eng, *adNetwork);
    eng->SetService<sdk::RemoteConfigService>(remoteConfig.get());
    eng->SetService<sdk::RemoteValueSource>(remoteConfig.get());
    eng->SetService<HttpClient>(http.get());
    reports = InstallSimulatorServices(*eng, *http, options);
    review = std::make_unique<sdk::ReviewService>(eng->mainThread());
    review->SetFailure(options.reviewFailure);
    eng->SetService<sdk::ReviewService>(review.get());
    // FFmpeg is mapped at the first video played, not at start: most runs play none.
    video = std::make_unique<ModuleVideoBackend>(ModuleVideoBackend::DefaultCandidates());
    eng->SetService<VideoBackend>(video.get());
    if (options.headless) {
        // No audio device: the sounds are only named (in the dump), so none is synthesised.
        sounds = std::make_unique<TovikKestrel::GameSounds>(TovikKestrel::GameSounds::NamesOnly());
        audio = std::make_unique<SilentAudioBackend>();
        eng->SetService<TovikKestrel::TurnlessBars>(&turnlessBars);   // no frames shown: no bar is seen turning
    } else {
        sounds = std::make_unique<TovikKestrel::GameSounds>(TovikKestrel::GameSounds::Synthesize());
        audio = SdlAudioBackend::Open();                  // silent, after one log line, without a device
    }
    eng->SetService<TovikKestrel::GameSounds>(sounds.get());
    eng->SetService<AudioBackend>(audio.get());
    if (!options.script.empty())
        eng->SetService<TovikKestrel::PlayedSounds>(&playedSounds);   // only a script's dumps take them
    TovikKestrel::GameSystems::AddTo(*eng);
    TovikKestrel::SceneRegistry::RegisterAll(*eng);
    eng->scenes().LoadScene(TovikKestrel::GameScenes::SPLASH_SCENE);
    return std::nullopt;
}

void App::StepFrame()
{
    if (!window) {
        if (!eng->mainThread().WaitIdle(COMPLETION_WAIT))
            Log::Warning("App: work on other threads still in flight after 30 s; stepping on");
        eng->Step(FrameSeconds());
        return;
    }
    if (!window->PumpEvents(eng->input()))
        windowClosed = true;
    if (window->TakeSuspendRequest()) {
        Engine::Scope scope(*eng);
        eng->prefs().Save();
    }
    const uint64_t now = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count());
    const double delta = lastFrameTicks == 0 ? 1.0 / 60.0 : double(now - lastFrameTicks) * 1e-9;
    lastFrameTicks = now;
    eng->Step(delta);
    view->Draw(window->BeginFrame());
    window->EndFrame(eng->time().targetFrameRate);
}

void App::QueuePointer(Input::EventKind kind, Vector2 position)
{
    if (window)
        window->PushPointer(kind, position);
    else
        eng->input().Queue(kind, position);
}

bool App::QuitRequested() const { return windowClosed || stopRequested; }

std::string App::OpenFonts()
{
    if (fonts)
        return "";
    std::string error;
    fonts = SdlFonts::Open(error);
    return fonts ? "" : error;
}

std::string App::OpenWindow()
{
    if (window)
        return "";
    if (std::string error = OpenFonts(); !error.empty())
        return error;
    std::string error;
    window = SdlWindow::Open(*fonts, {}, error);
    if (!window)
        return error;
    // In the window the store's review flow is a dialog and addresses open in the browser.
    Engine* enginePtr = eng.get();
    review->SetPresenter([enginePtr](std::function<void(int)> chosen) {
        TovikKestrel::ReviewDialog::Show(*enginePtr, std::move(chosen));
    });
    Platform::SetLaunchUrls(true);
    if (!view)
        view = std::make_unique<TovikKestrel::view::GameView>(*eng);
    return "";
}

std::string App::SaveScreenshot(const std::string& path)
{
    if (path.empty())
        return "screenshot needs a file name";
    if (std::string error = OpenFonts(); !error.empty())
        return error;
    if (!screenshotFrame) {
        std::string error;
        screenshotFrame = SoftwareFrame::Create(*fonts, error);
        if (!screenshotFrame)
            return error;
    }
    if (!view)
        view = std::make_unique<TovikKestrel::view::GameView>(*eng);
    view->Draw(screenshotFrame->Begin());
    screenshotFrame->End();
    return screenshotFrame->SavePng(path);
}

void App::Shutdown()
{
    if (!eng)
        return;
    Engine::Scope scope(*eng);
    const auto start = std::chrono::steady_clock::now();
    eng->prefs().Save();
    if (reports)
        if (const int unsent = reports->Close(EXIT_REPORT_WAIT); unsent > 0)
            Log::Warning("App: " + std::to_string(unsent) + " simulator reports still unsent at exit");
    if (http)
        http->AbortTransfers();
    // Aborted transfers end within about a second; their workers must be done with the engine's
    // queue before it goes.
    const auto left = EXIT_BOUND - (std::chrono::steady_clock::now() - start);
    if (!eng->mainThread().WaitNoWork(std::max(std::chrono::milliseconds(0),
                                               std::chrono::duration_cast<std::chrono::milliseconds>(left))))
        Log::Warning("App: work on other threads still in flight at exit");
    eng->mainThread().Drain();
    if (analytics && !analytics->Flush(COMPLETION_WAIT))
        Log::Warning("App: analytics events still being written after 30 s");
}

int App::Run()
{
    if (options.help) {
        std::cout << CommandLine::Usage();
        return 0;
    }
    if (options.version) {
        std::cout << "kestrel " << Platform::AppVersion() << "\n";
        return 0;
    }
    if (options.simulate && options.jobs > 1)
        return RunParallelSimulations(options);
    // A missing font is a start-up error wherever something will be drawn.
    if (!options.headless || !options.screenshot.empty())
        if (std::string error = OpenFonts(); !error.empty()) {
            std::cerr << "kestrel: " << error << "\n";
            return 1;
        }
    if (auto error = SetUp()) {
        std::cerr << "kestrel: " << *error << "\n";
        return 1;
    }
    if (!options.headless)
        if (std::string error = OpenWindow(); !error.empty()) {
            std::cerr << "kestrel: " << error << " (run with --headless where there is no display)\n";
            Shutdown();
            return 1;
        }
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    int status = 0;
    if (options.simulate) {
        status = SimulationRunner(*this, options).Run();
    } else if (!options.script.empty()) {
        AutomationScript script(*this);
        status = script.RunFile(options.script);
    } else {
        while (!QuitRequested())
            StepFrame();
    }
    if (!options.screenshot.empty())
        if (std::string error = SaveScreenshot(options.screenshot); !error.empty()) {
            std::cerr << "kestrel: the screenshot could not be saved: " << error << "\n";
            status = status ? status : 1;
        }
    Shutdown();
    return status;
}

}  // namespace kestrel::app
