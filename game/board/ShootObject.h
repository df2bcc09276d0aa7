#pragma once
// A projectile: carries a ranged unit's damage to its target. Flown by its ProjectileMover.
#include "engine/core/Component.h"
#include "engine/physics/CollisionHandler.h"

namespace TovikKestrel {

class Player;

class ShootObject : public kestrel::Behaviour<ShootObject>, public kestrel::CollisionHandler {
public:
    int attack = 10;
    kestrel::Ref<Player> target;
    void SetTarget(Player* player);
    void SetAttack(int value) { attack = value; }
    void Update() override;
    void OnCollisionEnter(kestrel::Collision& collision) override;
    void OnTriggerEnter(kestrel::Collider& other) override;
    void RemapReferences(const kestrel::CloneMap& map) override;

private:
    void Hit(kestrel::GameObject* other);
};

// Flies its object toward a target object at a fixed speed and stops at the first hit.
class ProjectileMover : public kestrel::Behaviour<ProjectileMover> {
public:
    float speed = 10;
    kestrel::Ref<kestrel::GameObject> target;
    bool stopped = false;
    float aimHeight = 0.8f;   // aims at the body, not the feet
    void Launch(kestrel::GameObject* targetObject) { target = targetObject; stopped = false; }
    void Update() override;
    void RemapReferences(const kestrel::CloneMap& map) override { map.Remap(target); }
};

}  // namespace TovikKestrel
