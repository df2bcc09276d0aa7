#pragma once
// A perspective camera looking along its object's +z: projection between the world and the screen,
// in pixels from the bottom-left with y up. Camera::Main finds the one tagged as the main camera.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Ray.h"
#include "engine/render/CameraPose.h"

namespace kestrel {

class Engine;

class Camera : public Behaviour<Camera> {
public:
    static constexpr float REFERENCE_WIDTH = 1080;    // the engine's reference screen, portrait
    static constexpr float REFERENCE_HEIGHT = 1920;

    float fieldOfView = 60;      // vertical, degrees, in (0, 180)
    float nearClipPlane = 0.3f;  // screen rays start on this plane
    float farClipPlane = 1000;
    int cullingMask = -1;        // bit 1 << layer for each layer drawn; all by default
    bool isMain = false;         // the main-camera tag

    // The first enabled camera tagged main on an active object, in hierarchy order; null when none.
    // Costs a look at each camera that has woken; a walk of every object only when several could
    // be the answer.
    static Camera* Main(Engine& engine);

    void Awake() override;

    void SetScreenSize(float width, float height);
    float pixelWidth() const { return width; }
    float pixelHeight() const { return height; }
    float aspect() const { return width / height; }
    bool SeesLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask & (1 << layer)) != 0; }

    // x, y in pixels from the bottom-left, z the depth in front of the camera; behind the camera z is
    // negative and x, y mean nothing [doc]. The camera's scale is ignored [ours].
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The inverse: the world point at depth screen.z under pixel (screen.x, screen.y).
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // From the near plane through the pixel, unit direction.
    Ray ScreenPointToRay(Vector2 pixelsFromBottomLeft) const;

    // The same with interface coordinates: pixels from the top-left, y down.
    Vector3 WorldToScreenPointTopLeft(Vector3 world) const;
    Vector3 ScreenToWorldPointTopLeft(Vector3 screenTopLeft) const;
    Ray ScreenPointToRayTopLeft(Vector2 pixelsFromTopLeft) const;

    // Screen pixels one world unit spans across the view at this depth.
    float PixelsPerUnit(float depth) const;

    CameraPose Pose() const;
    void ApplyPose(const CameraPose& pose);

private:
    float TanHalfFov() const;
    float width = REFERENCE_WIDTH;
    float height = REFERENCE_HEIGHT;
};

}  // namespace kestrel
