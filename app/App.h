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

namespace kestrel {
class CurlHttpClient;
namespace sdk {
class RemoteConfigService;
}
}  // namespace kestrel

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
    // One headless frame: first waits (bounded) for work on other threads whose completion is due.
    void StepFrame();
    // Saves the store and waits (bounded) for work in flight.
    void Shutdown();
    double FrameSeconds() const { return 1.0 / double(options.fps); }

private:
    CommandLine options;
    std::unique_ptr<TovikKestrel::GameDataAsset> gameData;
    std::unique_ptr<TovikKestrel::GameSounds> sounds;
    std::unique_ptr<AudioBackend> audio;
    std::unique_ptr<Engine> eng;
    std::unique_ptr<CurlHttpClient> http;
    std::unique_ptr<sdk::RemoteConfigService> remoteConfig;
};

}  // namespace kestrel::app
