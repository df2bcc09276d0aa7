// The frame clock: delta clamping and scaling, and how many fixed steps a frame runs.
#include <gtest/gtest.h>

#include "tests/engine/core/EngineFixture.h"

namespace kestrel::coretest {
namespace {

class CoreTimeTest : public EngineTest {};

// One kind of frame, in seconds: the real time passed to each step, and the two deltas the clock
// should then show.
struct DeltaCase {
    const char* name;
    double realDelta;
    float timeScale;
    float deltaTime;
    float unscaledDeltaTime;
};

class CoreFrameDeltaTest : public EngineTest, public ::testing::WithParamInterface<DeltaCase> {};

// deltaTime = min(real, 1/3 s) x scale; the unscaled delta is clamped the same way [ours].
TEST_P(CoreFrameDeltaTest, ClampsToAThirdOfASecondThenScales_UnscaledClampOurs)
{
    const DeltaCase& c = GetParam();
    engine.time().timeScale = c.timeScale;
    // Two frames, so that the running totals are checked as well: with a real delta of 1.0 at
    // normal speed, time ends at 2/3, not 2.
    StepFrames(2, c.realDelta);
    EXPECT_FLOAT_EQ(engine.time().deltaTime, c.deltaTime);
    EXPECT_FLOAT_EQ(engine.time().unscaledDeltaTime, c.unscaledDeltaTime);
    EXPECT_NEAR(engine.time().time, 2.0 * c.deltaTime, 1e-6);
    EXPECT_NEAR(engine.time().unscaledTime, 2.0 * c.unscaledDeltaTime, 1e-6);
}

// At double speed a 1.0 s frame is first cut to 1/3 and then doubled to 2/3. The clamp comes
// before the scale, so a scaled delta may exceed a third of a second.
INSTANTIATE_TEST_SUITE_P(Deltas, CoreFrameDeltaTest,
                         ::testing::Values(DeltaCase{"Normal", 0.02, 1, 0.02f, 0.02f},
                                           DeltaCase{"LongFrameClamped", 1.0, 1, 1.0f / 3, 1.0f / 3},
                                           DeltaCase{"LongFrameAtDoubleSpeed", 1.0, 2, 2.0f / 3, 1.0f / 3},
                                           DeltaCase{"HalfSpeed", 0.1, 0.5f, 0.05f, 0.1f},
                                           DeltaCase{"Paused", 0.1, 0, 0, 0.1f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts fixed and per-frame hooks, and records the fixed steps of each frame.
class StepCounter : public Behaviour<StepCounter> {
public:
    int fixedSteps = 0;
    int updates = 0;
    std::vector<int> fixedPerFrame;
    void FixedUpdate() override { ++fixedSteps; }
    void Update() override
    {
        ++updates;
        // Relies on a frame's fixed steps running before its Update: the difference from the last
        // total is then this frame's share. Totals of 2 and 5 are recorded as 2 and 3.
        fixedPerFrame.push_back(fixedSteps - lastFixed);
        lastFixed = fixedSteps;
    }
private:
    int lastFixed = 0;
};

struct FixedCase {
    const char* name;
    double realDelta;
    float timeScale;
    int frames;
    int fixedSteps;   // steps run while fixedTime + 0.02 <= game time
};

class CoreFixedStepTest : public EngineTest, public ::testing::WithParamInterface<FixedCase> {};

TEST_P(CoreFixedStepTest, RunsEveryWholeStepThatFitsIntoGameTime)
{
    const FixedCase& c = GetParam();
    engine.time().timeScale = c.timeScale;
    auto* counter = engine.CreateGameObject("counter")->AddComponent<StepCounter>();
    StepFrames(c.frames, c.realDelta);
    EXPECT_EQ(counter->fixedSteps, c.fixedSteps);
    EXPECT_EQ(counter->updates, c.frames) << "per-frame hooks run whatever the scale";
}

// One 0.05 s frame has room for steps at 0.02 and 0.04; two frames reach 0.10 and so 5 steps. The
// clamped frame gives 1/3 s, which holds 16 whole steps. The 60 fps cases end right on a step
// boundary, so rounding that builds up over 60 or 600 frames must not cost the last step.
INSTANTIATE_TEST_SUITE_P(Frames, CoreFixedStepTest,
                         ::testing::Values(FixedCase{"OneFrameOf50ms", 0.05, 1, 1, 2},
                                           FixedCase{"TwoFramesOf50ms", 0.05, 1, 2, 5},
                                           FixedCase{"OneSecondAt60fps", 1.0 / 60, 1, 60, 50},
                                           FixedCase{"OneSecondAtDoubleSpeed", 1.0 / 60, 2, 60, 100},
                                           FixedCase{"Paused", 1.0 / 60, 0, 60, 0},
                                           FixedCase{"ClampedLongFrame", 1.0, 1, 1, 16},
                                           FixedCase{"TenSecondsAt60fps", 1.0 / 60, 1, 600, 500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoreTimeTest, FiftyMillisecondFramesAlternateTwoAndThreeFixedSteps)
{
    auto* counter = engine.CreateGameObject("counter")->AddComponent<StepCounter>();
    StepFrames(6, 0.05);
    // The 0.01 s left over after the first frame is carried on, not dropped: totals after each
    // 0.05 s are 2, 5, 7, 10, 12 and 15.
    EXPECT_EQ(counter->fixedPerFrame, (std::vector<int>{2, 3, 2, 3, 2, 3}));
}

// Sets the time scale from its Update in the chosen frame and records each frame's delta.
class ScaleSetter : public Behaviour<ScaleSetter> {
public:
    std::vector<float> deltas;
    void Update() override
    {
        // Recorded before the scale is written, so frame 2 still shows 0.05 and the first zero
        // appears in frame 3.
        deltas.push_back(engine().time().deltaTime);
        if (engine().time().frameCount == 2)
            engine().time().timeScale = 0;
    }
};

TEST_F(CoreTimeTest, TimeScaleSetDuringAFrameAppliesFromTheNextFrameAndStopsFixedSteps)
{
    auto* setter = engine.CreateGameObject("setter")->AddComponent<ScaleSetter>();
    auto* counter = engine.CreateGameObject("counter")->AddComponent<StepCounter>();
    StepFrames(2, 0.05);
    // Taken after frame 2, the frame that sets the scale to zero; the three frames that follow are
    // all paused.
    const int before = counter->fixedSteps;
    StepFrames(3, 0.05);
    EXPECT_EQ(setter->deltas, (std::vector<float>{0.05f, 0.05f, 0, 0, 0}));
    EXPECT_EQ(counter->fixedSteps, before);
    // Game time stops at the two frames of 0.05 s, while unscaled time counts all five and reaches
    // 0.25.
    EXPECT_NEAR(engine.time().time, 0.1, 1e-9);
    EXPECT_NEAR(engine.time().unscaledTime, 0.25, 1e-9);
}

}  // namespace
}  // namespace kestrel::coretest
