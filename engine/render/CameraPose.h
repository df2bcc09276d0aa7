#pragma once
// Where a camera stands, where it looks and how wide it sees; what camera blends interpolate.
#include "engine/core/Math.h"

namespace kestrel {

struct CameraPose {
    Vector3 position;
    Quaternion rotation;
    float fieldOfView = 60;   // vertical, degrees
};

// Ease-in-out over [0, 1]: 3t² − 2t³, flat at both ends; t is clamped.
inline float EaseInOut(float t)
{
    t = Clamp01(t);
    return t * t * (3 - 2 * t);
}

// The pose a fraction t of the way from one pose to the other; t is used as given (ease it first).
inline CameraPose BlendPoses(const CameraPose& from, const CameraPose& to, float t)
{
    return {Vector3::Lerp(from.position, to.position, t), Quaternion::Slerp(from.rotation, to.rotation, t),
            from.fieldOfView + (to.fieldOfView - from.fieldOfView) * t};
}

}  // namespace kestrel
