#pragma once
// A capsule collider along the object's local y axis: a cylinder with a half ball at each end.
#include "engine/physics/Collider.h"

namespace kestrel {

class CapsuleCollider : public Behaviour<CapsuleCollider, Collider> {
public:
    float radius = 0.5f;   // local; scaled by the larger of the object's x and z scale
    float height = 2.0f;   // local end-to-end length, caps included; scaled by y; never below 2 * radius

    ColliderShape WorldShape() const override;

protected:
    Vector3 Dimensions() const override { return {radius, height, 0}; }
};

}  // namespace kestrel
