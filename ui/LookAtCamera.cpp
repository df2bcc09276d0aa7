/*
 * Turns an object towards the main camera's height and depth, and avoids repeated work at three
 * levels. LateUpdate stops when neither transform's pose version has moved, Look stops when its
 * inputs are bit for bit the same, and the quaternion is worked out again only for a new
 * direction.
 */
#include "ui/LookAtCamera.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace TovikKestrel {

void LookAtCamera::Awake()
{
    if (engine().Service<TurnlessBars>())
        AskForFrameHooks(0);
}

void LookAtCamera::LateUpdate()
{
    if (!camera) {
        camera = kestrel::Camera::Main(engine());
        seen = {};
    }
    const kestrel::Camera* cam = camera.Get();
    if (!cam)
        return;
    kestrel::Transform& t = transform();
    const kestrel::Transform& camTransform = cam->transform();
    // The pose versions cover the parent's rotation too: a parent that turns marks its children.
    if (seen.own == &t && seen.eye == &camTransform && t.PoseVersion() == seen.ownVersion &&
        camTransform.PoseVersion() == seen.eyeVersion)
        return;
    Look(t, camTransform);
    // Read after the turn, so a version raised by the turn itself does not count as a change next
    // frame.
    seen = {&t, &camTransform, t.PoseVersion(), camTransform.PoseVersion()};
}

void LookAtCamera::Look(kestrel::Transform& t, const kestrel::Transform& camTransform)
{
    const kestrel::Transform* parent = t.parent();
    const Inputs now{t.position(), camTransform.position(),
                     parent ? parent->rotation() : kestrel::Quaternion::Identity(), t.localRotation()};
    if (turned && now.Same(last))
        return;
    // The x parts cancel: an object at (1, 0, 2) and a camera at (3, 10, -8) give (0, 10, -10).
    const kestrel::Vector3 forward = kestrel::Vector3{now.own.x, now.eye.y, now.eye.z} - now.own;
    if (forward.SqrMagnitude() > 1e-12f) {
        if (!looked || std::memcmp(&forward, &lookedAlong, sizeof forward) != 0) {
            look = kestrel::Quaternion::LookRotation(forward);
            lookedAlong = forward;
            looked = true;
        }
        t.SetRotation(look);
    }
    last = now;
    last.set = t.localRotation();
    turned = true;
}

}  // namespace TovikKestrel
