#pragma once
// A headless game for tests: an engine with an in-memory store and a fixed seed, fixed remote values
// (local balance by default), the shipped catalogue, the scenes registered. Time advances by hand.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"
#include "game/balance/GameBalance.h"
#include "game/balance/GameData.h"
#include "game/match/GameManager.h"
#include "app/SceneRegistry.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/GameSystems.h"
#include "engine/audio/AudioBackend.h"
#include "engine/platform/DeviceNumberFormat.h"
#include "ui/GameSounds.h"
#include "sdk/remote_config/RemoteValueSource.h"

namespace TovikKestrel::testing {

inline GameSounds& Sounds()
{
    static GameSounds sounds = GameSounds::Synthesize();
    return sounds;
}

inline const GameDataAsset& ShippedCatalogue()
{
    static const GameDataAsset data = [] {
        auto loaded = LoadGameDataFile(std::filesystem::path(KESTREL_SOURCE_DIR) / "assets" / "gamedata.json");
        EXPECT_TRUE(loaded.data) << loaded.error;
        return *loaded.data;
    }();
    return data;
}

class GameSceneTest : public ::testing::Test {
protected:
    static constexpr double FRAME = 1.0 / 60.0;
    static kestrel::EngineOptions MakeOptions()
    {
        kestrel::EngineOptions o;
        o.seed = 7;
        return o;
    }

    GameSceneTest() : engine(MakeOptions())
    {
        remote.values["UseLocalGameBalance"] = "1";
        engine.SetService<kestrel::sdk::RemoteValueSource>(&remote);
        engine.SetService<GameDataAsset>(const_cast<GameDataAsset*>(&ShippedCatalogue()));
        engine.SetService<GameSounds>(&Sounds());
        engine.SetService<kestrel::AudioBackend>(&audio);
        engine.SetService<kestrel::DeviceNumberFormat>(&numberFormat);
        GameSystems::AddTo(engine);
        SceneRegistry::RegisterAll(engine);
    }

    kestrel::PrefsStore& store() { return engine.prefs(); }
    GameManager& manager()
    {
        GameManager* gm = engine.Instance<GameManager>();
        EXPECT_NE(gm, nullptr);
        return *gm;
    }
    GameBalance& balance() { return *engine.Instance<GameBalance>(); }
    // How many times the named clip reached the audio back end so far.
    int Plays(const std::string& clip) const
    {
        int n = 0;
        for (const auto& p : audio.plays)
            n += p.clip == clip;
        return n;
    }

    // Loads the game scene at a level and runs its first frame (creation, set-up, first frame).
    void LoadGameScene(int level)
    {
        store().SetInt("CurrentLevel", level);
        engine.scenes().LoadScene(GameScenes::GameSceneName());
        StepFrames(1);
    }
    void StepFrames(int n)
    {
        for (int i = 0; i < n; ++i)
            engine.Step(FRAME);
    }
    // Steps until the predicate holds; fails the test after maxFrames.
    template <class Pred>
    int StepUntil(Pred pred, int maxFrames = 10000)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred())
                return i;
            engine.Step(FRAME);
        }
        ADD_FAILURE() << "condition not reached in " << maxFrames << " frames";
        return maxFrames;
    }

    kestrel::Engine engine;
    kestrel::Engine::Scope scope{engine};
    kestrel::sdk::FixedRemoteValues remote;
    kestrel::RecordingAudioBackend audio;
    // The device's number format: a point-decimal device, whatever the machine's locale; a test
    // may assign another.
    kestrel::DeviceNumberFormat numberFormat = kestrel::DeviceNumberFormat::Invariant();
};

}  // namespace TovikKestrel::testing
