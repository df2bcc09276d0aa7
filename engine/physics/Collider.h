#pragma once
// Base of the collider components: a solid or trigger volume on its object, placed by the object's
// position, rotation and lossy scale. Registers itself with the engine's Physics system when it wakes.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/physics/ColliderShape.h"

namespace kestrel {

class Collider : public Component {
public:
    bool isTrigger = false;   // a trigger reports OnTriggerEnter instead of OnCollisionEnter
    Vector3 center;           // in the object's local space, so it moves, turns and scales with it

    // The volume where the transform places it now.
    virtual ColliderShape WorldShape() const = 0;
    Bounds WorldBounds() const { return WorldShape().WorldBounds(); }

    void Awake() override;

protected:
    Vector3 WorldCenter() const;

private:
    friend class Physics;
    uint64_t physicsId = 0;   // given at registration, never reused: contacts are keyed by it
};

}  // namespace kestrel
