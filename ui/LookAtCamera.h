#pragma once
// Turns its object to face the main camera without following the camera's sideways offset: the
// forward axis points at the camera's height and depth, at the object's own x.
#include <cstdint>
#include <cstring>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kestrel {
class Camera;
}

namespace TovikKestrel {

// Set as an engine service by runs that show no frames as they play (headless): there nothing
// reads the turn (a screenshot's view places the bars by the unit's feet, whatever their
// rotation), so each bar stops asking for its frame hook when it wakes and costs nothing per frame.
struct TurnlessBars {};

class LookAtCamera : public kestrel::Behaviour<LookAtCamera> {
public:
    void Awake() override;
    void LateUpdate() override;

private:
    void Look(kestrel::Transform& t, const kestrel::Transform& camTransform);
    kestrel::Ref<kestrel::Camera> camera;   // looked up again only when gone
    // What the last turn was computed from, and what it set: while all of it is unchanged the turn
    // would set the same rotation again, so it is skipped (most bars stand still most frames).
    struct Inputs {
        kestrel::Vector3 own, eye;
        kestrel::Quaternion parentRotation, set;
        bool Same(const Inputs& o) const { return std::memcmp(this, &o, sizeof(Inputs)) == 0; }   // bit for bit
    };
    Inputs last{};
    bool turned = false;
    // The world rotation that faces the camera depends on the direction alone, not on the parent:
    // kept with the direction it was worked out for, so a bar whose unit turns on the spot only
    // takes it over into the new parent rotation.
    kestrel::Vector3 lookedAlong{};
    kestrel::Quaternion look{};
    bool looked = false;
    // The pose versions of this object and of the camera after the last look: while both stand,
    // the inputs are what they were then, and the look is skipped without reading them. The
    // transforms are kept beside their versions, so a copy (Instantiate) or a new camera looks anew.
    struct Seen {
        const kestrel::Transform* own = nullptr;
        const kestrel::Transform* eye = nullptr;
        uint64_t ownVersion = 0, eyeVersion = 0;
    };
    Seen seen;
};

}  // namespace TovikKestrel
