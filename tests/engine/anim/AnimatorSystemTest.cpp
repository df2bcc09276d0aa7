// Controllers with nothing to fire are set aside and pay their advances later: whatever happens to
// them (a switch, a disable, a deactivation, a move under an inactive parent, a speed change, a
// receiver of another controller's event acting on them mid-step), their state and time come out
// as those of twins that are advanced every frame. The twins' clips carry an event no one listens
// to, which keeps them visited.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/core/Engine.h"

namespace kestrel {
namespace {

// Acts on the world once, at the first "Poke" of its object's controller.
class Poker : public Behaviour<Poker>, public AnimationEventReceiver {
public:
    std::function<void()> action;
    void OnAnimationEvent(const std::string& name) override
    {
        if (name == "Poke" && action)
            std::exchange(action, nullptr)();
    }
};

std::vector<AnimatorState> States(bool visited)
{
    std::vector<AnimatorState> states{
        {"idle", {"idle", 1.0f, true, {}}},
        {"run", {"run", 0.7f, true, {}}},
        {"pop", {"pop", 0.8f, false, {}}},
        {"tick", {"tick", 0.5f, true, {{"Poke", 0.25f}}}},
    };
    if (visited)
        for (AnimatorState& s : states)
            if (s.clip.events.empty())
                s.clip.events.push_back({"Unheard", s.clip.length});
    return states;
}

// Three controllers in registration order: before, poked (playing "tick", with a Poker) and after.
struct World {
    explicit World(bool visited)
    {
        system = &engine.AddSystem<AnimatorSystem>(engine);
        shelf = engine.CreateGameObject("shelf");
        shelf->SetActive(false);
        for (const char* name : {"before", "poked", "after"}) {
            GameObject* o = engine.CreateGameObject(name);
            objects.push_back(o);
            animators.push_back(o->AddComponent<Animator>(States(visited)));
        }
        poker = objects[1]->AddComponent<Poker>();
        animators[1]->Play("tick");
    }
    void Run(int frames, double delta, double jitter = 0)
    {
        for (int i = 0; i < frames; ++i)
            engine.Step(delta + (i % 2) * jitter);
    }

    Engine engine;
    AnimatorSystem* system = nullptr;
    GameObject* shelf = nullptr;
    std::vector<GameObject*> objects;
    std::vector<Animator*> animators;
    Poker* poker = nullptr;
};

struct Step {
    const char* what;
    std::function<void(World&)> act;   // before the frames
    int frames;
    double delta = 1.0 / 60;
    double jitter = 0;   // added to every other frame's delta
};

void ExpectSame(World& setAside, World& visited, const char* after)
{
    for (size_t i = 0; i < setAside.animators.size(); ++i) {
        SCOPED_TRACE(std::string(after) + ", controller " + std::to_string(i));
        EXPECT_EQ(setAside.animators[i]->CurrentStateName(), visited.animators[i]->CurrentStateName());
        EXPECT_EQ(setAside.animators[i]->NormalizedTime(), visited.animators[i]->NormalizedTime());
    }
}

TEST(AnimatorSystemTest, SetAsideControllersKeepTheTimeOfVisitedOnes)
{
    const std::vector<Step> steps{
        {"standing", nullptr, 90},
        {"longer than the kept deltas", nullptr, 2500},
        {"uneven frames", nullptr, 37, 0.0437},
        {"more changes of delta than the kept runs", nullptr, 2500, 1.0 / 60, 0.0013},
        {"time scale 0", [](World& w) { w.engine.time().timeScale = 0; }, 20},
        {"time scale 2", [](World& w) { w.engine.time().timeScale = 2; }, 45},
        {"playing the current state", [](World& w) { w.animators[0]->Play("idle"); }, 30},
        {"a switch", [](World& w) { w.animators[2]->Play("run"); }, 50},
        {"a one-shot", [](World& w) { w.animators[0]->Play("pop"); }, 70},
        {"a one-shot replayed from its middle", [](World& w) { w.animators[0]->Play("pop", 0.5f); }, 10},
        {"disabled", [](World& w) { w.animators[2]->SetEnabled(false); }, 40},
        {"enabled", [](World& w) { w.animators[2]->SetEnabled(true); }, 40},
        {"deactivated", [](World& w) { w.objects[0]->SetActive(false); }, 25},
        {"activated", [](World& w) { w.objects[0]->SetActive(true); }, 25},
        {"under an inactive parent", [](World& w) { w.objects[2]->transform().SetParent(&w.shelf->transform(), false); }, 33},
        {"back at the root", [](World& w) { w.objects[2]->transform().SetParent(nullptr, false); }, 33},
        {"slower", [](World& w) { w.animators[2]->SetSpeed(0.37f); }, 60},
        {"stopped", [](World& w) { w.animators[2]->SetSpeed(0); }, 20},
        {"sped up", [](World& w) { w.animators[2]->SetSpeed(3); }, 20},
        // Within the step, at the poked one's event: the one after it is advanced in the same step,
        // the one before it in the next.
        {"a receiver switching both", [](World& w) {
             w.poker->action = [&w] { w.animators[0]->Play("run"); w.animators[2]->Play("idle"); };
         }, 40},
        {"a receiver restarting both", [](World& w) {
             w.poker->action = [&w] { w.animators[0]->Play("run", 0.25f); w.animators[2]->Play("idle", 0.5f); };
         }, 40},
        {"a receiver disabling both", [](World& w) {
             w.poker->action = [&w] { w.animators[0]->SetEnabled(false); w.animators[2]->SetEnabled(false); };
         }, 40},
        {"a receiver enabling both", [](World& w) {
             w.poker->action = [&w] { w.animators[0]->SetEnabled(true); w.animators[2]->SetEnabled(true); };
         }, 40},
        {"a receiver shelving both", [](World& w) {
             w.poker->action = [&w] {
                 w.objects[0]->transform().SetParent(&w.shelf->transform(), false);
                 w.objects[2]->transform().SetParent(&w.shelf->transform(), false);
             };
         }, 40},
        {"a receiver taking both back", [](World& w) {
             w.poker->action = [&w] {
                 w.objects[0]->transform().SetParent(nullptr, false);
                 w.objects[2]->transform().SetParent(nullptr, false);
             };
         }, 40},
        {"a receiver deactivating both", [](World& w) {
             w.poker->action = [&w] { w.objects[0]->SetActive(false); w.objects[2]->SetActive(false); };
         }, 40},
        {"a receiver activating both", [](World& w) {
             w.poker->action = [&w] { w.objects[0]->SetActive(true); w.objects[2]->SetActive(true); };
         }, 40},
    };
    World setAside(false), visited(true);
    for (const Step& step : steps) {
        if (step.act) {
            step.act(setAside);
            step.act(visited);
        }
        setAside.Run(step.frames, step.delta, step.jitter);
        visited.Run(step.frames, step.delta, step.jitter);
        ExpectSame(setAside, visited, step.what);
        EXPECT_EQ(setAside.poker->action == nullptr, visited.poker->action == nullptr) << step.what;
    }
    EXPECT_EQ(visited.system->QuietCount(), 0);
}

TEST(AnimatorSystemTest, OnlyControllersWithSomethingToDoAreVisited)
{
    World w(false);
    w.Run(2, 1.0 / 60);
    EXPECT_EQ(w.system->QuietCount(), 2);   // the poked one has an event ahead in every loop
    w.animators[0]->Play("pop");
    EXPECT_EQ(w.system->QuietCount(), 1);
    w.Run(60, 1.0 / 60);                    // played through: holds its last pose
    EXPECT_EQ(w.system->QuietCount(), 2);
    w.engine.Destroy(w.objects[2]);
    w.Run(1, 1.0 / 60);
    EXPECT_EQ(w.system->QuietCount(), 1);
    EXPECT_EQ(w.system->AnimatorCount(), 2);
}


// Records the events its object's controller fires, frame by frame.
class EventLog : public Behaviour<EventLog>, public AnimationEventReceiver {
public:
    std::vector<std::string> heard;
    void OnAnimationEvent(const std::string& name) override { heard.push_back(name); }
};

// Controllers waiting for an event ahead are visited again in time for it: every event fires in
// the frame, and in the order, that a controller advanced every frame fires it, whatever the
// speeds, the deltas and the clip lengths, with the game's Play of the current state every frame
// between.
TEST(AnimatorSystemTest, WaitingControllersFireEachEventInItsOwnFrame)
{
    struct Case {
        const char* what;
        AnimationClipDef clip;
        float speed;
    };
    const std::vector<Case> cases{
        {"a hit at mid-swing", {"attack", 0.9f, true, {{"Hit", 0.45f}}}, 1},
        {"two events, one at the clip's end", {"shoot", 0.5f, true, {{"Aim", 0.1f}, {"Shoot", 0.5f}}}, 1},
        {"slow", {"attack", 0.8f, true, {{"Hit", 0.3f}}}, 0.37f},
        {"fast: several loops a frame", {"attack", 0.01f, true, {{"Hit", 0.004f}}}, 3},
        {"an event at one frame's exact end", {"tick", 1.0f / 60, true, {{"Tick", 1.0f / 120}}}, 1},
        {"a one-shot", {"die", 1.2f, false, {{"Fall", 0.2f}, {"Down", 1.1f}}}, 1},
        {"stopped", {"attack", 0.5f, true, {{"Hit", 0.2f}}}, 0},
    };
    Engine engine;
    AnimatorSystem& system = engine.AddSystem<AnimatorSystem>(engine);
    std::vector<Animator*> animators;
    std::vector<EventLog*> logs;
    std::vector<std::unique_ptr<Animator>> twins;   // plain controllers, advanced by hand every frame
    for (const Case& c : cases) {
        const std::vector<AnimatorState> states{{"idle", {"idle", 1.0f, true, {}}}, {c.clip.name, c.clip}};
        GameObject* o = engine.CreateGameObject(c.what);
        animators.push_back(o->AddComponent<Animator>(states));
        logs.push_back(o->AddComponent<EventLog>());
        animators.back()->SetSpeed(c.speed);
        animators.back()->Play(c.clip.name);
        twins.push_back(std::make_unique<Animator>(states));
        twins.back()->SetSpeed(c.speed);
        twins.back()->Play(c.clip.name);
    }
    std::vector<std::string> fired;
    int heardInAll = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        if (frame == 2000)
            engine.time().timeScale = 1.7f;
        engine.Step(1.0 / 60 + (frame % 7 == 3 ? 0.0031 : 0.0) + (frame > 1000 && frame < 1500 ? 0.04 : 0.0));
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(std::string(cases[i].what) + ", frame " + std::to_string(frame));
            fired.clear();
            twins[i]->Advance(engine.time().deltaTime, fired);
            EXPECT_EQ(logs[i]->heard, fired);
            heardInAll += int(fired.size());
            logs[i]->heard.clear();
            animators[i]->Play(cases[i].clip.name);   // as units do every frame: continues the state
            twins[i]->Play(cases[i].clip.name);
        }
        if (frame == 1200) {
            EXPECT_GE(system.WaitingCount(), 4);   // between events most of them are not visited
        }
    }
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(animators[i]->NormalizedTime(), twins[i]->NormalizedTime()) << cases[i].what;
    EXPECT_GT(heardInAll, 1000);
}

}  // namespace
}  // namespace kestrel
