// Overlap tests of placed shapes, one case per shape pair and per way a cheap test would get it wrong.
#include "engine/physics/ColliderShape.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

const Vector3 UNIT_HALF{0.5f, 0.5f, 0.5f};

ColliderShape UnitBox(Vector3 at, Quaternion rotation = {}) { return ColliderShape::Box(at, rotation, UNIT_HALF); }
// A capsule of radius 0.5 whose core runs from a to b.
ColliderShape Rod(Vector3 a, Vector3 b) { return ColliderShape::Capsule(a, b, 0.5f); }

struct OverlapCase {
    const char* name;
    ColliderShape a, b;
    bool overlaps;
};

void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

class OverlapTest : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(OverlapTest, AgreesBothWaysRound)
{
    const OverlapCase& c = GetParam();
    EXPECT_EQ(c.a.Overlaps(c.b), c.overlaps);
    EXPECT_EQ(c.b.Overlaps(c.a), c.overlaps);
}

INSTANTIATE_TEST_SUITE_P(
    ShapePairs, OverlapTest,
    ::testing::Values(
        OverlapCase{"BoxesApartOnAFaceAxis", UnitBox({0, 0, 0}), UnitBox({1.01f, 0, 0}), false},
        OverlapCase{"BoxesTouchingFaces", UnitBox({0, 0, 0}), UnitBox({1, 0, 0}), true},
        // The turned box's corner reaches 0.5 + 0.707 along x.
        OverlapCase{"TurnedBoxCornerReaches", UnitBox({0, 0, 0}), UnitBox({1.2f, 0, 0}, Quaternion::Euler(0, 0, 45)), true},
        OverlapCase{"TurnedBoxCornerShort", UnitBox({0, 0, 0}), UnitBox({1.25f, 0, 0}, Quaternion::Euler(0, 0, 45)), false},
        // Two edges cross at right angles: every face axis overlaps, only the edge-cross axis separates.
        OverlapCase{"CrossedEdgesApart", UnitBox({0, 0, 0}, Quaternion::Euler(0, 0, 45)),
                    UnitBox({1.6f, 0, 0}, Quaternion::Euler(0, 45, 0)), false},
        OverlapCase{"CrossedEdgesTouching", UnitBox({0, 0, 0}, Quaternion::Euler(0, 0, 45)),
                    UnitBox({1.4f, 0, 0}, Quaternion::Euler(0, 45, 0)), true},
        // Near a box corner the bounding-box test says yes and the true distance says no.
        OverlapCase{"SphereNearBoxCorner", UnitBox({0, 0, 0}), ColliderShape::Sphere({0.9f, 0.9f, 0}, 0.5f), false},
        OverlapCase{"SphereOnBoxCorner", UnitBox({0, 0, 0}), ColliderShape::Sphere({0.8f, 0.8f, 0}, 0.5f), true},
        OverlapCase{"SphereReachesTurnedBox", UnitBox({0, 0, 0}, Quaternion::Euler(0, 0, 45)),
                    ColliderShape::Sphere({1.15f, 0, 0}, 0.5f), true},
        OverlapCase{"SphereInsideBox", ColliderShape::Box({0, 0, 0}, {}, {5, 5, 5}), ColliderShape::Sphere({1, 1, 1}, 0.1f), true},
        OverlapCase{"SpheresTouching", ColliderShape::Sphere({0, 0, 0}, 1), ColliderShape::Sphere({0, 1.5f, 0}, 0.5f), true},
        OverlapCase{"SpheresApart", ColliderShape::Sphere({0, 0, 0}, 1), ColliderShape::Sphere({0, 1.6f, 0}, 0.5f), false},
        OverlapCase{"SphereBesideCapsuleCore", Rod({0, -1, 0}, {0, 1, 0}), ColliderShape::Sphere({0.9f, 0.9f, 0}, 0.5f), true},
        OverlapCase{"SphereAboveCapsuleCap", Rod({0, -1, 0}, {0, 1, 0}), ColliderShape::Sphere({0.9f, 1.9f, 0}, 0.5f), false},
        OverlapCase{"CapsulesCrossing", Rod({0, -1, 0}, {0, 1, 0}), Rod({-1, 0, 0.9f}, {1, 0, 0.9f}), true},
        OverlapCase{"CapsulesCrossingApart", Rod({0, -1, 0}, {0, 1, 0}), Rod({-1, 0, 1.1f}, {1, 0, 1.1f}), false},
        OverlapCase{"CapsulesParallel", Rod({0, -1, 0}, {0, 1, 0}), Rod({0.9f, -3, 0}, {0.9f, -0.5f, 0}), true},
        // A long capsule whose ends are far from the box while its middle lies on it.
        OverlapCase{"LongCapsuleMiddleOnBox", UnitBox({0, 0, 0}), Rod({-4.5f, 0.9f, 0}, {4.5f, 0.9f, 0}), true},
        OverlapCase{"LongCapsuleMiddleAboveBox", UnitBox({0, 0, 0}), Rod({-4.5f, 1.1f, 0}, {4.5f, 1.1f, 0}), false},
        OverlapCase{"CapsulePastTurnedBoxEdge", UnitBox({0, 0, 0}, Quaternion::Euler(0, 0, 45)),
                    Rod({1.1f, 0, -3}, {1.1f, 0, 3}), true},
        OverlapCase{"CapsuleClearOfTurnedBoxEdge", UnitBox({0, 0, 0}, Quaternion::Euler(0, 0, 45)),
                    Rod({1.25f, 0, -3}, {1.25f, 0, 3}), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColliderShapeTest, BoundsOfATurnedBoxCoverItsCorners)
{
    Bounds b = UnitBox({2, 0, 0}, Quaternion::Euler(0, 0, 45)).WorldBounds();
    EXPECT_NEAR(b.max.x, 2.7071f, 1e-3f);
    EXPECT_NEAR(b.min.y, -0.7071f, 1e-3f);
    EXPECT_NEAR(b.max.z, 0.5f, 1e-4f);
}

}  // namespace
}  // namespace kestrel
