// Projection between the world and the screen: the world-to-screen formula, its inverse, the screen
// ray and the top-left interface coordinates; the main-camera lookup.
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"

namespace kestrel {
namespace {

// Checks the camera's projection maths from both ends. The parameterised cases place one camera
// and compare world points with hand-worked screen points, while the ray test goes from pixel to
// board and back, so an error in either direction shows. Screen points have their origin at the
// bottom left and carry the depth in z; the top-left variants are compared with these through H -
// y. W and H are the screen size a camera has until SetScreenSize is called, so expected values
// scale with them.
constexpr float W = Camera::REFERENCE_WIDTH, H = Camera::REFERENCE_HEIGHT;
// Half of the default 60° vertical field of view. At depth d the view reaches d * TAN30 above and
// below its centre, about 5.77 at depth 10, and W / H times that to each side.
const float TAN30 = std::tan(3.14159265358979f / 6);

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CameraTest : public ::testing::Test {
protected:
    Engine engine;
    Camera* MakeCamera(Vector3 at, Quaternion rotation = {}, const char* name = "camera")
    {
        GameObject* o = engine.CreateGameObject(name);
        o->transform().SetLocalPosition(at);
        o->transform().SetLocalRotation(rotation);
        return o->AddComponent<Camera>();
    }
};

// The z of screen is the depth along the view direction, not a pixel value. In QuarterWayUpAndLeft
// the point is 5 * TAN30 up where the half height is 10 * TAN30, half way from centre to top, so y
// is 0.75 H.
struct ProjectionCase {
    const char* name;
    Vector3 camera;
    Quaternion rotation;
    Vector3 world;
    Vector3 screen;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const ProjectionCase& c, std::ostream* os) { *os << c.name; }

class WorldToScreenTest : public CameraTest, public ::testing::WithParamInterface<ProjectionCase> {};

TEST_P(WorldToScreenTest, FollowsTheProjectionFormula)
{
    const ProjectionCase& c = GetParam();
    Camera* camera = MakeCamera(c.camera, c.rotation);
    ExpectNear(camera->WorldToScreenPoint(c.world), c.screen, 0.05f);
}

// Camera at z = -10 looking along +z with the default 60° vertical field of view.
INSTANTIATE_TEST_SUITE_P(
    KnownPoints, WorldToScreenTest,
    ::testing::Values(
        ProjectionCase{"CentreOfViewIsScreenCentre", {0, 0, -10}, {}, {0, 0, 0}, {W / 2, H / 2, 10}},
        ProjectionCase{"TopEdgeOfTheFieldOfViewIsH", {0, 0, -10}, {}, {0, 10 * TAN30, 0}, {W / 2, H, 10}},
        ProjectionCase{"BottomEdgeIsZero", {0, 0, -10}, {}, {0, -20 * TAN30, 10}, {W / 2, 0, 20}},
        ProjectionCase{"RightEdgeIsW", {0, 0, -10}, {}, {10 * TAN30 * W / H, 0, 0}, {W, H / 2, 10}},
        ProjectionCase{"QuarterWayUpAndLeft", {0, 0, -10}, {}, {-2.5f * TAN30 * W / H, 5 * TAN30, 0},
                       {W * 0.375f, H * 0.75f, 10}},
        // Turned to look along +x, the camera's right is world -z.
        ProjectionCase{"TurnedCamera", {0, 0, 0}, Quaternion::Euler(0, 90, 0), {5, 0, -5 * TAN30 * W / H},
                       {W, H / 2, 5}},
        ProjectionCase{"BehindTheCameraDepthIsNegative", {0, 0, -10}, {}, {0, 0, -20}, {W / 2, H / 2, -10}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, ScreenRayAndWorldToScreenAreInverses)
{
    // A board camera: high, behind, tilted down onto the y = 0 plane.
    Camera* camera = MakeCamera({0, 12, -8}, Quaternion::Euler(50, 10, 0));
    camera->fieldOfView = 45;
    const Vector2 pixels[] = {{W / 2, H / 2}, {0, 0}, {W, H}, {200, 1500}, {1000, 300}};
    for (Vector2 p : pixels) {
        Ray ray = camera->ScreenPointToRay(p);
        EXPECT_NEAR(ray.direction.Magnitude(), 1, 1e-5f);
        EXPECT_NEAR(camera->WorldToScreenPoint(ray.origin).z, camera->nearClipPlane, 1e-4f);   // starts on the near plane
        // Guards the division below: a level ray never meets the plane and a rising one meets it
        // behind its start. With a 50° tilt and a 22.5° half angle, even the middle of the top
        // edge looks 27.5° down.
        ASSERT_LT(ray.direction.y, 0) << "pixel " << p.x << "," << p.y;
        // Solves origin.y + t * direction.y = 0 for t, which gives the point where the ray meets
        // the board.
        Vector3 onBoard = ray.origin + ray.direction * (-ray.origin.y / ray.direction.y);
        Vector3 back = camera->WorldToScreenPoint(onBoard);
        EXPECT_NEAR(back.x, p.x, 0.05f);
        EXPECT_NEAR(back.y, p.y, 0.05f);
        // The depth in back.z is what lets a pixel be turned into one world point again.
        ExpectNear(camera->ScreenToWorldPoint(back), onBoard, 1e-3f);
    }
}

TEST_F(CameraTest, TopLeftCoordinatesFlipYAgainstTheScreenHeight)
{
    Camera* camera = MakeCamera({0, 0, -10}, Quaternion::Euler(20, 0, 0));
    Vector3 world{1, 2, 3};
    Vector3 bottomLeft = camera->WorldToScreenPoint(world);
    Vector3 topLeft = camera->WorldToScreenPointTopLeft(world);
    EXPECT_FLOAT_EQ(topLeft.x, bottomLeft.x);
    EXPECT_FLOAT_EQ(topLeft.y, H - bottomLeft.y);
    Ray fromTop = camera->ScreenPointToRayTopLeft({300, 400});
    Ray fromBottom = camera->ScreenPointToRay({300, H - 400});
    ExpectNear(fromTop.origin, fromBottom.origin, 1e-5f);
    ExpectNear(fromTop.direction, fromBottom.direction, 1e-5f);
    ExpectNear(camera->ScreenToWorldPointTopLeft(topLeft), world, 1e-3f);
}

TEST_F(CameraTest, ScreenSizeSetsTheAspect)
{
    Camera* camera = MakeCamera({0, 0, -10});
    camera->SetScreenSize(1920, 1080);
    // This point is the top right corner of the view at depth 10 for a 16:9 screen, so both
    // coordinates must come out at their maximum.
    Vector3 s = camera->WorldToScreenPoint({10 * TAN30 * 1920.0f / 1080.0f, 10 * TAN30, 0});
    EXPECT_NEAR(s.x, 1920, 0.05f);
    EXPECT_NEAR(s.y, 1080, 0.05f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraOnAnActiveObject)
{
    Camera* untagged = MakeCamera({}, {}, "untagged");
    Camera* disabled = MakeCamera({}, {}, "disabled");
    Camera* inactive = MakeCamera({}, {}, "inactive");
    Camera* first = MakeCamera({}, {}, "first");
    Camera* second = MakeCamera({}, {}, "second");
    // The untagged camera was made before the others, so a lookup that ignored isMain would return
    // it.
    disabled->isMain = inactive->isMain = first->isMain = second->isMain = true;
    disabled->SetEnabled(false);
    inactive->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::Main(engine), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::Main(engine), second);
    second->isMain = false;
    EXPECT_EQ(Camera::Main(engine), nullptr);
    (void)untagged;
}

TEST_F(CameraTest, CullingMaskSeesEveryLayerByDefault)
{
    Camera* camera = MakeCamera({});
    EXPECT_TRUE(camera->SeesLayer(0));
    EXPECT_TRUE(camera->SeesLayer(31));
    // The mask holds one bit per layer, so this value leaves layer 5 as the one visible layer.
    camera->cullingMask = 1 << 5;
    EXPECT_TRUE(camera->SeesLayer(5));
    EXPECT_FALSE(camera->SeesLayer(0));
}

}  // namespace
}  // namespace kestrel
