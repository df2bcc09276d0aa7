#pragma once
// Keeps the engine's camera shots in one list, so that the brain finds the live shot without walking
// the whole scene every frame.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/VirtualCamera.h"

namespace kestrel {

class CameraSystem : public EngineSystem {
public:
    // Called by a shot's Awake; a second call for the same shot does nothing.
    void Register(VirtualCamera* shot);
    // Every registered shot still alive, in registration order; dead entries are dropped here.
    const std::vector<Ref<VirtualCamera>>& Shots();

private:
    std::vector<Ref<VirtualCamera>> shots;
};

}  // namespace kestrel
