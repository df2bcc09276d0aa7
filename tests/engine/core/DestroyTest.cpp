// Destroying objects: when it happens, what goes with it, and what handles read afterwards.
#include <gtest/gtest.h>

#include "tests/engine/core/EngineFixture.h"

namespace kestrel::coretest {
namespace {

using Seq = std::vector<std::string>;

class CoreDestroyTest : public EngineTest {};

// The killer is made first, so its Update runs before the victim's and the request is already
// pending when the victim updates. The victim's missing LateUpdate shows the object goes between
// the two passes.
TEST_F(CoreDestroyTest, RequestInUpdateIsCarriedOutAtThePumpAndTheObjectStaysUsableUntilThen)
{
    Probe* killer = MakeProbe("killer");
    Probe* victim = MakeProbe("victim");
    Ref<GameObject> victimRef(victim->gameObject());
    Ref<Probe> victimProbe(victim);
    bool foundAfterRequest = false;
    killer->onUpdate = [&](Probe& self) {
        // Frames count from 1, so this acts in the second step only, after the victim has been
        // through one whole frame.
        if (self.engine().time().frameCount != 2)
            return;
        self.engine().Destroy(victimRef.Get());
        // Read in the same call that made the request: both the lookup by name and the handle must
        // still reach the object.
        foundAfterRequest = self.engine().Find("victim") == victimRef.Get() && victimRef;
    };
    StepFrames(1);
    // Drops frame 1, so the sequence below holds frame 2 alone.
    log.Clear();
    StepFrames(1);

    EXPECT_TRUE(foundAfterRequest);
    // The victim's own Update still runs in the request frame; its LateUpdate does not.
    EXPECT_EQ(log.Sequence({"Update", "LateUpdate", "OnDestroy"}),
              (Seq{"killer.Update", "victim.Update", "victim.OnDestroy", "killer.LateUpdate"}));
    EXPECT_FALSE(victimRef);
    EXPECT_EQ(victimRef, nullptr);
    EXPECT_FALSE(victimProbe);
    EXPECT_EQ(engine.Find("victim"), nullptr);
}

// Destroys its own object from LateUpdate in frame 2.
class LateSelfDestroyer : public Behaviour<LateSelfDestroyer> {
public:
    void LateUpdate() override
    {
        if (engine().time().frameCount == 2)
            engine().Destroy(gameObject());
    }
};

TEST_F(CoreDestroyTest, RequestInLateUpdateIsCarriedOutBeforeTheFrameEnds)
{
    GameObject* o = engine.CreateGameObject("late");
    o->AddComponent<LateSelfDestroyer>();
    // LateSelfDestroyer logs nothing, so a Probe on the same object records the frame of its
    // OnDestroy.
    o->AddComponent<Probe>(&log);
    Ref<GameObject> ref(o);
    // Stops at the very frame of the request. If the destruction slipped to the next frame, the
    // handle would still be live here.
    StepFrames(2);
    EXPECT_FALSE(ref);
    EXPECT_EQ(log.FirstFrame("late", "OnDestroy"), 2);
}

TEST_F(CoreDestroyTest, ChildrenGoWithTheirParentAndAChildAloneLeavesItsParent)
{
    GameObject* parent = engine.CreateGameObject("parent");
    GameObject* child = engine.CreateGameObject("child", parent);
    GameObject* grandchild = engine.CreateGameObject("grandchild", child);
    grandchild->AddComponent<Probe>(&log);
    GameObject* other = engine.CreateGameObject("other", parent);
    Ref<GameObject> parentRef(parent), childRef(child), grandchildRef(grandchild), otherRef(other);

    // Takes one of two children, so the parent's count must fall to 1 and the remaining child must
    // move to index 0 or stay there.
    engine.Destroy(other);
    StepFrames(1);
    EXPECT_FALSE(otherRef);
    ASSERT_TRUE(parentRef);
    ASSERT_EQ(parent->transform().childCount(), 1);
    EXPECT_EQ(parent->transform().GetChild(0)->gameObject(), child);

    engine.Destroy(parent);
    EXPECT_TRUE(grandchildRef) << "nothing goes before the routine step";
    StepFrames(1);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(grandchildRef);
    // Only the grandchild carries a Probe. One call shows that the hook reaches two levels down
    // and isn't repeated on the way.
    EXPECT_EQ(log.Count("grandchild", "OnDestroy"), 1);
    EXPECT_EQ(engine.ObjectCount(), 0);
}

TEST_F(CoreDestroyTest, DestroyingTwiceOrAfterTheObjectIsGoneDoesNothing)
{
    Probe* p = MakeProbe("twice");
    Ref<GameObject> ref(p->gameObject());
    MakeProbe("bystander");
    engine.Destroy(ref.Get());
    engine.Destroy(ref.Get());
    // A delayed request on top of two pending ones. It would fall due at frame 30, long after the
    // object is gone.
    engine.Destroy(ref.Get(), 0.5f);
    StepFrames(1);
    // The handle reads none by now, so this request has no object to act on.
    engine.Destroy(ref.Get());
    // One second of frames, enough to pass the end of the 0.5 s delay and show that it does
    // nothing.
    StepFrames(60);
    EXPECT_EQ(log.Count("twice", "OnDestroy"), 1);
    EXPECT_EQ(log.Count("bystander", "OnDestroy"), 0);
    EXPECT_EQ(engine.ObjectCount(), 1);
}

// The expected frame is delay / timeScale * 60: 0.5 s at double speed gives 15, at half speed 60.
// With time stopped the delay never ends, and -1 matches what FirstFrame returns for a hook that
// never ran.
struct DelayCase {
    const char* name;
    float timeScale;
    float delay;
    int frame;   // the frame of destruction at 60 frames a second; -1 for none within 10 s
};

class CoreDelayedDestroyTest : public EngineTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(CoreDelayedDestroyTest, CountsGameSeconds)
{
    const DelayCase& c = GetParam();
    engine.time().timeScale = c.timeScale;
    Ref<GameObject> ref(MakeProbe("doomed")->gameObject());
    engine.Destroy(ref.Get(), c.delay);
    // Ten seconds of frames, so the longest case, due at frame 540, still fits.
    StepFrames(600);
    EXPECT_EQ(log.FirstFrame("doomed", "OnDestroy"), c.frame);
    EXPECT_EQ(bool(ref), c.frame < 0);
}

// A delay ending on a frame boundary ends on that frame, as a wait of the same length does [ours].
INSTANTIATE_TEST_SUITE_P(Delays, CoreDelayedDestroyTest,
                         ::testing::Values(DelayCase{"HalfSecond", 1, 0.5f, 30},
                                           DelayCase{"TwoSeconds", 1, 2.0f, 120},
                                           DelayCase{"NineSeconds", 1, 9.0f, 540},
                                           DelayCase{"DoubleSpeed", 2, 0.5f, 15},
                                           DelayCase{"HalfSpeed", 0.5f, 0.5f, 60},
                                           DelayCase{"Paused", 0, 0.5f, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first three delays are asked for longest first, so serving them in request order would give
// the wrong frames.
TEST_F(CoreDestroyTest, DelayedDestroysGoEachAtItsOwnTimeWhateverOrderTheyWereAskedIn)
{
    for (const char* name : {"late", "soon", "gone", "asked later"})
        MakeProbe(name);
    engine.Destroy(engine.Find("late"), 1.0f);
    engine.Destroy(engine.Find("soon"), 0.5f);
    engine.Destroy(engine.Find("gone"), 0.25f);
    engine.Destroy(engine.Find("gone"));   // at once, before its delay ends
    StepFrames(10);
    // Asked after frame 10, so it is due at 10 + 30 = 40, between two requests made before it.
    engine.Destroy(engine.Find("asked later"), 0.5f);
    StepFrames(60);
    EXPECT_EQ(log.FirstFrame("gone", "OnDestroy"), 1);
    EXPECT_EQ(log.FirstFrame("soon", "OnDestroy"), 30);
    EXPECT_EQ(log.FirstFrame("asked later", "OnDestroy"), 40);
    EXPECT_EQ(log.FirstFrame("late", "OnDestroy"), 60);
}

TEST_F(CoreDestroyTest, DestroyedComponentLeavesItsObjectAndItsHandleReadsNone)
{
    GameObject* o = engine.CreateGameObject("host");
    Probe* p = o->AddComponent<Probe>(&log);
    Ref<Probe> ref(p);
    StepFrames(1);
    engine.Destroy(p);
    // Repeats the request while the first is pending; OnDestroy must still run just once.
    engine.Destroy(p);
    // Two frames, so that an Update in frame 3 would raise the count below to 3.
    StepFrames(2);
    EXPECT_FALSE(ref);
    EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(log.Count("host", "OnDestroy"), 1);
    EXPECT_EQ(log.Count("host", "Update"), 2) << "requested between frames: gone in the routine step after Update";
}

}  // namespace
}  // namespace kestrel::coretest
