/*
 * Each late update picks the live shot, starts or advances a blend if one is due, and writes the
 * resulting pose to the object's Camera, or to its bare transform when it has none. The live
 * handle and scene load count carry over between frames to tell a switch from a continuing shot,
 * and a cut from a blend.
 */
#include "engine/render/CameraBrain.h"

#include "engine/render/CameraSystem.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"

namespace kestrel {

VirtualCamera* CameraBrain::FindLive(Engine& engine)
{
    VirtualCamera* best = nullptr;
    auto consider = [&](VirtualCamera* v) {
        if (!v->isActiveAndEnabled())
            return;
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->ActivationOrder() > best->ActivationOrder()))
            best = v;
    };
    if (auto* cameras = engine.System<CameraSystem>()) {
        for (const Ref<VirtualCamera>& shot : cameras->Shots())
            consider(shot.Get());
        return best;
    }
    // Without the list, every object is looked at.
    engine.ForEachObject([&](GameObject* o) {
        for (VirtualCamera* v : o->GetComponents<VirtualCamera>())
            consider(v);
    });
    return best;
}

void CameraBrain::LateUpdate()
{
    VirtualCamera* next = FindLive(engine());
    if (!next)
        return;   // no shot: the camera stays where it is
    const int loads = engine().scenes().LoadsCompleted();
    if (next != live.Get()) {
        // The first live shot of a scene is a cut, so the board stands still from the first frame [ours].
        const bool firstOfScene = liveSceneLoads != loads;
        // A negative blendIn asks for the default length; zero makes the switch a cut.
        blendSeconds = next->blendIn >= 0 ? next->blendIn : BLEND_SECONDS;
        blending = !firstOfScene && blendSeconds > 0;
        if (blending) {
            // Taken before this frame's pose is applied, so a switch in mid-blend continues from
            // the pose last shown without a jump.
            blendFrom = CurrentPose();
            blendElapsed = 0;
        }
        live = next;
        liveSceneLoads = loads;
    } else if (blending) {
        // The switching frame itself stays at zero. With a 2 second blend, 0.5 seconds later t is
        // 0.25, eased to about 0.156.
        blendElapsed += engine().time().deltaTime;
    }
    // Read afresh every frame, so a blend homes in on a shot that is still moving.
    CameraPose target = next->State();
    if (blending && blendElapsed >= blendSeconds)
        blending = false;
    Apply(blending ? BlendPoses(blendFrom, target, EaseInOut(blendElapsed / blendSeconds)) : target);
}

CameraPose CameraBrain::CurrentPose() const
{
    if (Camera* camera = gameObject()->GetComponent<Camera>())
        return camera->Pose();
    return {transform().position(), transform().rotation(), CameraPose{}.fieldOfView};
}

Camera* CameraBrain::OwnCamera()
{
    Camera* camera = kept.camera.Get();
    // A camera awaiting destruction can still be reached through its handle, hence the second
    // test.
    if (!camera || gameObject()->IsDoomed(camera)) {
        camera = gameObject()->GetComponent<Camera>();
        kept.camera = camera;
    }
    return camera;
}

void CameraBrain::Apply(const CameraPose& pose)
{
    if (Camera* camera = OwnCamera()) {
        camera->ApplyPose(pose);
        return;
    }
    transform().SetPosition(pose.position);
    transform().SetRotation(pose.rotation);
}

}  // namespace kestrel
