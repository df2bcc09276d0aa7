#pragma once
// A box collider: an oriented box of the given size around the collider's centre.
#include "engine/physics/Collider.h"

namespace kestrel {

class BoxCollider : public Behaviour<BoxCollider, Collider> {
public:
    Vector3 size = Vector3::One();   // local edge lengths, before the object's scale

    ColliderShape WorldShape() const override;

protected:
    Vector3 Dimensions() const override { return size; }
};

}  // namespace kestrel
