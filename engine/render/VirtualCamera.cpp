/*
 * Works out the pose of a camera shot and keeps it until something it depends on changes. State
 * compares the transforms' pose versions, the targets' identities and the settings with those
 * behind the kept pose, and runs Compute only on a difference. Enabling takes a new number from a
 * process-wide counter, so later activations compare as larger.
 */
#include "engine/render/VirtualCamera.h"

#include "engine/render/CameraSystem.h"

#include <atomic>
#include <cstring>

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

// Counting up first makes 1 the lowest number given out, so 0 means never enabled.
void VirtualCamera::OnEnable() { activation = ++activationCounter; }

CameraPose VirtualCamera::State() const
{
    GameObject* f = follow.Get();
    GameObject* target = lookAt.Get();
    const Transform* own = &transform();
    const uint64_t ownVersion = own->PoseVersion();
    const uint64_t followVersion = f ? f->transform().PoseVersion() : 0;
    const uint64_t lookAtVersion = target ? target->transform().PoseVersion() : 0;
    const bool same = kept.valid && kept.own == own && kept.ownVersion == ownVersion &&
                      kept.follow.RawControl() == (f ? follow.RawControl() : nullptr) &&
                      kept.followVersion == followVersion &&
                      kept.lookAt.RawControl() == (target ? lookAt.RawControl() : nullptr) &&
                      kept.lookAtVersion == lookAtVersion &&
                      std::memcmp(&kept.offset, &offset, sizeof offset) == 0 &&
                      std::memcmp(&kept.fieldOfView, &fieldOfView, sizeof fieldOfView) == 0;
    if (same)
        return kept.pose;
    kept = {own,          f ? follow : Ref<GameObject>(), target ? lookAt : Ref<GameObject>(), ownVersion,
            followVersion, lookAtVersion,                  offset,                               fieldOfView,
            Compute(),    true};
    return kept.pose;
}

CameraPose VirtualCamera::Compute() const
{
    CameraPose pose{transform().position(), transform().rotation(), fieldOfView};
    if (GameObject* f = follow.Get())
        pose.position = f->transform().position() + offset;
    if (GameObject* target = lookAt.Get()) {
        // Measured from the followed position with its offset, so the position must be settled
        // first.
        Vector3 dir = target->transform().position() - pose.position;
        // Within a millionth of a unit of the target there is no usable direction, so the shot
        // keeps its own rotation.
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
