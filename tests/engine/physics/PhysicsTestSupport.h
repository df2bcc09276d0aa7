/*
 * Gives each physics test a fresh engine and builders that put one collider on one new object. The
 * builders set position and layer before adding the collider and its dimensions afterwards, so the
 * component first exists with default dimensions. Contacts change only when StepFixed runs the
 * engine, while ray casts work without a step.
 */
#pragma once
// An engine with a Physics system and helpers to place collider objects; time advances by hand.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"

namespace kestrel::testing {

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr double FIXED_FRAME = 0.02;   // one fixed step per frame

    Engine engine;
    // Must stay declared after engine, because members are initialised in declaration order and
    // this one calls into it.
    Physics& physics = engine.AddSystem<Physics>(engine);

    GameObject* Object(const char* name, Vector3 at, int layer = 0)
    {
        GameObject* o = engine.CreateGameObject(name);
        o->transform().SetLocalPosition(at);
        o->layer = layer;
        return o;
    }
    SphereCollider* Sphere(const char* name, Vector3 at, float radius = 0.5f, int layer = 0)
    {
        auto* c = Object(name, at, layer)->AddComponent<SphereCollider>();
        c->radius = radius;
        return c;
    }
    BoxCollider* Box(const char* name, Vector3 at, Vector3 size = Vector3::One(), int layer = 0)
    {
        auto* c = Object(name, at, layer)->AddComponent<BoxCollider>();
        c->size = size;
        return c;
    }
    CapsuleCollider* Capsule(const char* name, Vector3 at, float radius, float height, int layer = 0)
    {
        auto* c = Object(name, at, layer)->AddComponent<CapsuleCollider>();
        c->radius = radius;
        c->height = height;
        return c;
    }
    void StepFixed(int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
            engine.Step(FIXED_FRAME);
    }
};

}  // namespace kestrel::testing
