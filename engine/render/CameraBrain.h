#pragma once
// Drives the Camera on its object from the live VirtualCamera: a cut to the first live shot of a
// scene, an ease-in-out blend of position, rotation and field of view on every later switch.
#include "engine/core/Component.h"
#include "engine/render/CameraPose.h"
#include "engine/render/VirtualCamera.h"

namespace kestrel {

class Camera;
class Engine;

class CameraBrain : public Behaviour<CameraBrain> {
public:
    static constexpr float BLEND_SECONDS = 2.0f;   // [ours]

    // The highest-priority enabled shot on an active object, ties to the latest activated; null when none.
    static VirtualCamera* FindLive(Engine& engine);

    VirtualCamera* LiveCamera() const { return live.Get(); }
    bool IsBlending() const { return blending; }

    // After the per-frame hooks, so shots that moved this frame are followed the same frame.
    // Blends run on scaled time: a time scale of 0 holds them [ours].
    void LateUpdate() override;

private:
    CameraPose CurrentPose() const;
    void Apply(const CameraPose& pose);
    // The Camera on this object, as GetComponent finds it: kept while it lives and is not being
    // destroyed (a Camera added later comes after it), looked for again otherwise. A copy keeps none.
    Camera* OwnCamera();
    struct KeptCamera {
        Ref<Camera> camera;
        KeptCamera() = default;
        KeptCamera(const KeptCamera&) {}
        KeptCamera& operator=(const KeptCamera&)
        {
            camera = nullptr;
            return *this;
        }
    };
    KeptCamera kept;

    Ref<VirtualCamera> live;     // none before the first live shot
    int liveSceneLoads = -1;     // scene loads completed when the live shot was taken; -1 before any
    bool blending = false;
    CameraPose blendFrom;        // a snapshot: a switch during a blend starts from where the camera is
    float blendElapsed = 0;      // seconds of game time since the blend began
    float blendSeconds = BLEND_SECONDS;   // of the blend under way
};

}  // namespace kestrel
