#include "engine/render/VirtualCamera.h"

#include "engine/render/CameraSystem.h"

#include <atomic>

namespace kestrel {
namespace {
// Shared by all engines; only the order of two values matters, and it never repeats.
std::atomic<uint64_t> activationCounter{0};
}  // namespace

void VirtualCamera::Awake()
{
    if (auto* cameras = engine().System<CameraSystem>())
        cameras->Register(this);
}

void VirtualCamera::OnEnable() { activation = ++activationCounter; }

CameraPose VirtualCamera::State() const
{
    CameraPose pose{transform().position(), transform().rotation(), fieldOfView};
    if (GameObject* f = follow.Get())
        pose.position = f->transform().position() + offset;
    if (GameObject* target = lookAt.Get()) {
        Vector3 dir = target->transform().position() - pose.position;
        if (dir.SqrMagnitude() > 1e-12f)
            pose.rotation = Quaternion::LookRotation(dir);
    }
    return pose;
}

void VirtualCamera::RemapReferences(const CloneMap& map)
{
    map.Remap(follow);
    map.Remap(lookAt);
}

}  // namespace kestrel
