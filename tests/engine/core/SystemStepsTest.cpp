// The engine's systems run at their steps of the frame in the order they were added, each only
// at the steps its class (or a base of it) has, wherever it sits among the components' hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/core/EngineFixture.h"

namespace kestrel::coretest {
namespace {

using Log = std::vector<std::string>;

class Everything : public EngineSystem {
public:
    Everything(Log& log, const char* name) : log(log), name(name) {}
    void FixedStep() override { log.push_back(name + std::string(".FixedStep")); }
    void DispatchInput() override { log.push_back(name + std::string(".DispatchInput")); }
    void Animate() override { log.push_back(name + std::string(".Animate")); }
    void Draw() override { log.push_back(name + std::string(".Draw")); }
    Log& log;
    std::string name;
};

class DrawOnly : public EngineSystem {
public:
    explicit DrawOnly(Log& log) : log(log) {}
    void Draw() override { log.push_back("draw-only.Draw"); }
    Log& log;
};

class Derived : public Everything {   // its steps come from its base
public:
    explicit Derived(Log& log) : Everything(log, "derived") {}
};

class Nothing : public EngineSystem {};

class Updater : public Behaviour<Updater> {
public:
    Log* log = nullptr;
    void Update() override { log->push_back("component.Update"); }
    void LateUpdate() override { log->push_back("component.LateUpdate"); }
};

TEST(SystemStepsTest, SystemsRunAtTheStepsTheyHaveInTheOrderTheyWereAdded)
{
    Engine engine{Seeded(1)};
    Engine::Scope scope(engine);
    Log log;
    engine.AddSystem<Everything>(log, "first");
    engine.AddSystem<Nothing>();
    engine.AddSystem<DrawOnly>(log);
    engine.AddSystem<Derived>(log);
    engine.CreateGameObject("o")->AddComponent<Updater>()->log = &log;
    engine.Step(0.02);   // one fixed step: the fixed delta's worth of game time
    EXPECT_EQ(log, (Log{"first.FixedStep", "derived.FixedStep", "first.DispatchInput", "derived.DispatchInput",
                        "component.Update", "first.Animate", "derived.Animate", "component.LateUpdate",
                        "first.Draw", "draw-only.Draw", "derived.Draw"}));
    EXPECT_NE(engine.System<Nothing>(), nullptr);   // found by type all the same
}

}  // namespace
}  // namespace kestrel::coretest
