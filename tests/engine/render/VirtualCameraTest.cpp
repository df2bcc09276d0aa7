// Virtual camera shots and the brain on the main camera: which shot is live, the cut to the first
// one, and the eased blend between shots.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraBrain.h"
#include "engine/render/VirtualCamera.h"

namespace kestrel {
namespace {

constexpr double FRAME = 0.02;

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class VirtualCameraTest : public ::testing::Test {
protected:
    Engine engine;
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;

    VirtualCameraTest()
    {
        GameObject* o = engine.CreateGameObject("main camera");
        camera = o->AddComponent<Camera>();
        camera->isMain = true;
        brain = o->AddComponent<CameraBrain>();
    }
    VirtualCamera* Shot(const char* name, Vector3 at, Quaternion rotation, float fov, int priority = 10)
    {
        GameObject* o = engine.CreateGameObject(name);
        o->transform().SetLocalPosition(at);
        o->transform().SetLocalRotation(rotation);
        auto* v = o->AddComponent<VirtualCamera>();
        v->fieldOfView = fov;
        v->priority = priority;
        return v;
    }
    void StepFrames(int n)
    {
        for (int i = 0; i < n; ++i)
            engine.Step(FRAME);
    }
};

TEST_F(VirtualCameraTest, FirstLiveShotOfTheSceneIsACut)
{
    // [ours] the board stands still from the first frame.
    Shot("board", {0, 10, -10}, Quaternion::Euler(45, 0, 0), 40);
    StepFrames(1);
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear(camera->transform().position(), {0, 10, -10});
    ExpectNear(camera->transform().forward(), Quaternion::Euler(45, 0, 0) * Vector3::Forward());
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40);
}

TEST_F(VirtualCameraTest, TheBrainDrivesTheCameraItsObjectHasNow)
{
    Shot("board", {0, 10, -10}, Quaternion::Euler(45, 0, 0), 40);
    StepFrames(1);
    // A copy's brain drives the copy's camera.
    Camera* copied = engine.Instantiate(camera->gameObject())->GetComponent<Camera>();
    copied->fieldOfView = 70;
    StepFrames(1);
    EXPECT_FLOAT_EQ(copied->fieldOfView, 40);
    // One being destroyed is passed over at once, for one added after it.
    engine.Destroy(camera);
    Camera* second = camera->gameObject()->AddComponent<Camera>();
    second->fieldOfView = 90;
    StepFrames(1);
    EXPECT_FLOAT_EQ(second->fieldOfView, 40);
}

TEST_F(VirtualCameraTest, SwitchBlendsPositionRotationAndFieldOfViewWithEaseInOut)
{
    Vector3 from{0, 10, -10}, to{8, 2, 6};
    Shot("board", from, Quaternion::Euler(30, 0, 0), 40);
    VirtualCamera* character = Shot("character", to, Quaternion::Euler(30, 90, 0), 80, /*priority=*/5);
    StepFrames(1);
    character->priority = 20;
    StepFrames(1);   // the switch is seen in this frame's late hooks: the blend starts where the camera is
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_EQ(brain->LiveCamera(), character);
    ExpectNear(camera->transform().position(), from);

    StepFrames(25);   // 0.5 s of 2 s: eased 3t² − 2t³ at t = 0.25 is 0.15625, not 0.25
    ExpectNear(camera->transform().position(), Vector3::Lerp(from, to, 0.15625f));
    EXPECT_NEAR(camera->fieldOfView, 40 + 40 * 0.15625f, 1e-3f);

    StepFrames(25);   // the midpoint
    ExpectNear(camera->transform().position(), Vector3::Lerp(from, to, 0.5f));
    EXPECT_NEAR(camera->fieldOfView, 60, 1e-3f);
    ExpectNear(camera->transform().forward(), Quaternion::Euler(30, 45, 0) * Vector3::Forward());

    StepFrames(51);   // past the 2 s
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear(camera->transform().position(), to);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 80);
}

TEST_F(VirtualCameraTest, ShotsOwnBlendInTimeReplacesTheBrainsAndZeroCuts)
{
    // [ours] the unlock close-up flies in within a second and cuts back to the board.
    Vector3 from{0, 10, -10}, to{8, 2, 6};
    VirtualCamera* board = Shot("board", from, Quaternion::Euler(30, 0, 0), 40);
    VirtualCamera* character = Shot("character", to, Quaternion::Euler(30, 90, 0), 80, /*priority=*/5);
    character->blendIn = 1.0f;
    board->blendIn = 0;
    StepFrames(1);
    character->priority = 20;
    StepFrames(1);
    StepFrames(25);   // 0.5 s of 1 s: the midpoint
    ExpectNear(camera->transform().position(), Vector3::Lerp(from, to, 0.5f));
    StepFrames(26);
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear(camera->transform().position(), to);

    character->priority = 5;
    StepFrames(1);
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear(camera->transform().position(), from);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40);
}

TEST_F(VirtualCameraTest, LiveShotIsTheHighestEnabledOneWithTiesToTheLatestActivated)
{
    VirtualCamera* a = Shot("a", {}, {}, 60);
    VirtualCamera* b = Shot("b", {}, {}, 60);
    VirtualCamera* high = Shot("high", {}, {}, 60, /*priority=*/30);
    high->SetEnabled(false);
    EXPECT_EQ(CameraBrain::FindLive(engine), b);   // equal priority: b was activated after a
    a->gameObject()->SetActive(false);
    a->gameObject()->SetActive(true);
    EXPECT_EQ(CameraBrain::FindLive(engine), a);
    b->SetEnabled(false);
    b->SetEnabled(true);
    EXPECT_EQ(CameraBrain::FindLive(engine), b);
    high->SetEnabled(true);
    EXPECT_EQ(CameraBrain::FindLive(engine), high);
    high->gameObject()->SetActive(false);
    EXPECT_EQ(CameraBrain::FindLive(engine), b);
}

TEST_F(VirtualCameraTest, ShotFollowsItsTargetWithOffsetAndAimsAtItsLookAt)
{
    GameObject* unit = engine.CreateGameObject("unit");
    GameObject* enemy = engine.CreateGameObject("enemy");
    enemy->transform().SetLocalPosition({0, 0, 20});
    VirtualCamera* shot = Shot("follow", {}, {}, 50);
    shot->follow = Ref<GameObject>(unit);
    shot->lookAt = Ref<GameObject>(enemy);
    shot->offset = {0, 3, -4};
    StepFrames(1);
    unit->transform().SetLocalPosition({2, 0, 0});
    StepFrames(1);   // live without a blend: the camera keeps up in the same frame
    ExpectNear(camera->transform().position(), {2, 3, -4});
    ExpectNear(camera->transform().forward(), (Vector3{0, 0, 20} - Vector3{2, 3, -4}).Normalized());

    engine.DestroyImmediate(unit);
    engine.DestroyImmediate(enemy);
    StepFrames(1);   // targets gone: the shot's own pose
    ExpectNear(camera->transform().position(), {0, 0, 0});
}

// The pose a shot keeps between changes is the one it would work out afresh (as a copy of it,
// which keeps nothing, does), after each change of what the pose comes from.
TEST_F(VirtualCameraTest, AKeptShotPoseFollowsEveryChangeOfWhatItComesFrom)
{
    GameObject* holder = engine.CreateGameObject("holder");
    GameObject* unit = engine.CreateGameObject("unit", holder);
    GameObject* other = engine.CreateGameObject("other");
    other->transform().SetLocalPosition({-3, 1, 2});
    GameObject* enemy = engine.CreateGameObject("enemy");
    enemy->transform().SetLocalPosition({0, 0, 20});
    VirtualCamera* shot = Shot("follow", {1, 2, 3}, {}, 50);
    shot->follow = Ref<GameObject>(unit);
    shot->lookAt = Ref<GameObject>(enemy);
    shot->offset = {0, 3, -4};
    const std::function<void()> changes[] = {
        [] {},
        [&] { holder->transform().SetLocalPosition({5, 0, 0}); },   // the followed object's parent
        [&] { holder->transform().SetLocalRotation(Quaternion::Euler(0, 30, 0)); },
        [&] { enemy->transform().SetLocalPosition({1, 0, 15}); },
        [&] { shot->offset = {1, 3, -4}; },
        [&] { shot->fieldOfView = 40; },
        [&] { shot->follow = Ref<GameObject>(other); },
        [&] { engine.DestroyImmediate(enemy); },
        [&] {
            GameObject* fresh = engine.CreateGameObject("fresh");   // may take the freed address
            fresh->transform().SetLocalPosition({0, 5, 9});
            shot->lookAt = Ref<GameObject>(fresh);
        },
        [&] { shot->follow = nullptr; },
        [&] { shot->transform().SetLocalRotation(Quaternion::Euler(10, 0, 0)); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        shot->State();   // kept from before the change
        changes[i]();
        const CameraPose kept = shot->State();
        GameObject* copy = engine.Instantiate(shot->gameObject());
        const CameraPose fresh = copy->GetComponent<VirtualCamera>()->State();
        EXPECT_EQ(std::memcmp(&kept, &fresh, sizeof kept), 0) << "change " << i;
        engine.DestroyImmediate(copy);
    }
}

TEST_F(VirtualCameraTest, BlendHoldsAtTimeScaleZero)
{
    // [ours] blends run on scaled time.
    Shot("board", {0, 0, 0}, {}, 60);
    VirtualCamera* other = Shot("other", {10, 0, 0}, {}, 60, /*priority=*/5);
    StepFrames(1);
    other->priority = 20;
    StepFrames(10);
    Vector3 held = camera->transform().position();
    engine.time().timeScale = 0;
    StepFrames(10);
    ExpectNear(camera->transform().position(), held, 1e-5f);
    EXPECT_TRUE(brain->IsBlending());
}

}  // namespace
}  // namespace kestrel
