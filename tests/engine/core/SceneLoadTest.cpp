// Scene loads: when they take effect, what survives them, and what references to the old scene read.
#include <gtest/gtest.h>

#include <map>

#include "engine/routine/Routine.h"
#include "tests/engine/core/EngineFixture.h"

namespace kestrel::coretest {
namespace {

using Seq = std::vector<std::string>;

// Remembers an object of the old scene and how many times it was updated.
class Keeper : public Behaviour<Keeper> {
public:
    Ref<GameObject> remembered;
    int updates = 0;
    int awakes = 0;
    int starts = 0;
    void Awake() override { ++awakes; }
    void Start() override { ++starts; }
    void Update() override { ++updates; }
};

// Destroys another object from its own OnDestroy.
class TakesAlong : public Behaviour<TakesAlong> {
public:
    Ref<GameObject> other;
    // Runs while the load is clearing the old scene, so the request to destroy comes in the middle
    // of that work.
    void OnDestroy() override { engine().Destroy(other.Get()); }
};

class CoreSceneLoadTest : public EngineTest {
protected:
    CoreSceneLoadTest()
    {
        // The builders run when a load takes effect, not when it is requested, so builds tells a
        // pending or dropped request from a real load. They capture this, to reach builds and log.
        for (const char* scene : {"Menu", "Game", "Shop"})
            engine.scenes().Register(scene, [this, scene](Engine& e) {
                ++builds[scene];
                e.CreateGameObject(std::string(scene) + "Root")->AddComponent<Probe>(&log);
            });
    }
    // One stepped frame both swaps the scene and runs the new scene's first full frame. Whatever
    // survives the load therefore gets one more Update from this call.
    void Load(const std::string& scene)
    {
        engine.scenes().LoadScene(scene);
        StepFrames(1);
    }
    std::map<std::string, int> builds;
};

TEST_F(CoreSceneLoadTest, RequestTakesEffectAtTheNextFrameAndTheCurrentFrameFinishesInTheOldScene)
{
    Load("Menu");
    Probe* menu = engine.Find("MenuRoot")->GetComponent<Probe>();
    menu->onUpdate = [](Probe& self) {
        // Frame 1 was spent in Load("Menu"), so the request is made in the single frame stepped
        // below, from the middle of its Update pass.
        if (self.engine().time().frameCount == 2)
            self.engine().scenes().LoadScene("Game");
    };
    log.Clear();
    StepFrames(1);
    const std::vector<std::string> hooks{"Awake", "OnEnable", "Start", "Update", "LateUpdate", "OnDestroy"};
    EXPECT_EQ(log.Sequence(hooks), (Seq{"MenuRoot.Update", "MenuRoot.LateUpdate"}));
    EXPECT_EQ(engine.scenes().ActiveSceneName(), "Menu");
    // Still zero although the request is already made: the new scene is not built early.
    EXPECT_EQ(builds["Game"], 0);

    log.Clear();
    StepFrames(1);
    // Old destroy hooks, new creation hooks, scene-start hooks, then a full frame.
    EXPECT_EQ(log.Sequence(hooks), (Seq{"MenuRoot.OnDestroy", "GameRoot.Awake", "GameRoot.OnEnable", "GameRoot.Start",
                                   "GameRoot.Update", "GameRoot.LateUpdate"}));
    EXPECT_EQ(engine.scenes().ActiveSceneName(), "Game");
}

TEST_F(CoreSceneLoadTest, LastRequestOfAFrameWins_Ours)
{
    Load("Menu");
    engine.scenes().LoadScene("Game");
    engine.scenes().LoadScene("Shop");
    StepFrames(1);
    EXPECT_EQ(engine.scenes().ActiveSceneName(), "Shop");
    // The replaced request is dropped without being built, not built and then torn down.
    EXPECT_EQ(builds["Game"], 0);
    EXPECT_EQ(builds["Shop"], 1);
    EXPECT_EQ(engine.Find("MenuRoot"), nullptr);
    EXPECT_NE(engine.Find("ShopRoot"), nullptr);
}

// Never ends by itself, and adds one each time it is resumed after a wait. The int behind count
// must stay alive for as long as frames are stepped.
Routine CountFrames(int* count)
{
    for (;;) {
        co_await WaitForFrame();
        ++*count;
    }
}

TEST_F(CoreSceneLoadTest, SurvivorKeepsStateAndRoutinesGetsNoNewHooksAndLosesItsOldSceneReferences)
{
    Load("Menu");
    GameObject* survivor = engine.CreateGameObject("survivor");
    GameObject* survivorChild = engine.CreateGameObject("survivorChild", survivor);
    Keeper* keeper = survivorChild->AddComponent<Keeper>();
    keeper->remembered = engine.Find("MenuRoot");
    engine.DontDestroyOnLoad(survivorChild);   // marks the whole tree from its root
    int survivorTicks = 0;
    keeper->StartRoutine(CountFrames(&survivorTicks));
    // Gives Start and the routine time to run before the counts are noted, so that a later change
    // in them comes from the load frame alone.
    StepFrames(3);
    // The reference has to be live here, or its being empty after the load would prove nothing.
    ASSERT_TRUE(keeper->remembered);
    const int updatesBefore = keeper->updates;
    const int ticksBefore = survivorTicks;

    Load("Game");
    EXPECT_FALSE(keeper->remembered);
    Ref<Keeper> keeperRef(keeper);
    ASSERT_TRUE(keeperRef);
    EXPECT_EQ(keeper->awakes, 1);
    EXPECT_EQ(keeper->starts, 1);
    // The one extra Update belongs to the load frame itself, while Awake and Start stay at one
    // call: surviving a load does not create the component again.
    EXPECT_EQ(keeper->updates, updatesBefore + 1);
    EXPECT_EQ(survivorTicks, ticksBefore + 1) << "the survivor's routine runs on through the load";
    EXPECT_EQ(engine.Find("survivorChild"), survivorChild);
}

TEST_F(CoreSceneLoadTest, ReloadingTheSameSceneMakesFreshObjects)
{
    Load("Menu");
    // A Ref rather than a raw pointer, because the new object has the same name and could even be
    // given the old one's address.
    Ref<GameObject> first(engine.Find("MenuRoot"));
    Load("Menu");
    EXPECT_FALSE(first);
    GameObject* second = engine.Find("MenuRoot");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(builds["Menu"], 2);
    EXPECT_EQ(log.Count("MenuRoot", "Awake"), 2);
    EXPECT_EQ(log.Count("MenuRoot", "OnDestroy"), 1);
    // Only the new root is left, so reloads do not pile up objects.
    EXPECT_EQ(engine.ObjectCount(), 1);
}

TEST_F(CoreSceneLoadTest, SurvivorDestroyedByAnOldSceneObjectOnItsWayOutIsGoneAfterTheLoadFrame)
{
    Load("Menu");
    GameObject* helper = engine.CreateGameObject("helper");
    helper->AddComponent<Probe>(&log);
    engine.DontDestroyOnLoad(helper);
    // The load spares helper, but destroying MenuRoot runs the OnDestroy that takes helper along.
    engine.Find("MenuRoot")->AddComponent<TakesAlong>()->other = helper;
    Ref<GameObject> helperRef(helper);

    Load("Game");
    EXPECT_FALSE(helperRef);
    // Exactly one call: helper is neither skipped nor destroyed twice.
    EXPECT_EQ(log.Count("helper", "OnDestroy"), 1);
}

}  // namespace
}  // namespace kestrel::coretest
