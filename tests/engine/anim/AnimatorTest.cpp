// The animation controller as the unit code relies on it: the switch waits for the next advance,
// playing the current state does not restart it, one-shots fire once and hold, loops fire once per
// loop, time scale 0 freezes, and events reach every receiver on the object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/core/Engine.h"

namespace kestrel {
namespace {

constexpr double FRAME = 0.1;   // a coarse step keeps the event arithmetic readable

class Listener : public Behaviour<Listener>, public AnimationEventReceiver {
public:
    std::vector<std::string> heard;
    void OnAnimationEvent(const std::string& name) override { heard.push_back(name); }
};

std::vector<AnimatorState> UnitStates()
{
    return {
        {"idle", {"idle", 1.0f, true, {}}},
        {"attack", {"attack", 0.5f, true, {{"AttackAnimEvent", 0.25f}}}},
        {"die", {"die", 0.3f, false, {{"Dead", 0.3f}}}},
    };
}

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.AddSystem<AnimatorSystem>(engine);
        GameObject* o = engine.CreateGameObject("unit");
        animator = o->AddComponent<Animator>(UnitStates());
        listener = o->AddComponent<Listener>();
        second = o->AddComponent<Listener>();
        engine.Step(FRAME);
    }
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            engine.Step(FRAME);
    }

    Engine engine;
    Engine::Scope scope{engine};
    Animator* animator = nullptr;
    Listener* listener = nullptr;
    Listener* second = nullptr;
};

TEST_F(AnimatorTest, SwitchAppliesAtTheNextAdvanceAndTheLastRequestWins)
{
    EXPECT_EQ(animator->CurrentStateName(), "idle");
    animator->Play("die");
    animator->Play("attack");
    EXPECT_EQ(animator->CurrentStateName(), "idle");
    Run(1);
    EXPECT_EQ(animator->CurrentStateName(), "attack");
    animator->Play("no such state");   // logged and ignored
    Run(1);
    EXPECT_EQ(animator->CurrentStateName(), "attack");
}

TEST_F(AnimatorTest, LoopingClipFiresOncePerLoopAndPlayingItAgainDoesNotRestart)
{
    animator->Play("attack");
    Run(3);   // 0.3 s: the event at 0.25 fired once
    EXPECT_EQ(listener->heard.size(), 1u);
    animator->Play("attack");   // already current: continues
    Run(5);   // 0.8 s: the second loop's event at 0.75 fired
    EXPECT_EQ(listener->heard.size(), 2u);
    EXPECT_NEAR(animator->NormalizedTime(), 1.6f, 1e-4f);
    EXPECT_EQ(second->heard, listener->heard);   // every receiver on the object hears it
}

TEST_F(AnimatorTest, OneShotFiresOnceAndHoldsItsLastPose)
{
    animator->Play("die");
    Run(10);
    EXPECT_EQ(listener->heard, std::vector<std::string>{"Dead"});
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 1.0f);
}

TEST_F(AnimatorTest, PlayingWithATimeRestartsEvenTheCurrentState)
{
    animator->Play("die");
    Run(10);                     // held at its last pose
    animator->Play("die");       // current: continues, nothing more fires
    Run(1);
    EXPECT_EQ(listener->heard.size(), 1u);
    animator->Play("die", 0);    // a pop-up's replay [ours]
    Run(1);
    EXPECT_NEAR(animator->NormalizedTime(), 0.1f / 0.3f, 1e-4f);
    Run(5);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"Dead", "Dead"}));
    animator->Play("attack", 0.5f);   // another state, from its middle
    Run(1);
    EXPECT_NEAR(animator->NormalizedTime(), 0.5f + 0.1f / 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, ManyLoopsInOneAdvanceFireEachTime)
{
    animator->Play("attack");
    engine.time().maximumDeltaTime = 10;
    engine.Step(FRAME);   // switch, first 0.1 s
    engine.Step(1.6);     // 0.1 → 1.7: events at 0.25, 0.75, 1.25
    EXPECT_EQ(listener->heard.size(), 3u);
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesTheClip)
{
    animator->Play("attack");
    engine.time().timeScale = 0;
    Run(20);
    EXPECT_EQ(animator->CurrentStateName(), "attack");   // the switch itself still happens
    EXPECT_TRUE(listener->heard.empty());
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.0f);
}

TEST_F(AnimatorTest, DisabledControllerStandsStill)
{
    animator->Play("attack");
    animator->SetEnabled(false);
    Run(10);
    EXPECT_TRUE(listener->heard.empty());
}

TEST_F(AnimatorTest, ReceiverDestroyingItsObjectStopsFurtherEvents)
{
    class Destroyer : public Behaviour<Destroyer>, public AnimationEventReceiver {
    public:
        void OnAnimationEvent(const std::string&) override { Engine::Current().DestroyImmediate(gameObject()); }
    };
    GameObject* o = engine.CreateGameObject("doomed");
    auto* a = o->AddComponent<Animator>(UnitStates());
    o->AddComponent<Destroyer>();
    Ref<Listener> after(o->AddComponent<Listener>());
    a->Play("attack");
    engine.time().maximumDeltaTime = 10;
    engine.Step(FRAME);
    engine.Step(2.0);   // several events due, the first destroys the object
    EXPECT_FALSE(after);
}

}  // namespace
}  // namespace kestrel
