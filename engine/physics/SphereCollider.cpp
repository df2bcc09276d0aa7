/*
 * Builds the world-space sphere; with radius 0.5 and scale (1, -3, 2), the world radius is 1.5.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace kestrel {

ColliderShape SphereCollider::WorldShape() const
{
    Vector3 s = transform().lossyScale();
    float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    return ColliderShape::Sphere(WorldCenter(), radius * scale);
}

}  // namespace kestrel
