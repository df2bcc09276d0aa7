#pragma once
// A collider's shape placed in the world, with the overlap and ray tests the physics system runs on
// it. Plain values, rebuilt from the transform whenever they are needed.
#include "engine/core/Math.h"

namespace kestrel {

struct Bounds {
    Vector3 min;
    Vector3 max;
    // Depth first: the game's two armies stand apart along it, so most pairs fail there.
    bool Overlaps(const Bounds& o) const
    {
        return min.z <= o.max.z && o.min.z <= max.z && min.y <= o.max.y && o.min.y <= max.y &&
               min.x <= o.max.x && o.min.x <= max.x;
    }
};

struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Sphere;
    Vector3 center;                  // world centre
    Quaternion rotation;             // box only: world orientation of the box axes
    Vector3 halfExtents;             // box only, non-negative
    float radius = 0;                // sphere and capsule, non-negative
    Vector3 segmentA, segmentB;      // capsule only: ends of the core segment; equal for a ball-shaped capsule

    static ColliderShape Box(Vector3 center, Quaternion rotation, Vector3 halfExtents);
    static ColliderShape Sphere(Vector3 center, float radius);
    static ColliderShape Capsule(Vector3 a, Vector3 b, float radius);

    Bounds WorldBounds() const;
    // Touching counts as overlapping.
    bool Overlaps(const ColliderShape& other) const;
    bool Contains(Vector3 point) const;   // strictly inside
    // Entry of a ray with unit direction within maxDistance. A ray whose origin is inside the shape
    // has no entry and misses.
    bool Raycast(Vector3 origin, Vector3 unitDirection, float maxDistance, float& distance, Vector3& normal) const;
};

}  // namespace kestrel
