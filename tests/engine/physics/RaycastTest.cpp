// Ray casts: shape geometry through the collider components, nearest hit, layer masks, and which
// colliders take part.
#include <functional>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace kestrel {
namespace {

using testing::PhysicsTest;

// Starts at the origin with a unit direction, so a hit's distance equals its z.
const Ray ALONG_Z{{0, 0, 0}, {0, 0, 1}};

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Declared ahead because each needs the other: a case holds a function that takes the fixture, and
// the fixture is parameterised on the case.
class ShapeRayTest;
struct ShapeRayCase {
    const char* name;
    // Called inside the test body, since the table is built before the fixture and its engine
    // exist.
    std::function<void(ShapeRayTest&)> place;
    Ray ray;
    bool hits;
    // In world units. Neither this nor the normal is looked at when hits is false, so those rows
    // pass 0 and {}.
    float distance;
    Vector3 normal;
};

void PrintTo(const ShapeRayCase& c, std::ostream* os) { *os << c.name; }

// PhysicsTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ShapeRayTest : public PhysicsTest, public ::testing::WithParamInterface<ShapeRayCase> {
public:
    // Exposes the helpers to the table's placing functions.
    using PhysicsTest::Box;
    using PhysicsTest::Capsule;
    using PhysicsTest::Sphere;
};

TEST_P(ShapeRayTest, HitsAtTheSurfaceWithItsNormal)
{
    const ShapeRayCase& c = GetParam();
    c.place(*this);
    RaycastHit hit;
    ASSERT_EQ(physics.Raycast(c.ray, 100, Physics::ALL_LAYERS, hit), c.hits);
    if (!c.hits)
        return;
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    ExpectNear(hit.normal, c.normal, 1e-3f);
    // The direction is normalised because distance is in world units, not in multiples of the
    // direction: for {0, 0, 7} the expected value is still 4.5 and not 4.5 / 7.
    ExpectNear(hit.point, c.ray.origin + c.ray.direction.Normalized() * c.distance, 1e-3f);
}

// Two rows worked through. SphereOffCentre passes 0.6 beside the centre of a ball of radius 1, so
// it enters sqrt(1 - 0.36) = 0.8 before z = 5, at 4.2. CapsuleCapShoulder has a core from y = -1
// to 1, so a ray at 1.2 passes 0.2 above the upper ball's centre and enters sqrt(0.25 - 0.04) =
// 0.4583 early, at 4.5417.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeRayTest,
    ::testing::Values(
        ShapeRayCase{"BoxFace", [](ShapeRayTest& t) { t.Box("b", {0, 0, 5}); }, ALONG_Z, true, 4.5f, {0, 0, -1}},
        ShapeRayCase{"BoxDirectionNotUnit", [](ShapeRayTest& t) { t.Box("b", {0, 0, 5}); },
                     Ray{{0, 0, 0}, {0, 0, 7}}, true, 4.5f, {0, 0, -1}},
        // Long along z before turning: only the turn puts it across a ray 1.5 to the side.
        ShapeRayCase{"TurnedBox", [](ShapeRayTest& t) {
                         // The turn about y swaps the half extents 0.5 and 2, so the box spans -2
                         // to 2 on x and 4.5 to 5.5 on z.
                         t.Box("b", {0, 0, 5}, {1, 1, 4})->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
                     },
                     Ray{{1.5f, 0, 0}, {0, 0, 1}}, true, 4.5f, {0, 0, -1}},
        ShapeRayCase{"ScaledBox", [](ShapeRayTest& t) {
                         // The half depth grows from 0.5 to 2, which puts the near face at 10 - 2
                         // = 8.
                         t.Box("b", {0, 0, 10})->transform().SetLocalScale({1, 1, 4});
                     },
                     ALONG_Z, true, 8, {0, 0, -1}},
        ShapeRayCase{"BoxCentreOffset", [](ShapeRayTest& t) { t.Box("b", {0, 0, 5})->center = {0, 0, -1}; },
                     ALONG_Z, true, 3.5f, {0, 0, -1}},
        ShapeRayCase{"BoxFromTheSide", [](ShapeRayTest& t) { t.Box("b", {0, 0, 5}); },
                     Ray{{-5, 0.2f, 5}, {1, 0, 0}}, true, 4.5f, {-1, 0, 0}},
        ShapeRayCase{"BoxPassedBeside", [](ShapeRayTest& t) { t.Box("b", {0, 0, 5}); },
                     Ray{{0.6f, 0, 0}, {0, 0, 1}}, false, 0, {}},
        ShapeRayCase{"SphereScaledByLargestAxis", [](ShapeRayTest& t) {
                         // The scale along the ray is 1, but the largest axis sets the radius for
                         // all directions: 0.5 * 2 = 1, so the hit is at 4.
                         t.Sphere("s", {0, 0, 5})->transform().SetLocalScale({1, 2, 1});
                     },
                     ALONG_Z, true, 4, {0, 0, -1}},
        ShapeRayCase{"SphereOffCentre", [](ShapeRayTest& t) { t.Sphere("s", {0, 0, 5}, 1); },
                     Ray{{0.6f, 0, 0}, {0, 0, 1}}, true, 4.2f, {0.6f, 0, -0.8f}},
        ShapeRayCase{"SphereBehindTheOrigin", [](ShapeRayTest& t) { t.Sphere("s", {0, 0, -5}); }, ALONG_Z,
                     false, 0, {}},
        ShapeRayCase{"CapsuleSide", [](ShapeRayTest& t) { t.Capsule("c", {0, 0, 5}, 0.5f, 3); },
                     Ray{{0, 1, 0}, {0, 0, 1}}, true, 4.5f, {0, 0, -1}},
        ShapeRayCase{"CapsuleTopCap", [](ShapeRayTest& t) { t.Capsule("c", {0, 0, 5}, 0.5f, 3); },
                     Ray{{0, 5, 5}, {0, -1, 0}}, true, 3.5f, {0, 1, 0}},
        // Above the core: the ray meets the upper ball, not the cylinder.
        ShapeRayCase{"CapsuleCapShoulder", [](ShapeRayTest& t) { t.Capsule("c", {0, 0, 5}, 0.5f, 3); },
                     Ray{{0, 1.2f, 0}, {0, 0, 1}}, true, 4.5417f, {0, 0.4f, -0.9165f}},
        ShapeRayCase{"CapsuleAboveItsTop", [](ShapeRayTest& t) { t.Capsule("c", {0, 0, 5}, 0.5f, 3); },
                     Ray{{0, 1.6f, 0}, {0, 0, 1}}, false, 0, {}},
        ShapeRayCase{"CapsuleLyingAlongX", [](ShapeRayTest& t) {
                         // Turned about z, the core runs from -1 to 1 on x and the ray at 0.8
                         // meets the cylinder. Upright, the capsule would reach only 0.5 to the
                         // side and be missed.
                         t.Capsule("c", {0, 0, 5}, 0.5f, 3)->transform().SetLocalRotation(Quaternion::Euler(0, 0, 90));
                     },
                     Ray{{0.8f, 0, 0}, {0, 0, 1}}, true, 4.5f, {0, 0, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Created from farthest to nearest, with surfaces at 9.5, 7.5 and 5.5, so returning the first
// collider made would fail.
TEST_F(PhysicsTest, RayHitsTheNearestAcrossShapes)
{
    Box("far box", {0, 0, 10});
    CapsuleCollider* capsule = Capsule("capsule", {0, 0, 8}, 0.5f, 2);
    SphereCollider* sphere = Sphere("near sphere", {0, 0, 6});
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(ALONG_Z, 100, Physics::ALL_LAYERS, hit));
    EXPECT_EQ(hit.collider, sphere);
    EXPECT_NEAR(hit.distance, 5.5f, 1e-4f);

    // Takes effect on the next cast, with no step in between.
    sphere->SetEnabled(false);
    ASSERT_TRUE(physics.Raycast(ALONG_Z, 100, Physics::ALL_LAYERS, hit));
    EXPECT_EQ(hit.collider, capsule);
    EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
}

TEST_F(PhysicsTest, RayStopsAtMaxDistance)
{
    Sphere("sphere", {0, 0, 6});
    RaycastHit hit;
    // The sphere's surface is at 6 - 0.5 = 5.5: a limit of 5.4 falls short, while a limit of
    // exactly 5.5 still counts as a hit.
    EXPECT_FALSE(physics.Raycast(ALONG_Z, 5.4f, Physics::ALL_LAYERS, hit));
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_TRUE(physics.Raycast(ALONG_Z, 5.5f, Physics::ALL_LAYERS, hit));
}

TEST_F(PhysicsTest, MaskHasOneBitPerLayer)
{
    SphereCollider* nearOn3 = Sphere("near", {0, 0, 3}, 0.5f, /*layer=*/3);
    BoxCollider* farOn10 = Box("far", {0, 0, 8}, Vector3::One(), /*layer=*/10);
    struct MaskCase { int mask; Collider* expected; };
    const MaskCase cases[] = {
        {1024, farOn10},                  // layer 10 alone [doc]
        {1 << 3, nearOn3},
        {(1 << 3) | 1024, nearOn3},
        {Physics::ALL_LAYERS, nearOn3},
        {1, nullptr},
        {0, nullptr},
    };
    for (const MaskCase& c : cases) {
        // Fresh for each mask, so a miss is not compared with the collider of an earlier hit.
        RaycastHit hit;
        EXPECT_EQ(physics.Raycast(ALONG_Z, 100, c.mask, hit), c.expected != nullptr) << "mask " << c.mask;
        EXPECT_EQ(hit.collider, c.expected) << "mask " << c.mask;
    }
}

// The shapes reach to 1.5, 1.5 and 2 along the ray, the capsule because its turn lays its length
// along z. The ray leaves through each of these surfaces, and none of them may count as a hit.
TEST_F(PhysicsTest, ColliderContainingTheOriginIsNotHit)
{
    // One enclosing shape of each kind around the origin, and a target beyond them all [doc].
    Box("box around", {0, 0, 0}, {3, 3, 3});
    Sphere("sphere around", {0, 0, 0.5f}, 1);
    Capsule("capsule around", {0, 0, 0}, 1, 4)->transform().SetLocalRotation(Quaternion::Euler(90, 0, 0));
    SphereCollider* target = Sphere("target", {0, 0, 9});
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(ALONG_Z, 100, Physics::ALL_LAYERS, hit));
    EXPECT_EQ(hit.collider, target);
}

TEST_F(PhysicsTest, OnlyEnabledCollidersOfActiveObjectsAreHit)
{
    SphereCollider* first = Sphere("first", {0, 0, 3});
    GameObject* parent = Object("parent", {0, 0, 0});
    SphereCollider* second = Sphere("second", {0, 0, 6});
    // The parent sits at the origin without a turn or scale, so second stays at z = 6 under it.
    second->transform().SetParent(&parent->transform());
    SphereCollider* third = Sphere("third", {0, 0, 9});
    // Uses a new hit for each call, so null means that nothing was hit.
    auto nearest = [&] {
        RaycastHit hit;
        physics.Raycast(ALONG_Z, 100, Physics::ALL_LAYERS, hit);
        return hit.collider;
    };
    first->SetEnabled(false);
    EXPECT_EQ(nearest(), second);
    parent->SetActive(false);            // inactive through its parent
    EXPECT_EQ(nearest(), third);
    third->gameObject()->SetActive(false);
    EXPECT_EQ(nearest(), nullptr);
    parent->SetActive(true);
    EXPECT_EQ(nearest(), second);
    // Freed without a step, so the next cast must already do without it. With third still
    // inactive, only first is left to find.
    engine.DestroyImmediate(second->gameObject());
    first->SetEnabled(true);
    EXPECT_EQ(nearest(), first);
}

TEST_F(PhysicsTest, ObjectStartingInactiveIsHitOnceActivated)
{
    GameObject* o = Object("late", {0, 0, 4});
    o->SetActive(false);
    o->AddComponent<SphereCollider>();   // wakes, and registers, at the first activation
    RaycastHit hit;
    EXPECT_FALSE(physics.Raycast(ALONG_Z, 100, Physics::ALL_LAYERS, hit));
    o->SetActive(true);
    EXPECT_TRUE(physics.Raycast(ALONG_Z, 100, Physics::ALL_LAYERS, hit));
}

// Builds its own engine instead of using the fixture, which adds the system before a test can
// create an object.
TEST(PhysicsSystemTest, CollidersMadeBeforeTheSystemAreFound)
{
    Engine engine;
    GameObject* o = engine.CreateGameObject("early");
    o->transform().SetLocalPosition({0, 0, 4});
    auto* sphere = o->AddComponent<SphereCollider>();
    Physics& physics = engine.AddSystem<Physics>(engine);
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(ALONG_Z, 100, Physics::ALL_LAYERS, hit));
    EXPECT_EQ(hit.collider, sphere);
}

TEST_F(PhysicsTest, InstantiatedCopyIsHitOnItsOwn)
{
    SphereCollider* original = Sphere("original", {0, 0, 8});
    GameObject* copy = engine.Instantiate(original->gameObject());
    // Moved in front of the original, so the cast tells the two apart and must name the copy's own
    // component.
    copy->transform().SetLocalPosition({0, 0, 4});
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(ALONG_Z, 100, Physics::ALL_LAYERS, hit));
    EXPECT_EQ(hit.collider, copy->GetComponent<SphereCollider>());
}

}  // namespace
}  // namespace kestrel
