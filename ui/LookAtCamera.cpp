#include "ui/LookAtCamera.h"

#include "engine/core/Transform.h"

namespace TovikKestrel {

void LookAtCamera::LateUpdate()
{
    if (!camera)
        camera = kestrel::Camera::Main(engine());
    const kestrel::Camera* cam = camera.Get();
    if (!cam)
        return;
    const kestrel::Vector3 own = transform().position();
    const kestrel::Vector3 eye = cam->transform().position();
    const kestrel::Vector3 forward = kestrel::Vector3{own.x, eye.y, eye.z} - own;
    if (forward.SqrMagnitude() > 1e-12f)
        transform().SetRotation(kestrel::Quaternion::LookRotation(forward));
}

}  // namespace TovikKestrel
