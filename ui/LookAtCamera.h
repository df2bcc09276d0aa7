#pragma once
// Turns its object to face the main camera without following the camera's sideways offset: the
// forward axis points at the camera's height and depth, at the object's own x.
#include "engine/core/Component.h"
#include "engine/render/Camera.h"

namespace TovikKestrel {

class LookAtCamera : public kestrel::Behaviour<LookAtCamera> {
public:
    void LateUpdate() override;

private:
    kestrel::Ref<kestrel::Camera> camera;   // looked up again only when gone: the lookup walks the scene
};

}  // namespace TovikKestrel
