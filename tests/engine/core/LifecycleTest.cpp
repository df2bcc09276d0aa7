// Creation, scene-start, per-frame and destroy hooks: when each runs and in what order.
#include <gtest/gtest.h>

#include <functional>

#include "engine/routine/Routine.h"
#include "tests/engine/core/EngineFixture.h"

namespace kestrel::coretest {
namespace {

using Seq = std::vector<std::string>;

class CoreLifecycleTest : public EngineTest {};

TEST_F(CoreLifecycleTest, AwakeRunsInsideAddComponentWhenActiveAndWaitsForActivationOtherwise)
{
    HookLog liveLog;
    engine.CreateGameObject("live")->AddComponent<Probe>(&liveLog);
    EXPECT_EQ(liveLog.Sequence(), (Seq{"live.Awake", "live.OnEnable"}));

    GameObject* parent = engine.CreateGameObject("parent");
    parent->SetActive(false);
    engine.CreateGameObject("child", parent)->AddComponent<Probe>(&log);
    Probe* off = engine.CreateGameObject("off", parent)->AddComponent<Probe>(&log);
    off->SetEnabled(false);
    StepFrames(2);
    EXPECT_TRUE(log.calls.empty()) << "nothing runs on an object that never was active";

    // Awake runs at activation, for a disabled component too; only enabled ones get OnEnable.
    parent->SetActive(true);
    EXPECT_EQ(log.Sequence(), (Seq{"child.Awake", "child.OnEnable", "off.Awake"}));
    log.Clear();
    StepFrames(1);
    EXPECT_EQ(log.Sequence({"Start", "Update"}), (Seq{"child.Start", "child.Update"}));

    log.Clear();
    off->SetEnabled(true);
    StepFrames(1);
    EXPECT_EQ(log.Sequence({"OnEnable", "Start", "Update"}),
              (Seq{"off.OnEnable", "off.Start", "child.Update", "off.Update"}));
}

TEST_F(CoreLifecycleTest, LeavingAndReenteringTheHierarchyNeverRepeatsAwakeOrStart)
{
    GameObject* root = engine.CreateGameObject("root");
    MakeProbe("leaf", root);
    StepFrames(1);
    log.Clear();

    root->SetActive(false);
    StepFrames(3);
    EXPECT_EQ(log.Sequence(), (Seq{"leaf.OnDisable"})) << "no per-frame hooks while out of the hierarchy";
    log.Clear();

    root->SetActive(true);
    StepFrames(1);
    EXPECT_EQ(log.Sequence({"Awake", "Start", "OnEnable", "Update"}), (Seq{"leaf.OnEnable", "leaf.Update"}));
}

// Reads, in its Awake, whether an object made later by the same scene builder already exists.
class LookAhead : public Behaviour<LookAhead> {
public:
    bool sawLaterObject = false;
    void Awake() override { sawLaterObject = engine().FindIncludingInactive("later") != nullptr; }
};

TEST_F(CoreLifecycleTest, SceneBuildRunsEveryAwakeAfterTheBuilderThenEveryStartBeforeAnyUpdate)
{
    bool awakeDuringBuild = false;
    LookAhead* early = nullptr;
    engine.scenes().Register("Arena", [&](Engine& e) {
        early = e.CreateGameObject("early")->AddComponent<LookAhead>();
        e.CreateGameObject("a")->AddComponent<Probe>(&log);
        e.CreateGameObject("later")->AddComponent<Probe>(&log);
        awakeDuringBuild = !log.calls.empty() || early->HasAwoken();
    });
    engine.scenes().LoadScene("Arena");
    StepFrames(1);

    EXPECT_FALSE(awakeDuringBuild);
    ASSERT_NE(early, nullptr);
    EXPECT_TRUE(early->sawLaterObject);
    // Components run in build order within each pass [ours].
    EXPECT_EQ(log.Sequence({"Awake", "Start", "Update"}),
              (Seq{"a.Awake", "later.Awake", "a.Start", "later.Start", "a.Update", "later.Update"}));
}

// [ours] The creation hooks of a built scene run in component creation order, even when the builder
// comes back to an object made earlier.
TEST_F(CoreLifecycleTest, SceneBuildAwakesComponentsInCreationOrder_Ours)
{
    engine.scenes().Register("Arena", [&](Engine& e) {
        GameObject* manager = e.CreateGameObject("manager");
        GameObject* balance = e.CreateGameObject("balance");
        manager->AddComponent<Probe>(&log);
        balance->AddComponent<Probe>(&log);
        manager->AddComponent<Probe>(&log);
    });
    engine.scenes().LoadScene("Arena");
    StepFrames(1);
    EXPECT_EQ(log.Sequence({"Awake"}), (Seq{"manager.Awake", "balance.Awake", "manager.Awake"}));
    EXPECT_EQ(log.Sequence({"Start"}), (Seq{"manager.Start", "balance.Start", "manager.Start"}));
}

// Where in the frame a new object is made.
enum class SpawnPoint { Start, FixedUpdate, Update, Routine, LateUpdate };

struct SpawnCase {
    const char* name;
    SpawnPoint where;
};

// Makes one "spawned" object (with a Probe) from the chosen point of frame 2 (Start: frame 1).
class Spawner : public Behaviour<Spawner> {
public:
    Spawner(HookLog* log, SpawnPoint where) : log(log), where(where) {}
    HookLog* log;
    SpawnPoint where;
    int spawnFrame = -1;

    void Start() override
    {
        if (where == SpawnPoint::Start)
            Spawn();
        if (where == SpawnPoint::Routine)
            StartRoutine(SpawnNextFrame());
    }
    void FixedUpdate() override { SpawnAt(SpawnPoint::FixedUpdate); }
    void Update() override { SpawnAt(SpawnPoint::Update); }
    void LateUpdate() override { SpawnAt(SpawnPoint::LateUpdate); }

private:
    Routine SpawnNextFrame()
    {
        co_await WaitForFrame();
        Spawn();
    }
    void SpawnAt(SpawnPoint point)
    {
        if (where == point && spawnFrame < 0 && engine().time().frameCount == 2)
            Spawn();
    }
    void Spawn()
    {
        spawnFrame = engine().time().frameCount;
        engine().CreateGameObject("spawned")->AddComponent<Probe>(log);
    }
};

class CoreSpawnedMidFrameTest : public EngineTest, public ::testing::WithParamInterface<SpawnCase> {};

// [ours] An object made once the frame's scene-start pass has begun starts in the next frame.
TEST_P(CoreSpawnedMidFrameTest, AwakesAtOnceAndStartsNextFrameBeforeItsFirstUpdate_Ours)
{
    Spawner* spawner = engine.CreateGameObject("spawner")->AddComponent<Spawner>(&log, GetParam().where);
    StepFrames(4);
    ASSERT_GT(spawner->spawnFrame, 0);
    const int made = spawner->spawnFrame;

    EXPECT_EQ(log.FirstFrame("spawned", "Awake"), made);
    EXPECT_EQ(log.FirstFrame("spawned", "Start"), made + 1);
    EXPECT_EQ(log.FirstFrame("spawned", "Update"), made + 1);
    EXPECT_EQ(log.FirstFrame("spawned", "LateUpdate"), made + 1);
    const int firstFixed = log.FirstFrame("spawned", "FixedUpdate");
    EXPECT_TRUE(firstFixed == -1 || firstFixed > made) << "fixed hook in the frame it was made";
    Seq order = log.Sequence({"Start", "Update"});
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "spawned.Start");
    EXPECT_EQ(order[1], "spawned.Update");
}

INSTANTIATE_TEST_SUITE_P(CreationPoints, CoreSpawnedMidFrameTest,
                         ::testing::Values(SpawnCase{"Start", SpawnPoint::Start},
                                           SpawnCase{"FixedUpdate", SpawnPoint::FixedUpdate},
                                           SpawnCase{"Update", SpawnPoint::Update},
                                           SpawnCase{"Routine", SpawnPoint::Routine},
                                           SpawnCase{"LateUpdate", SpawnPoint::LateUpdate}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoreLifecycleTest, OnDestroyRunsOnlyForComponentsWhoseAwakeRan)
{
    MakeProbe("awoken");
    GameObject* asleep = engine.CreateGameObject("asleep");
    asleep->SetActive(false);
    asleep->AddComponent<Probe>(&log);
    GameObject* holder = engine.CreateGameObject("holder");
    holder->SetActive(false);
    Probe* lone = holder->AddComponent<Probe>(&log);
    StepFrames(1);

    engine.Destroy(engine.Find("awoken"));
    engine.Destroy(asleep);
    engine.Destroy(lone);
    StepFrames(1);

    EXPECT_EQ(log.Sequence({"OnDestroy"}), (Seq{"awoken.OnDestroy"}));
    EXPECT_EQ(engine.FindIncludingInactive("asleep"), nullptr);
    EXPECT_TRUE(holder->Components().empty()) << "the unawoken component is still removed";
}


// What keeps a component that has been looked at from starting, and where it is let go.
enum class Hold { Disabled, Asleep, DeactivatedAfterWaking, MovedUnderInactive };
enum class Release { BetweenFrames, ByEarlierStart, ByLaterStart };

struct HeldCase {
    const char* name;
    Hold hold;
    Release release;
};

void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }

// Logs its Start and then runs its action.
class StartAction : public Behaviour<StartAction> {
public:
    HookLog* log = nullptr;
    std::function<void()> action;
    void Start() override
    {
        log->Add(name(), "Start", engine().time().frameCount);
        if (action)
            action();
    }
};

class CoreHeldStartTest : public EngineTest, public ::testing::WithParamInterface<HeldCase> {};

// A component that was not ready when the start step looked at it starts once it is: in the next
// frame when let go between frames or by an earlier component's Start, in the same step when let go
// by a Start before its place in creation order, exactly once, and not before, although other
// objects enter the hierarchy meanwhile.
TEST_P(CoreHeldStartTest, StartsOnceAtItsPlaceInCreationOrderWhenLetGo)
{
    const HeldCase& c = GetParam();
    auto makeAction = [&](const char* name) {
        auto* a = engine.CreateGameObject(name)->AddComponent<StartAction>();
        a->log = &log;
        a->SetEnabled(false);   // looked at and held too until the test enables it
        return a;
    };
    StartAction* early = makeAction("early");
    GameObject* holder = engine.CreateGameObject("holder");
    holder->SetActive(c.hold != Hold::Asleep);
    Probe* target = MakeProbe("target", c.hold == Hold::MovedUnderInactive ? nullptr : holder);
    StartAction* late = makeAction("late");
    GameObject* other = MakeProbe("other")->gameObject();
    switch (c.hold) {
    case Hold::Disabled: target->SetEnabled(false); break;
    case Hold::Asleep: break;
    case Hold::DeactivatedAfterWaking: holder->SetActive(false); break;
    case Hold::MovedUnderInactive:
        holder->SetActive(false);
        target->transform().SetParent(&holder->transform());
        break;
    }
    const auto letGo = [&] {
        switch (c.hold) {
        case Hold::Disabled: target->SetEnabled(true); break;
        case Hold::Asleep:
        case Hold::DeactivatedAfterWaking: holder->SetActive(true); break;
        case Hold::MovedUnderInactive: target->transform().SetParent(nullptr); break;
        }
    };
    early->action = letGo;
    late->action = letGo;
    StepFrames(2);
    other->SetActive(false);
    other->SetActive(true);   // an activation that lets nothing go
    StepFrames(1);
    ASSERT_EQ(log.Count("target", "Start"), 0);

    const int frame = Frame() + 1;
    switch (c.release) {
    case Release::BetweenFrames: letGo(); break;
    case Release::ByEarlierStart: early->SetEnabled(true); break;
    case Release::ByLaterStart: late->SetEnabled(true); break;
    }
    other->SetActive(false);
    other->SetActive(true);   // so the held ones are looked at again before they are let go
    log.Clear();
    StepFrames(3);
    const std::string by = c.release == Release::ByEarlierStart ? "early" : "late";
    const Seq expected = c.release == Release::BetweenFrames ? Seq{"target.Start"} : Seq{by + ".Start", "target.Start"};
    EXPECT_EQ(log.Sequence({"Start"}), expected);
    EXPECT_EQ(log.FirstFrame("target", "Start"), c.release == Release::ByLaterStart ? frame + 1 : frame);
    EXPECT_EQ(log.FirstFrame("target", "Update"), log.FirstFrame("target", "Start"));
}

INSTANTIATE_TEST_SUITE_P(Holds, CoreHeldStartTest, ::testing::Values(
    HeldCase{"DisabledBetweenFrames", Hold::Disabled, Release::BetweenFrames},
    HeldCase{"DisabledByEarlier", Hold::Disabled, Release::ByEarlierStart},
    HeldCase{"DisabledByLater", Hold::Disabled, Release::ByLaterStart},
    HeldCase{"AsleepBetweenFrames", Hold::Asleep, Release::BetweenFrames},
    HeldCase{"AsleepByEarlier", Hold::Asleep, Release::ByEarlierStart},
    HeldCase{"AsleepByLater", Hold::Asleep, Release::ByLaterStart},
    HeldCase{"DeactivatedBetweenFrames", Hold::DeactivatedAfterWaking, Release::BetweenFrames},
    HeldCase{"DeactivatedByEarlier", Hold::DeactivatedAfterWaking, Release::ByEarlierStart},
    HeldCase{"DeactivatedByLater", Hold::DeactivatedAfterWaking, Release::ByLaterStart},
    HeldCase{"MovedBetweenFrames", Hold::MovedUnderInactive, Release::BetweenFrames},
    HeldCase{"MovedByEarlier", Hold::MovedUnderInactive, Release::ByEarlierStart},
    HeldCase{"MovedByLater", Hold::MovedUnderInactive, Release::ByLaterStart}),
    [](const auto& info) { return std::string(info.param.name); });

// Components started in one start step take part in the frame's passes from then on; one that a
// later Start destroys at once in that step takes part in none.
TEST_F(CoreLifecycleTest, AStartThatDestroysAnEarlierStartedOneLeavesOnlyTheLivingInTheFramesPasses)
{
    MakeProbe("first");
    Probe* doomed = MakeProbe("doomed");
    auto* killer = engine.CreateGameObject("killer")->AddComponent<StartAction>();
    killer->log = &log;
    killer->action = [&] { engine.DestroyImmediate(doomed->gameObject()); };
    MakeProbe("last");
    StepFrames(2);
    EXPECT_EQ(log.Sequence({"Start", "Update", "OnDestroy"}),
              (Seq{"first.Start", "doomed.Start", "killer.Start", "doomed.OnDestroy", "last.Start", "first.Update",
                   "last.Update", "first.Update", "last.Update"}));
}

}  // namespace
}  // namespace kestrel::coretest
