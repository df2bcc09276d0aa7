// The small widgets: the delayed fade-in of a text, the frame-rate label, the version and build-time
// labels, the pulse of a buy button's holder, and the object that faces the camera.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "ui/BuildTimeText.h"
#include "ui/ButtonPulse.h"
#include "ui/DelayDisplay.h"
#include "ui/FpsText.h"
#include "ui/LookAtCamera.h"
#include "ui/VersionText.h"

namespace TovikKestrel::testing {
namespace {

// Each test builds its own few objects in a bare engine and moves time by calling Step, so the
// expected values follow from the number of frames.
class WidgetsTest : public ::testing::Test {
protected:
    static constexpr double FRAME = 0.25;   // a frame time exact in binary, so sums compare exactly

    kestrel::GameObject* Label(const std::string& name)
    {
        kestrel::GameObject* o = engine.CreateGameObject(name);
        o->AddComponent<kestrel::UiRect>()->size = {200, 50};
        // A text no widget would write, so a label found empty was cleared by its widget.
        o->AddComponent<kestrel::Text>()->text = "?";
        return o;
    }
    const std::string& TextOf(kestrel::GameObject* o) { return o->GetComponent<kestrel::Text>()->text; }
    float AlphaOf(kestrel::GameObject* o) { return o->GetComponent<kestrel::Text>()->color.a; }

    kestrel::Engine engine;
    // Built from the engine, so it must be declared after it; it is then also destroyed first.
    kestrel::Engine::Scope scope{engine};
};

TEST_F(WidgetsTest, DelayDisplayWaitsThenFadesInOverItsDuration)
{
    struct Case {
        float delay, duration;
        std::vector<float> alphas;   // after each frame, the first being the scene-start frame
    };
    const Case cases[] = {
        {0.5f, 1.0f, {0, 0, 0.25f, 0.5f, 0.75f, 1, 1}},
        {0, 1.0f, {0.25f, 0.5f, 0.75f, 1, 1}},   // no delay: the fade starts in the first frame
        {0.5f, 0, {0, 0, 1, 1}},                 // no fade time: shown at once after the delay
        {0, 0, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "delay " << c.delay << " duration " << c.duration);
        kestrel::GameObject* o = Label("hint");
        auto* fade = o->AddComponent<DelayDisplay>();
        fade->delay = c.delay;
        fade->duration = c.duration;
        std::vector<float> alphas;
        for (size_t i = 0; i < c.alphas.size(); ++i) {
            engine.Step(FRAME);
            alphas.push_back(AlphaOf(o));
        }
        // Compared exactly, which works because the frame time and the listed alphas are all exact
        // in binary.
        EXPECT_EQ(alphas, c.alphas);
        // Each case starts with a new label, so no elapsed time carries over from the one before.
        engine.DestroyImmediate(o);
    }
}

TEST_F(WidgetsTest, DelayDisplayStartsWhenItsScreenFirstShows)
{
    kestrel::GameObject* screen = engine.CreateGameObject("WinMenu");
    kestrel::GameObject* o = Label("NoThanks");
    o->transform().SetParent(&screen->transform());
    auto* fade = o->AddComponent<DelayDisplay>();
    fade->delay = 0.5f;
    fade->duration = 0.5f;
    screen->SetActive(false);
    // Two seconds hidden, longer than delay and fade together: a clock that ran while hidden would
    // show the text fully opaque at once.
    for (int i = 0; i < 8; ++i)
        engine.Step(FRAME);
    screen->SetActive(true);
    std::vector<float> alphas;
    for (int i = 0; i < 4; ++i) {
        engine.Step(FRAME);
        alphas.push_back(AlphaOf(o));
    }
    // Counted from the moment of showing: 0.25 s and 0.5 s are still within the delay, 0.75 s is
    // halfway through the fade and 1 s is its end.
    EXPECT_EQ(alphas, (std::vector<float>{0, 0, 0.5f, 1}));
}

TEST_F(WidgetsTest, FpsTextFirstShowsAfterOneFrameMoreThanItsCount)
{
    kestrel::GameObject* o = Label("FpsText");
    auto* fps = o->AddComponent<TovikSDK::FpsText>();
    if (!kestrel::Platform::IsDevelopmentBuild()) {   // a release build neither counts nor shows
        for (int i = 0; i < 31; ++i)
            engine.Step(1.0 / 64);
        EXPECT_EQ(TextOf(o), "");
        EXPECT_EQ(fps->_count, 0);
        return;
    }
    // If scaled time were counted, each frame would last 1/32 s and the label would read 32
    // instead of 64.
    engine.time().timeScale = 2;   // a fast-forwarded battle does not change the frame rate shown
    std::vector<std::string> shown;
    for (int i = 0; i < 31; ++i) {
        engine.Step(1.0 / 64);
        shown.push_back(TextOf(o));
    }
    EXPECT_EQ(shown[0], "");
    EXPECT_EQ(shown[29], "");   // 30 frames counted, not yet more than countMax
    // The 31st frame passes the limit: 31 frames in 31/64 s make 64.
    EXPECT_EQ(shown[30], "64");
    EXPECT_EQ(fps->_count, 0);
    EXPECT_EQ(fps->_time, 0);
    // Both counters went back to zero, so the second batch stands alone. Carried over, 62 frames
    // in 31/64 + 31/32 s would give about 43 instead of 32.
    for (int i = 0; i < 31; ++i)
        engine.Step(1.0 / 32);
    EXPECT_EQ(TextOf(o), "32");
}

TEST_F(WidgetsTest, VersionAndBuildTimeLabels)
{
    kestrel::GameObject* version = Label("VersionText");
    version->AddComponent<TovikSDK::VersionText>();
    kestrel::GameObject* built = Label("BuildTimeText");
    built->AddComponent<TovikSDK::BuildTimeText>();
    engine.Step(FRAME);
    EXPECT_EQ(TextOf(version), "Ver " + kestrel::Platform::AppVersion());
    const std::optional<std::string> resource = kestrel::Platform::TextResource("BuildTime");
    // Stops the test here when no build time is packaged, since the value is dereferenced next and
    // put back later.
    ASSERT_TRUE(resource);
    EXPECT_EQ(TextOf(built), *resource);

    kestrel::Platform::SetTextResource("BuildTime", std::nullopt);
    kestrel::GameObject* without = Label("BuildTimeText");
    without->AddComponent<TovikSDK::BuildTimeText>();
    engine.Step(FRAME);
    // The resource is set through static calls and outlives this test's engine, so it is put back
    // for later tests. The step above comes first, as the label reads the text when it starts.
    kestrel::Platform::SetTextResource("BuildTime", resource);
    EXPECT_EQ(TextOf(without), "unknown");
}

// The resting scale is 2, not 1, so a pulse that ignored it or reset to 1 would be caught.
TEST_F(WidgetsTest, PulseSwellsFromTheRestingScaleAndReturnsToItWhenSwitchedOff)
{
    kestrel::GameObject* holder = engine.CreateGameObject("ShooterButtonCoinHolder");
    holder->transform().SetLocalScale({2, 2, 2});
    auto* pulse = holder->AddComponent<ButtonPulse>();
    pulse->period = 1;
    pulse->amplitude = 0.1f;
    EXPECT_FLOAT_EQ(pulse->FactorAt(0), 1);
    EXPECT_FLOAT_EQ(pulse->FactorAt(0.5f), 1.1f);
    EXPECT_FLOAT_EQ(pulse->FactorAt(1), 1);
    engine.Step(FRAME);
    engine.Step(FRAME);   // half a period in
    // Two frames of 0.25 s are half of the 1 s period, where the factor peaks: 2 * 1.1 = 2.2.
    EXPECT_FLOAT_EQ(holder->transform().localScale().x, 2.2f);
    pulse->SetEnabled(false);
    // Checked before another step: switching off restores the scale at once. The step after it
    // shows that the pulse no longer runs.
    EXPECT_EQ(holder->transform().localScale(), (kestrel::Vector3{2, 2, 2}));
    engine.Step(FRAME);
    EXPECT_EQ(holder->transform().localScale(), (kestrel::Vector3{2, 2, 2}));
}

TEST_F(WidgetsTest, LookAtCameraFacesTheCameraWithoutItsSidewaysOffset)
{
    kestrel::GameObject* cam = engine.CreateGameObject("MainCamera");
    cam->AddComponent<kestrel::Camera>()->isMain = true;
    cam->transform().SetPosition({5, 10, -8});
    kestrel::GameObject* bar = engine.CreateGameObject("PlayerCanvas");
    bar->transform().SetPosition({1, 2, 0});
    bar->AddComponent<LookAtCamera>();
    engine.Step(FRAME);
    const kestrel::Vector3 forward = bar->transform().forward();
    // From bar to camera is (4, 8, -8). With the sideways 4 dropped it is (0, 8, -8), or about (0,
    // 0.707, -0.707) at unit length.
    const kestrel::Vector3 expected = kestrel::Vector3{0, 8, -8}.Normalized();
    EXPECT_NEAR(forward.x, expected.x, 1e-5f);
    EXPECT_NEAR(forward.y, expected.y, 1e-5f);
    EXPECT_NEAR(forward.z, expected.z, 1e-5f);

    // In a run that shows no frames a bar asks for no frame hook once it wakes, and stays as it is.
    TurnlessBars turnless;
    // Registered before the second bar exists, because the bar makes its choice as it wakes.
    engine.SetService<TurnlessBars>(&turnless);
    kestrel::GameObject* unseen = engine.CreateGameObject("PlayerCanvas");
    unseen->transform().SetPosition({1, 2, 0});
    auto* look = unseen->AddComponent<LookAtCamera>();
    engine.Step(FRAME);
    EXPECT_EQ(look->AskedFrameHooks(), 0u);
    EXPECT_EQ(unseen->transform().rotation(), kestrel::Quaternion::Identity());
}

}  // namespace
}  // namespace TovikKestrel::testing
