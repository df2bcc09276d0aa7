/*
 * In LateUpdate, gives shots named after the animator's current state the live priority and the
 * others the idle one.
 */
#include "engine/render/StateDrivenCamera.h"

namespace kestrel {

void StateDrivenCamera::LateUpdate()
{
    const Animator* a = animator.Get();
    // Without an animator the priorities stay as they were.
    if (!a)
        return;
    const std::string& state = a->CurrentStateName();
    for (auto& [name, shot] : shots)
        if (VirtualCamera* v = shot.Get())
            v->priority = name == state ? LIVE_PRIORITY : IDLE_PRIORITY;
}

void StateDrivenCamera::RemapReferences(const CloneMap& map)
{
    map.Remap(animator);
    for (auto& entry : shots)
        map.Remap(entry.second);
}

}  // namespace kestrel
