/*
 * Turns the local radius and height into a world capsule given by its core segment and radius.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace kestrel {

ColliderShape CapsuleCollider::WorldShape() const
{
    Vector3 s = transform().lossyScale();
    float r = radius * std::max(std::fabs(s.x), std::fabs(s.z));
    // Never below r, so core cannot be negative; height 2, y scale 1 and r 0.5 give core 0.5.
    float halfHeight = std::max(height * std::fabs(s.y) * 0.5f, r);
    Vector3 axis = transform().rotation() * Vector3::Up();
    Vector3 c = WorldCenter();
    float core = halfHeight - r;
    return ColliderShape::Capsule(c - axis * core, c + axis * core, r);
}

}  // namespace kestrel
