// A steady battle frame allocates nothing: first the engine's systems alone (path agents chasing
// and avoiding each other in a crowd, shots flying through it with contacts beginning and ending,
// looping clips firing events, a routine per unit waiting frame by frame), then the game's own
// battle on the full board, where shooters make a shot at every throw and the shots are destroyed
// at their hits: a new object reuses the memory of destroyed ones.
// A binary of its own: it counts every allocation through the replaced global operator new of
// tests/support/CountingAllocator.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/BlockPool.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/core/Engine.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "game/board/ShootObject.h"
#include "tests/support/BattleRig.h"
#include "tests/support/CountingAllocator.h"

namespace kestrel {
namespace {

constexpr int UNIT_LAYER = 2, SHOT_LAYER = 3;

// A unit: chases the nearest unit of the other side every frame and counts its clip's events and
// the shots that reach it.
class Fighter : public Behaviour<Fighter>, public AnimationEventReceiver, public CollisionHandler {
public:
    std::vector<Ref<Fighter>>* foes = nullptr;
    int events = 0, hits = 0;
    void Start() override { StartRoutine(Chase()); }
    void OnAnimationEvent(const std::string&) override { ++events; }
    void OnTriggerEnter(Collider&) override { ++hits; }
    Routine Chase()
    {
        for (;;) {
            Fighter* nearest = nullptr;
            float best = 0;
            for (auto& foe : *foes) {
                const float d = Vector3::Distance(transform().position(), foe->transform().position());
                if (!nearest || d < best) {
                    nearest = foe.Get();
                    best = d;
                }
            }
            auto* agent = gameObject()->GetComponent<NavMeshAgent>();
            agent->stoppingDistance = 1.1f;
            agent->SetDestination(nearest->transform().position());
            transform().LookAt(nearest->transform().position());
            co_await WaitForFrame();
        }
    }
};

// A shot that flies to and fro across the crowd, so its contacts begin and end all the time.
class Shuttle : public Behaviour<Shuttle> {
public:
    float phase = 0;
    void Update() override
    {
        phase += engine().time().deltaTime;
        transform().SetPosition({6 * std::sin(phase), 1, transform().position().z});
    }
};

TEST(SteadyFrameAllocationTest, ABattleFrameAllocatesNothing)
{
    Engine engine;
    Engine::Scope scope(engine);
    auto& physics = engine.AddSystem<Physics>(engine);
    for (int a = 0; a < Physics::MAX_LAYERS; ++a)
        for (int b = a; b < Physics::MAX_LAYERS; ++b)
            physics.SetLayerCollision(a, b, false);
    physics.SetLayerCollision(UNIT_LAYER, SHOT_LAYER, true);
    engine.AddSystem<AnimatorSystem>(engine);
    engine.AddSystem<NavSystem>(engine).SetBounds(-6, -8, 6, 8);

    std::vector<Ref<Fighter>> sides[2];
    std::vector<Fighter*> fighters;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 24; ++i) {
            GameObject* o = engine.CreateGameObject("Unit");
            o->layer = UNIT_LAYER;
            o->transform().SetPosition({-4.5f + 1.5f * float(i % 6), 0, (side ? 1.0f : -1.0f) * (2.0f + 1.5f * float(i / 6))});
            o->AddComponent<NavMeshAgent>();
            o->AddComponent<CapsuleCollider>()->isTrigger = true;
            o->AddComponent<Animator>(std::vector<AnimatorState>{
                {"attack", {"attack", 0.5f, true, {{"Strike", 0.25f}, {"AttackAnimEvent", 0.4f}}}}});
            Fighter* f = o->AddComponent<Fighter>();
            f->foes = &sides[1 - side];
            sides[side].emplace_back(f);
            fighters.push_back(f);
        }
    for (int i = 0; i < 16; ++i) {
        GameObject* shot = engine.CreateGameObject("Shot");
        shot->layer = SHOT_LAYER;
        shot->transform().SetPosition({0, 1, -6.0f + 0.8f * float(i)});
        shot->AddComponent<SphereCollider>()->radius = 0.2f;
        shot->AddComponent<Shuttle>()->phase = 0.4f * float(i);
    }
    for (int i = 0; i < 240; ++i)   // the armies meet; every kept storage grows to its battle size
        engine.Step(1.0 / 60.0);

    const int objects = engine.ObjectCount();
    int events = 0, hits = 0;
    for (Fighter* f : fighters) {
        events -= f->events;
        hits -= f->hits;
    }
    const long before = kestrel::testing::AllocationCount();
    for (int i = 0; i < 300; ++i)
        engine.Step(1.0 / 60.0);
    const long made = kestrel::testing::AllocationCount() - before;
    for (Fighter* f : fighters) {
        events += f->events;
        hits += f->hits;
    }

    EXPECT_EQ(made, 0);
    // The frames measured did all the work a battle does.
    EXPECT_EQ(engine.ObjectCount(), objects);
    EXPECT_GT(events, 48 * 10);
    EXPECT_GT(hits, 50);
    float moved = 0;
    for (Fighter* f : fighters)
        moved += f->gameObject()->GetComponent<NavMeshAgent>()->velocity().Magnitude();
    EXPECT_GT(moved, 0);   // some agents still push and turn
}

// Rides on the game's shot templates, so that every shot made is counted when it wakes and every
// shot destroyed when it goes.
class ShotTally : public Behaviour<ShotTally> {
public:
    static inline int made = 0, destroyed = 0;
    void Awake() override { ++made; }
    void OnDestroy() override { ++destroyed; }
};

// 24 units a side, the shooters firing; the armies cannot die, so the battle goes on.
TEST(SteadyFrameAllocationTest, TheGamesBattleFrameAllocatesNothing)
{
    if (!BlockPool::POOLING)
        GTEST_SKIP() << "objects take their memory from the heap in this build";
    kestrel::testing::BattleRig rig;
    rig.StartBattle();
    Engine& engine = rig.Game().engine();
    int templates = 0;
    engine.ForEachObject([&](GameObject* o) {
        if (o->GetComponent<TovikKestrel::ShootObject>() && !o->activeInHierarchy()) {
            o->AddComponent<ShotTally>();
            o->name = "Sharpshooter Shot";   // past a string's own buffer, as the longest in the catalogue
            ++templates;
        }
    });
    ASSERT_GT(templates, 0);
    for (int i = 0; i < 300; ++i)   // every kept storage and free list grows to its battle size
        rig.Frame();

    const int madeBefore = ShotTally::made, destroyedBefore = ShotTally::destroyed;
    const long before = kestrel::testing::AllocationCount();
    int frames = 0;
    for (; frames < 600 && rig.Fighting(); ++frames)
        rig.Frame();
    const long made = kestrel::testing::AllocationCount() - before;

    EXPECT_EQ(made, 0);
    // The frames measured were the battle's: it went on throughout, and shots were made and
    // destroyed all along.
    EXPECT_EQ(frames, 600);
    EXPECT_EQ(rig.Units(), 48);
    EXPECT_GT(ShotTally::made - madeBefore, 200);
    EXPECT_GT(ShotTally::destroyed - destroyedBefore, 200);
}

}  // namespace
}  // namespace kestrel
