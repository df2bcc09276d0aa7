#pragma once
// A headless engine for the core, routine and interface tests: fixed seed, in-memory store, time
// advanced by hand at 60 frames a second. HookLog records which hook ran on which object in which
// frame, so a test can read the order the frame loop produced.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace kestrel::coretest {

struct HookCall {
    std::string object;
    std::string hook;
    int frame;
};

class HookLog {
public:
    void Add(std::string object, std::string hook, int frame) { calls.push_back({std::move(object), std::move(hook), frame}); }
    void Clear() { calls.clear(); }
    // "object.Hook" in call order, for the hooks named (all when empty).
    std::vector<std::string> Sequence(const std::vector<std::string>& hooks = {}) const
    {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (hooks.empty() || std::find(hooks.begin(), hooks.end(), c.hook) != hooks.end())
                out.push_back(c.object + "." + c.hook);
        return out;
    }
    int Count(const std::string& object, const std::string& hook) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c.object == object && c.hook == hook;
        return n;
    }
    // Frame of the first call of the hook on the object; -1 when it never ran.
    int FirstFrame(const std::string& object, const std::string& hook) const
    {
        for (const auto& c : calls)
            if (c.object == object && c.hook == hook)
                return c.frame;
        return -1;
    }
    std::vector<HookCall> calls;
};

// Logs every hook under its object's name.
class Probe : public Behaviour<Probe> {
public:
    explicit Probe(HookLog* log) : log(log) {}
    HookLog* log;                           // shared by copies made by Instantiate
    std::function<void(Probe&)> onUpdate;   // extra work in Update, after logging

    void Awake() override { Note("Awake"); }
    void Start() override { Note("Start"); }
    void Update() override
    {
        Note("Update");
        if (onUpdate)
            onUpdate(*this);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }

private:
    void Note(const char* hook)
    {
        if (log)
            log->Add(name(), hook, engine().time().frameCount);
    }
};

// An empty component for routines to belong to.
class RoutineHost : public Behaviour<RoutineHost> {};

inline EngineOptions Seeded(uint32_t seed)
{
    EngineOptions options;
    options.seed = seed;
    return options;
}

class EngineTest : public ::testing::Test {
protected:
    static constexpr double FRAME = 1.0 / 60.0;

    void StepFrames(int n, double delta = FRAME)
    {
        for (int i = 0; i < n; ++i)
            engine.Step(delta);
    }
    // A new active object with a Probe writing to the fixture's log.
    Probe* MakeProbe(const std::string& name, GameObject* parent = nullptr)
    {
        return engine.CreateGameObject(name, parent)->AddComponent<Probe>(&log);
    }
    int Frame() const { return engine.time().frameCount; }

    Engine engine{Seeded(7)};
    Engine::Scope scope{engine};
    HookLog log;
};

}  // namespace kestrel::coretest
