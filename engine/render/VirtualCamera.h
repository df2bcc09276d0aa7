#pragma once
// A camera shot: a pose the main camera takes while this shot is live. The CameraBrain on the main
// camera picks the live shot by priority and blends between shots.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/CameraPose.h"

namespace kestrel {

class VirtualCamera : public Behaviour<VirtualCamera> {
public:
    int priority = 10;         // the highest enabled one is live; ties go to the latest activated
    Ref<GameObject> follow;    // stands at follow's position + offset; at its own position when none
    Ref<GameObject> lookAt;    // aims at lookAt's position; keeps its own rotation when none
    Vector3 offset;            // world space, from follow
    float fieldOfView = 60;    // vertical, degrees
    float blendIn = -1;        // seconds of the brain's blend into this shot; 0 cuts; negative: the brain's own [ours]

    CameraPose State() const;   // kept while the poses and settings it comes from stand
    uint64_t ActivationOrder() const { return activation; }

    void Awake() override;
    void OnEnable() override;
    void RemapReferences(const CloneMap& map) override;

private:
    CameraPose Compute() const;
    uint64_t activation = 0;   // process-wide count at the last enable; larger is later
    // The last pose and what it was worked out from: while all of it stands, State() answers it
    // again. The followed objects are told apart by their control blocks, which the kept copies
    // hold, so a new object at a freed address is never taken for the old one.
    struct Kept {
        const Transform* own = nullptr;
        Ref<GameObject> follow, lookAt;
        uint64_t ownVersion = 0, followVersion = 0, lookAtVersion = 0;
        Vector3 offset;
        float fieldOfView = 0;
        CameraPose pose;
        bool valid = false;
    };
    mutable Kept kept;
};

}  // namespace kestrel
