/*
 * Keeps a duplicate-free list of shots that Register appends to and Shots prunes of dead handles
 * before returning it by reference.
 */
#include "engine/render/CameraSystem.h"

#include <algorithm>

namespace kestrel {

void CameraSystem::Register(VirtualCamera* shot)
{
    if (std::none_of(shots.begin(), shots.end(), [&](const Ref<VirtualCamera>& s) { return s.Get() == shot; }))
        shots.emplace_back(shot);
}

const std::vector<Ref<VirtualCamera>>& CameraSystem::Shots()
{
    std::erase_if(shots, [](const Ref<VirtualCamera>& s) { return !s; });
    return shots;
}

}  // namespace kestrel
