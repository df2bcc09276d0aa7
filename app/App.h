#pragma once
// Wires the game together: data folder, log, catalogue, store, engine, services and scenes; then
// runs headless (script or free-running) frames. main() only parses and calls Run().
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/audio/AudioBackend.h"
#include "game/balance/GameData.h"
#include "ui/GameSounds.h"
#include "ui/LookAtCamera.h"
#include "ui/PlayedSounds.h"

namespace kestrel {
class CurlHttpClient;
class SdlFonts;
class SdlWindow;
class SoftwareFrame;
class VideoBackend;
namespace sdk {
class RemoteConfigService;
class JsonLinesAnalytics;
class LocalAdNetwork;
class ReviewService;
}
}  // namespace kestrel

namespace TovikKestrel::view {
class GameView;
}
namespace TovikKestrel {
class ReportSender;
}

namespace kestrel::app {

class App {
public:
    explicit App(CommandLine options);
    ~App();

    // Returns the process exit status.
    int Run();

    // Set-up without running: for tests that drive the app's engine by hand. Returns an error text.
    std::optional<std::string> SetUp();
    Engine& engine() { return *eng; }
    // One frame. Headless: first waits (bounded) for work on other threads whose completion is
    // due, then steps 1/fps. In the window: reads the mouse and touches, steps the real time that
    // passed, draws and shows the frame, and waits for the next one.
    void StepFrame();
    // Saves the store and waits (bounded) for work in flight.
    void Shutdown();
    double FrameSeconds() const { return 1.0 / double(options.fps); }

    // A pointer event of the reference screen. In the window it goes through the window's event
    // queue as a mouse event would; headless straight to the engine's pointer.
    void QueuePointer(Input::EventKind kind, Vector2 position);
    // Draws the current frame with the software renderer and saves it as a 1080x1920 PNG; takes no
    // frame and changes nothing in the game. Returns an error text, empty on success.
    std::string SaveScreenshot(const std::string& path);
    // The window was closed (or an interrupt arrived): the run should end.
    bool QuitRequested() const;
    bool Windowed() const { return window != nullptr; }
    // Opens the game's window after SetUp (Run does this without --headless). Returns an error text.
    std::string OpenWindow();

private:
    CommandLine options;
    std::unique_ptr<TovikKestrel::GameDataAsset> gameData;
    std::unique_ptr<TovikKestrel::GameSounds> sounds;
    std::unique_ptr<AudioBackend> audio;
    TovikKestrel::PlayedSounds playedSounds;   // what the dump reports as "sounds"; kept only with a script
    TovikKestrel::TurnlessBars turnlessBars;   // set in headless runs
    std::unique_ptr<Engine> eng;
    std::unique_ptr<CurlHttpClient> http;
    std::unique_ptr<sdk::RemoteConfigService> remoteConfig;
    std::unique_ptr<sdk::JsonLinesAnalytics> analytics;
    std::unique_ptr<sdk::LocalAdNetwork> adNetwork;
    std::unique_ptr<sdk::ReviewService> review;
    std::unique_ptr<VideoBackend> video;
    std::unique_ptr<TovikKestrel::ReportSender> reports;   // the simulator's; outlives every scene
    // Drawing: made on first need (the window at start, the software frame at the first screenshot).
    std::string OpenFonts();
    std::unique_ptr<SdlFonts> fonts;
    std::unique_ptr<TovikKestrel::view::GameView> view;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<SoftwareFrame> screenshotFrame;
    bool windowClosed = false;
    uint64_t lastFrameTicks = 0;   // steady-clock nanoseconds at the last windowed step
};

}  // namespace kestrel::app
