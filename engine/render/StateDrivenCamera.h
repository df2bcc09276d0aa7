#pragma once
// A camera rig whose shots follow the states of an animation controller: the shot named after the
// controller's current state is live (its priority raised above the others'), so playing a state
// switches the camera and the brain blends to it.
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/render/VirtualCamera.h"

namespace kestrel {

class StateDrivenCamera : public Behaviour<StateDrivenCamera> {
public:
    static constexpr int LIVE_PRIORITY = 20;
    static constexpr int IDLE_PRIORITY = 10;

    Ref<Animator> animator;
    std::vector<std::pair<std::string, Ref<VirtualCamera>>> shots;   // state name → shot

    // Runs before the brain's LateUpdate in the same frame: the rig is made before the camera.
    void LateUpdate() override;
    void RemapReferences(const CloneMap& map) override;
};

}  // namespace kestrel
