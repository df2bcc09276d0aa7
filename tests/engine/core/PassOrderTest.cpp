// A frame pass calls the components whose turn has come (started, enabled, active, asking for that
// hook) in creation order, each looked at when its turn comes: a change made by one component's
// hook applies to those after it in the same pass and to those before it from the next frame. The pass keeps what it found due between frames in
// which nothing changed, so every case runs after quiet frames, with the change made inside a hook
// and between frames.
#include <gtest/gtest.h>

#include "tests/engine/core/EngineFixture.h"

namespace kestrel::coretest {
namespace {

enum class Action { Disable, Enable, Deactivate, Activate, DestroyNow, Reparent, AddNew, StopAsking, Ask };

struct Case {
    const char* name;
    Action action;
    bool targetFirst;            // the change is made to A (before the changer B) or to C (after it)
    bool targetStartsActive;     // enabled and active before the change
    int changeFrameUpdates;      // Updates on the target's object in the frame of the change made in B's Update
    int nextFrameUpdates;        // in the frame after; a change made between frames has these at once
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

constexpr double FRAME = 1.0 / 60.0;

class PassOrderTest : public ::testing::TestWithParam<Case> {};

void Apply(Action action, Probe& target, Engine& engine, GameObject* holder)
{
    switch (action) {
    case Action::Disable: target.SetEnabled(false); break;
    case Action::Enable: target.SetEnabled(true); break;
    case Action::Deactivate: target.gameObject()->SetActive(false); break;
    case Action::Activate: target.gameObject()->SetActive(true); break;
    case Action::DestroyNow: engine.DestroyImmediate(target.gameObject()); break;
    case Action::Reparent: target.transform().SetParent(&holder->transform()); break;   // under an inactive holder
    case Action::AddNew: target.gameObject()->AddComponent<Probe>(target.log); break;   // starts next frame
    case Action::StopAsking: target.AskForFrameHooks(Component::LATE_UPDATE | Component::FIXED_UPDATE); break;
    case Action::Ask: target.AskForFrameHooks(Component::UPDATE | Component::LATE_UPDATE | Component::FIXED_UPDATE); break;
    }
}

TEST_P(PassOrderTest, AChangeReachesLaterComponentsInTheSamePassAndEarlierOnesNextFrame)
{
    const Case& c = GetParam();
    for (const bool insideHook : {true, false}) {
        SCOPED_TRACE(insideHook ? "made in a hook" : "made between frames");
        Engine engine{Seeded(3)};
        Engine::Scope scope(engine);
        HookLog calls;
        GameObject* holder = engine.CreateGameObject("holder");
        holder->SetActive(false);
        auto make = [&](const char* name) { return engine.CreateGameObject(name)->AddComponent<Probe>(&calls); };
        Probe* a = make("A");
        Probe* b = make("B");
        Probe* cc = make("C");
        Probe* target = c.targetFirst ? a : cc;
        Probe* others[] = {make("D"), make("E")};   // more waiting and due ones around
        others[0]->SetEnabled(false);
        for (int i = 0; i < 5; ++i)
            engine.Step(FRAME);   // quiet frames: the pass keeps its due list
        if (!c.targetStartsActive) {
            if (c.action == Action::Enable)
                target->SetEnabled(false);
            else if (c.action == Action::Ask)
                target->AskForFrameHooks(Component::LATE_UPDATE);
            else
                target->gameObject()->SetActive(false);
            for (int i = 0; i < 3; ++i)
                engine.Step(FRAME);
        }
        const std::string targetName = target->name();
        bool done = false;
        if (insideHook) {
            b->onUpdate = [&](Probe&) {
                if (!done)
                    Apply(c.action, *target, engine, holder);
                done = true;
            };
        } else {
            Apply(c.action, *target, engine, holder);
        }
        calls.Clear();
        const int changeFrame = engine.time().frameCount + 1;
        engine.Step(FRAME);
        engine.Step(FRAME);
        auto updates = [&](int frame) {
            int n = 0;
            for (const HookCall& call : calls.calls)
                n += call.object == targetName && call.hook == "Update" && call.frame == frame;
            return n;
        };
        // Between frames, the change applies to the whole next pass.
        EXPECT_EQ(updates(changeFrame), insideHook ? c.changeFrameUpdates : c.nextFrameUpdates);
        EXPECT_EQ(updates(changeFrame + 1), c.nextFrameUpdates);
        // The others run every frame, in creation order, whatever the target did.
        std::vector<std::string> order;
        for (const HookCall& call : calls.calls)
            if (call.hook == "Update" && call.object != targetName)
                order.push_back(call.object);
        std::vector<std::string> expected;
        for (int frame = 0; frame < 2; ++frame)
            for (const char* name : {"A", "B", "C", "E"})
                if (name != targetName)
                    expected.push_back(name);
        EXPECT_EQ(order, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, PassOrderTest, ::testing::Values(
    Case{"DisableEarlier", Action::Disable, true, true, 1, 0},
    Case{"DisableLater", Action::Disable, false, true, 0, 0},
    Case{"EnableEarlier", Action::Enable, true, false, 0, 1},
    Case{"EnableLater", Action::Enable, false, false, 1, 1},
    Case{"DeactivateEarlier", Action::Deactivate, true, true, 1, 0},
    Case{"DeactivateLater", Action::Deactivate, false, true, 0, 0},
    Case{"ActivateEarlier", Action::Activate, true, false, 0, 1},
    Case{"ActivateLater", Action::Activate, false, false, 1, 1},
    Case{"DestroyEarlier", Action::DestroyNow, true, true, 1, 0},
    Case{"DestroyLater", Action::DestroyNow, false, true, 0, 0},
    Case{"ReparentEarlier", Action::Reparent, true, true, 1, 0},
    Case{"ReparentLater", Action::Reparent, false, true, 0, 0},
    Case{"AddEarlier", Action::AddNew, true, true, 1, 2},   // the new one starts the frame after
    Case{"AddLater", Action::AddNew, false, true, 1, 2},
    Case{"StopAskingEarlier", Action::StopAsking, true, true, 1, 0},
    Case{"StopAskingLater", Action::StopAsking, false, true, 0, 0},
    Case{"AskEarlier", Action::Ask, true, false, 0, 1},
    Case{"AskLater", Action::Ask, false, false, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::coretest
