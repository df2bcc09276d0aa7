// The press effect of buttons: 95 % of the resting scale only while held, from the resting scale
// every time, and the click sound on each press (when the sound is on).
#include <gtest/gtest.h>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"
#include "ui/SoundManager.h"
#include "ui/TovikButtonScale.h"

namespace TovikKestrel::testing {
namespace {

using kestrel::Input;

class TovikButtonScaleTest : public ::testing::Test {
protected:
    TovikButtonScaleTest()
    {
        engine.SetService<kestrel::AudioBackend>(&audio);
        engine.AddSystem<kestrel::EventSystem>(engine);
        click.name = "click";
        click.samples.assign(100, 0.1f);
        kestrel::GameObject* soundObject = engine.CreateGameObject("SoundManager");
        soundObject->AddComponent<kestrel::AudioSource>();
        soundObject->AddComponent<SoundManager>()->clickSound = &click;

        kestrel::GameObject* canvas = engine.CreateGameObject("canvas");
        canvas->layer = kestrel::UI_LAYER;
        canvas->AddComponent<kestrel::Canvas>();
        canvas->AddComponent<kestrel::UiRect>()->size = {kestrel::REFERENCE_WIDTH, kestrel::REFERENCE_HEIGHT};
        button = engine.CreateGameObject("button", canvas);
        auto* rect = button->AddComponent<kestrel::UiRect>();
        rect->position = {100, 100};
        rect->size = {200, 100};
        button->AddComponent<kestrel::Image>();
        button->AddComponent<kestrel::Button>()->onClick.Bind("OnPress", [this] { ++clicks; });
        button->transform().SetLocalScale({2, 2, 1});   // a resting scale that is not one
        scale = button->AddComponent<TovikButtonScale>();
        engine.Step(FRAME);
    }
    void Pointer(Input::EventKind kind, kestrel::Vector2 at)
    {
        engine.input().Queue(kind, at);
        engine.Step(FRAME);
    }
    kestrel::Vector3 Scale() const { return button->transform().localScale(); }

    static constexpr double FRAME = 1.0 / 60;
    static constexpr kestrel::Vector2 ON{200, 150};
    kestrel::RecordingAudioBackend audio;
    kestrel::Engine engine;
    kestrel::Engine::Scope scope{engine};
    kestrel::AudioClip click;
    kestrel::GameObject* button = nullptr;
    TovikButtonScale* scale = nullptr;
    int clicks = 0;
};

TEST_F(TovikButtonScaleTest, ShrinksOnlyWhileHeldAndPlaysTheClickOnEachPress)
{
    EXPECT_EQ(scale->localScale, (kestrel::Vector3{2, 2, 1}));
    for (int press = 1; press <= 2; ++press) {   // a second press does not shrink it further
        Pointer(Input::EventKind::Down, ON);
        EXPECT_NEAR(Scale().x, 1.9f, 1e-6f);
        EXPECT_NEAR(Scale().z, 0.95f, 1e-6f);
        Pointer(Input::EventKind::Up, ON);
        EXPECT_EQ(Scale(), (kestrel::Vector3{2, 2, 1}));
        EXPECT_EQ(int(audio.plays.size()), press);
    }
    EXPECT_EQ(audio.plays.front().clip, "click");
    EXPECT_EQ(clicks, 2);

    // Released away from the button: back to rest, no click; with the sound off, no clip.
    engine.prefs().SetInt("SoundEnabled", 0);
    Pointer(Input::EventKind::Down, ON);
    Pointer(Input::EventKind::Up, {900, 1500});
    EXPECT_EQ(Scale(), (kestrel::Vector3{2, 2, 1}));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(audio.plays.size(), 2u);
}

}  // namespace
}  // namespace TovikKestrel::testing
