#include "engine/physics/BoxCollider.h"

#include "engine/core/GameObject.h"

namespace kestrel {

ColliderShape BoxCollider::WorldShape() const
{
    // A rotation under a non-uniformly scaled parent would shear the box; the box stays a box.
    Vector3 half = Vector3::Scale(size, transform().lossyScale()) * 0.5f;
    return ColliderShape::Box(WorldCenter(), transform().rotation(), half);
}

}  // namespace kestrel
