#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

namespace kestrel {

void Collider::Awake()
{
    // Without a Physics system yet, the system picks this collider up when it is added.
    if (Physics* physics = engine().System<Physics>())
        physics->Register(this);
}

Collider::~Collider()
{
    if (registration.physics)
        registration.physics->Forget(registration.slot);
}

Vector3 Collider::WorldCenter() const { return transform().TransformPoint(center); }

void Collider::Place(uint64_t version, Vector3 dimensions) const
{
    kept.shape = WorldShape();
    kept.bounds = kept.shape.WorldBounds();
    kept.version = version;
    kept.center = center;
    kept.dimensions = dimensions;
    kept.valid = true;
}

}  // namespace kestrel
