#pragma once
// A half-line in world space: ray casts and the camera's screen ray.
#include "engine/core/Math.h"

namespace kestrel {

struct Ray {
    Vector3 origin;
    Vector3 direction;   // need not be unit length; ray casts measure distance along its unit form
    Vector3 GetPoint(float distance) const { return origin + direction.Normalized() * distance; }
};

}  // namespace kestrel
