/*
 * Adds the engine's systems and configures the two that need it: physics gets its permitted layer
 * pairs, navigation its bounds.
 */
#include "game/scenes/GameSystems.h"

#include "engine/anim/AnimatorSystem.h"
#include "engine/render/CameraSystem.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Physics.h"
#include "engine/ui/EventSystem.h"
#include "game/board/Player.h"

namespace TovikKestrel {

void GameSystems::AddTo(kestrel::Engine& engine)
{
    engine.AddSystem<kestrel::EventSystem>(engine);
    auto& physics = engine.AddSystem<kestrel::Physics>(engine);
    // Only projectiles meet units of the other side; nothing else needs contacts.
    for (int a = 0; a < kestrel::Physics::MAX_LAYERS; ++a)
        for (int b = a; b < kestrel::Physics::MAX_LAYERS; ++b)
            physics.SetLayerCollision(a, b, false);
    // These two pairs must be set after the loop, which clears every pair, same-layer ones
    // included, and would switch them off again.
    physics.SetLayerCollision(Player::FRIEND_SHOOTOBJECT_LAYER, Player::ENEMY_LAYER, true);
    physics.SetLayerCollision(Player::ENEMY_SHOOTOBJECT_LAYER, Player::FRIEND_LAYER, true);
    engine.AddSystem<kestrel::AnimatorSystem>(engine);
    engine.AddSystem<kestrel::CameraSystem>();
    auto& nav = engine.AddSystem<kestrel::NavSystem>(engine);
    // The area is 11 by 14 units, centred on the origin.
    nav.SetBounds(-5.5f, -7.0f, 5.5f, 7.0f);   // both boards with a margin
}

}  // namespace TovikKestrel
