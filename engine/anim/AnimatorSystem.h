#pragma once
// Advances every enabled Animator on an active object in the animation step, after the updates, by
// scaled time, and delivers the clip events each one fired to the receivers on its object.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"

namespace kestrel {

class AnimatorSystem : public EngineSystem {
public:
    // Adopts the Animators that woke before the system was added.
    explicit AnimatorSystem(Engine& engine);

    void Animate() override;

    // Called by an Animator's Awake; a second call for the same Animator does nothing.
    void Register(Animator* animator);
    int AnimatorCount() const { return int(animators.size()); }

private:
    Engine& engine;
    std::vector<Ref<Animator>> animators;   // registration order; dead entries dropped each frame
    std::vector<std::string> fired;         // scratch: one Animator's events of this advance
    std::vector<AnimationEventReceiver*> receivers;   // scratch: one event's receivers
};

}  // namespace kestrel
