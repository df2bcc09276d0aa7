#include "engine/physics/Collider.h"

#include <cstring>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

namespace kestrel {

void Collider::Awake()
{
    // Without a Physics system yet, the system picks this collider up when it is added.
    if (Physics* physics = engine().System<Physics>())
        physics->Register(this);
}

Vector3 Collider::WorldCenter() const { return transform().TransformPoint(center); }

namespace {
// Bit for bit: a setting written with the same value keeps the shape, any other write renews it.
bool Same(Vector3 a, Vector3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

const ColliderShape& Collider::PlacedShape() const
{
    const uint64_t version = transform().PoseVersion();
    const Vector3 dimensions = Dimensions();
    if (!kept.valid || version != kept.version || !Same(center, kept.center) || !Same(dimensions, kept.dimensions)) {
        kept.shape = WorldShape();
        kept.bounds = kept.shape.WorldBounds();
        kept.version = version;
        kept.center = center;
        kept.dimensions = dimensions;
        kept.valid = true;
    }
    return kept.shape;
}

}  // namespace kestrel
