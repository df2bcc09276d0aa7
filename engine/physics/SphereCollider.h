#pragma once
// A sphere collider around the collider's centre.
#include "engine/physics/Collider.h"

namespace kestrel {

class SphereCollider : public Behaviour<SphereCollider, Collider> {
public:
    float radius = 0.5f;   // local; scaled by the largest axis of the object's scale

    ColliderShape WorldShape() const override;

protected:
    Vector3 Dimensions() const override { return {radius, 0, 0}; }
};

}  // namespace kestrel
