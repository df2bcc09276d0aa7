#pragma once
// Base of the collider components: a solid or trigger volume on its object, placed by the object's
// position, rotation and lossy scale. Registers itself with the engine's Physics system when it wakes.
#include <cstdint>
#include <cstring>

#include "engine/core/Component.h"
#include "engine/physics/ColliderShape.h"

namespace kestrel {

class Physics;

class Collider : public Component {
public:
    bool isTrigger = false;   // a trigger reports OnTriggerEnter instead of OnCollisionEnter
    Vector3 center;           // in the object's local space, so it moves, turns and scales with it

    // The volume where the transform places it now.
    virtual ColliderShape WorldShape() const = 0;
    Bounds WorldBounds() const { return WorldShape().WorldBounds(); }

    void Awake() override;
    ~Collider() override;

protected:
    Vector3 WorldCenter() const;
    // The collider's own size settings (size, radius, height), which WorldShape reads besides
    // the centre and the transform.
    virtual Vector3 Dimensions() const = 0;

private:
    friend class Physics;
    // WorldShape, kept while neither the transform's pose nor the centre and dimensions changed:
    // most colliders stand still from one fixed step to the next.
    const ColliderShape& PlacedShape() const
    {
        const uint64_t version = transform().PoseVersion();
        const Vector3 dimensions = Dimensions();
        if (!kept.valid || version != kept.version || !SameBits(center, kept.center) ||
            !SameBits(dimensions, kept.dimensions))
            Place(version, dimensions);
        return kept.shape;
    }
    const Bounds& PlacedBounds() const { return kept.bounds; }   // of the shape PlacedShape last gave
    void Place(uint64_t version, Vector3 dimensions) const;
    // Bit for bit: a setting written with the same value keeps the shape, any other write renews it.
    static bool SameBits(Vector3 a, Vector3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }
    uint64_t physicsId = 0;   // given at registration, never reused: contacts are keyed by it
    struct Registration {     // with the system that keeps it; a copy is registered by its own wake-up
        Registration() = default;
        Registration(const Registration&) {}
        Registration& operator=(const Registration&) { return *this; }
        Physics* physics = nullptr;
        uint32_t slot = 0;
    };
    Registration registration;
    struct KeptShape {
        KeptShape() = default;
        KeptShape(const KeptShape&) {}   // a copy stands on another transform: it computes its own
        KeptShape& operator=(const KeptShape&)
        {
            valid = false;
            return *this;
        }
        ColliderShape shape;
        Bounds bounds;          // the shape's
        uint64_t version = 0;   // of the transform's pose
        Vector3 center, dimensions;
        bool valid = false;
    };
    mutable KeptShape kept;
};

}  // namespace kestrel
