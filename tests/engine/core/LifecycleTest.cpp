// Creation, scene-start, per-frame and destroy hooks: when each runs and in what order.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kestrel::coretest
