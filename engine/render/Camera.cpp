/*
 * Projects points between world and screen for a perspective view, and picks the main camera from
 * a per-engine list that Awake fills. The bottom-left functions hold the maths, and the top-left
 * variants flip y about the height and delegate to them. Screen size, field of view and transform
 * are read on each call, so a result is stale once one changes.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"

namespace kestrel {

namespace {
// Every camera that has woken: a camera on an object that never became active cannot be the main one.
struct CameraList {
    std::vector<Ref<Camera>> cameras;
};
}  // namespace

void Camera::Awake() { engine().Local<CameraList>().cameras.emplace_back(this); }

Camera* Camera::Main(Engine& engine)
{
    auto& cameras = engine.Local<CameraList>().cameras;
    // Dead handles go first, because the loop below dereferences each one unchecked.
    std::erase_if(cameras, [](const Ref<Camera>& c) { return !c; });
    Camera* only = nullptr;
    int candidates = 0;
    for (const Ref<Camera>& ref : cameras)
        if (Camera* c = ref.Get();
            c->enabled() && c->isMain && c->gameObject()->activeInHierarchy() && !c->gameObject()->IsDoomed(c)) {
            only = c;
            ++candidates;
        }
    // The list is in wake order, not hierarchy order, so it can settle the answer only when there
    // is no tie.
    if (candidates <= 1)
        return only;
    // Several: the first in hierarchy order.
    Camera* found = nullptr;
    engine.ForEachObject([&](GameObject* o) {
        if (found || !o->activeInHierarchy())
            return;
        for (Camera* c : o->GetComponents<Camera>())
            if (c->enabled() && c->isMain) {
                found = c;
                return;
            }
    });
    return found;
}

void Camera::SetScreenSize(float w, float h)
{
    assert(w > 0 && h > 0);
    width = w;
    height = h;
}

float Camera::TanHalfFov() const { return std::tan(fieldOfView * 3.14159265358979f / 180.0f * 0.5f); }

Vector3 Camera::WorldToScreenPoint(Vector3 world) const
{
    // v = inverse(cameraWorld) × p for a camera world matrix of position and rotation alone.
    Vector3 v = transform().rotation().Inverse() * (world - transform().position());
    float tanHalf = TanHalfFov();
    // Dividing by depth gives -1 to 1 across the view, then pixels: at 90 degrees and height 1920,
    // y 5 at depth 10 gives 0.5, so sy is 1440.
    float sx = (v.x / (v.z * tanHalf * aspect()) + 1) / 2 * width;
    float sy = (v.y / (v.z * tanHalf) + 1) / 2 * height;
    return {sx, sy, v.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const
{
    float tanHalf = TanHalfFov();
    float nx = screen.x / width * 2 - 1, ny = screen.y / height * 2 - 1;
    Vector3 v{nx * tanHalf * aspect() * screen.z, ny * tanHalf * screen.z, screen.z};
    return transform().position() + transform().rotation() * v;
}

Ray Camera::ScreenPointToRay(Vector2 p) const
{
    // Two depths under one pixel lie on one line of sight, so their difference is the ray's
    // direction.
    Vector3 nearPoint = ScreenToWorldPoint({p.x, p.y, nearClipPlane});
    Vector3 farPoint = ScreenToWorldPoint({p.x, p.y, nearClipPlane + 1});
    return {nearPoint, (farPoint - nearPoint).Normalized()};
}

Vector3 Camera::WorldToScreenPointTopLeft(Vector3 world) const
{
    Vector3 s = WorldToScreenPoint(world);
    return {s.x, height - s.y, s.z};
}

Vector3 Camera::ScreenToWorldPointTopLeft(Vector3 s) const { return ScreenToWorldPoint({s.x, height - s.y, s.z}); }

Ray Camera::ScreenPointToRayTopLeft(Vector2 p) const { return ScreenPointToRay({p.x, height - p.y}); }

// The view is 2 * tan * depth units high: at 90 degrees, depth 10 and height 1920, that is 96
// pixels per unit. The floor on depth keeps the result finite and positive at or behind the
// camera.
float Camera::PixelsPerUnit(float depth) const { return height / (2 * TanHalfFov() * std::max(depth, 0.01f)); }

CameraPose Camera::Pose() const { return {transform().position(), transform().rotation(), fieldOfView}; }

void Camera::ApplyPose(const CameraPose& pose)
{
    transform().SetPosition(pose.position);
    transform().SetRotation(pose.rotation);
    fieldOfView = pose.fieldOfView;
}

}  // namespace kestrel
