// The confetti effect: a pure function of its own seed and the time since it was switched on, so
// drawing it never disturbs the engine's random source and a run draws the same pieces every time.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"

namespace kestrel {
namespace {

TEST(ParticleSystemTest, PiecesFollowTheActivationTimeAndLeaveTheEngineRandomAlone)
{
    Engine engine;
    Engine::Scope scope(engine);
    Engine reference;   // the same seed, never drawn from by the effect
    GameObject* o = engine.CreateGameObject("confetti");
    auto* effect = o->AddComponent<ParticleSystem>();
    o->SetActive(false);
    for (int i = 0; i < 30; ++i)
        engine.Step(1.0 / 60);
    o->SetActive(true);   // switched on half a second in: its clock starts here
    EXPECT_NEAR(effect->StartedAt(), 0.5, 1e-6);

    std::vector<ParticleSystem::Particle> early, again, later;
    effect->Evaluate(effect->StartedAt() + 0.2, early);
    effect->Evaluate(effect->StartedAt() + 0.2, again);
    effect->Evaluate(effect->StartedAt() + 1.0, later);
    ASSERT_FALSE(early.empty());
    ASSERT_EQ(early.size(), again.size());
    for (size_t i = 0; i < early.size(); ++i) {
        EXPECT_EQ(early[i].position, again[i].position);
        EXPECT_LT(early[i].position.y, 400);   // the first pieces are still near the top edge
    }
    EXPECT_GT(later.size(), early.size());     // more leave as time goes on
    EXPECT_EQ(engine.random().Value(), reference.random().Value());

    effect->loop = false;
    std::vector<ParticleSystem::Particle> done;
    effect->Evaluate(effect->StartedAt() + 2 * effect->fallSeconds, done);
    EXPECT_TRUE(done.empty());   // a single burst has fallen out of the screen
}

}  // namespace
}  // namespace kestrel
