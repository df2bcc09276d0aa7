// World points are kept between writes: every test reads first (so a world pose is kept), then
// changes something above, and checks that the read afterwards follows.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "tests/engine/core/EngineFixture.h"

namespace kestrel::coretest {
namespace {

// Compares each axis by absolute difference. Callers whose rounding errors add up over many
// operations pass a wider tolerance.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TransformTest : public EngineTest {
protected:
    // The point is local to the parent, so it is a world point only for an object made without
    // one.
    Transform& Make(const char* name, Vector3 at, Transform* parent = nullptr)
    {
        GameObject* o = engine.CreateGameObject(name, parent ? parent->gameObject() : nullptr);
        o->transform().SetLocalPosition(at);
        return o->transform();
    }
};

TEST_F(TransformTest, ChildrenAndGrandchildrenFollowAMovedRotatedOrScaledParent)
{
    Transform& parent = Make("parent", {1, 0, 0});
    Transform& child = Make("child", {0, 0, 2}, &parent);
    Transform& grandchild = Make("grandchild", {0, 1, 0}, &child);
    ExpectNear(grandchild.position(), {1, 1, 2});

    parent.SetPosition({5, 0, 0});
    ExpectNear(child.position(), {5, 0, 2});
    ExpectNear(grandchild.position(), {5, 1, 2});

    // The child's offset of 2 along z now points along x, so it lands at 5 + 2 = 7. The
    // grandchild's offset along y is the turning axis and stays as it was.
    parent.SetRotation(Quaternion::Euler(0, 90, 0));   // +z turns to +x
    ExpectNear(child.position(), {7, 0, 0});
    ExpectNear(grandchild.position(), {7, 1, 0});
    ExpectNear(grandchild.forward(), {1, 0, 0});

    // Scaling doubles the offsets below the parent, not its own position: x becomes 5 + 2 * 2 = 9
    // and the grandchild's height 2.
    parent.SetLocalScale({2, 2, 2});
    ExpectNear(grandchild.position(), {9, 2, 0});
    ExpectNear(grandchild.lossyScale(), {2, 2, 2});

    // The new offset still passes through the parent's scale and turn: 1 becomes 2 along x, giving
    // 5 + 2 = 7.
    child.SetLocalPosition({0, 0, 1});   // a write in the middle moves what is under it only
    ExpectNear(parent.position(), {5, 0, 0});
    ExpectNear(grandchild.position(), {7, 2, 0});
}

TEST_F(TransformTest, AReparentedChildFollowsItsNewParentOnly)
{
    Transform& a = Make("a", {1, 0, 0});
    Transform& b = Make("b", {0, 0, 10});
    Transform& kept = Make("kept", {0, 0, 1}, &a);
    Transform& moved = Make("moved", {0, 0, 1}, &a);
    ExpectNear(kept.position(), {1, 0, 1});
    ExpectNear(moved.position(), {1, 0, 1});

    // Both children start from the same point under the same parent, so the flag alone makes the
    // difference. Under b at z = 10, kept needs the local point (1, 0, -9), while moved goes to 10
    // + 1 = 11.
    kept.SetParent(&b, true);   // keeps its world point
    moved.SetParent(&b, false);   // keeps its local point
    ExpectNear(kept.position(), {1, 0, 1});
    ExpectNear(moved.position(), {0, 0, 11});

    // The old parent goes far away and the new one rises by 3: both children must rise by 3 and
    // show nothing of the move to -50.
    a.SetPosition({-50, 0, 0});
    b.SetPosition({0, 3, 10});
    ExpectNear(kept.position(), {1, 3, 1});
    ExpectNear(moved.position(), {0, 3, 11});

    // With no parent, the kept world point becomes the local one, and later moves of b no longer
    // reach it.
    moved.SetParent(nullptr, true);
    b.SetPosition({100, 0, 0});
    ExpectNear(moved.position(), {0, 3, 11});
}

TEST_F(TransformTest, ADestroyedChildLeavesItsParentAndADestroyedParentTakesItsSubtree)
{
    Transform& parent = Make("parent", {1, 0, 0});
    Transform& stays = Make("stays", {0, 0, 1}, &parent);
    Transform& goes = Make("goes", {0, 0, 2}, &parent);
    Transform& escapes = Make("escapes", {0, 0, 3}, &goes);
    Make("under", {0, 1, 0}, &escapes);
    ExpectNear(escapes.position(), {1, 0, 5});

    // Has to come before the destroy, which would otherwise take escapes along with the rest of
    // the subtree under goes.
    escapes.SetParent(nullptr, true);
    engine.Destroy(goes.gameObject());
    StepFrames(1);
    parent.SetPosition({4, 0, 0});   // must not reach the freed child
    ExpectNear(stays.position(), {4, 0, 1});
    ExpectNear(escapes.position(), {1, 0, 5});
    ASSERT_EQ(parent.childCount(), 1);

    // Taken while the object is alive, so that it can show that the child went with its parent at
    // once, without a frame being stepped.
    Ref<GameObject> under(escapes.GetChild(0)->gameObject());
    engine.DestroyImmediate(escapes.gameObject());
    EXPECT_FALSE(under);
    ExpectNear(stays.position(), {4, 0, 1});
}

// Many writes and reparentings in a row, each followed by reads of every object, against the world
// matrix built afresh from the local values.
TEST_F(TransformTest, KeptWorldPosesMatchTheMatricesAfterRandomChanges)
{
    // A fixed seed repeats the same run on the same build. Other compilers or standard libraries
    // may give other values, as the distribution's algorithm and the order in which call arguments
    // are evaluated are not fixed.
    std::mt19937 rng(3);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::vector<Transform*> all;
    // Objects 0, 3, 6 and 9 start as roots. The others get a parent among those already made, so
    // the starting tree has no loops.
    for (int i = 0; i < 12; ++i)
        all.push_back(&Make("o", {uniform(-3, 3), uniform(-3, 3), uniform(-3, 3)},
                            i > 0 && i % 3 ? all[rng() % all.size()] : nullptr));
    for (int step = 0; step < 400; ++step) {
        Transform& t = *all[rng() % all.size()];
        switch (rng() % 5) {
        case 0: t.SetLocalPosition({uniform(-3, 3), uniform(-3, 3), uniform(-3, 3)}); break;
        case 1: t.SetLocalRotation(Quaternion::Euler(uniform(-90, 90), uniform(-180, 180), 0)); break;
        case 2: {
            const float s = uniform(0.5f, 2);   // uniform, so that forward is the matrix's z axis
            t.SetLocalScale({s, s, s});
            break;
        }
        case 3: t.SetPosition({uniform(-3, 3), uniform(-3, 3), uniform(-3, 3)}); break;
        case 4: {
            Transform* p = all[rng() % all.size()];
            // A parent picked from below t would close a loop in the tree, so such picks are
            // skipped. Otherwise about one pick in four makes t a root, and the second draw
            // decides whether the world pose is kept.
            if (!p->IsChildOf(&t))
                t.SetParent(rng() % 4 ? p : nullptr, rng() % 2);
            break;
        }
        }
        // Reads every object after every step, so each has a kept pose that the next write above
        // it must put out of date. The matrix takes the origin to the position and the z axis to
        // forward, normalized to remove the scale.
        for (Transform* o : all) {
            const Matrix4 m = o->LocalToWorld();
            ExpectNear(o->position(), m.MultiplyPoint({0, 0, 0}), 2e-3f);
            ExpectNear(o->forward(), m.MultiplyVector({0, 0, 1}).Normalized(), 2e-3f);
        }
        // Stops at the first step that went wrong; later steps would repeat the same mismatch.
        if (HasFailure())
            FAIL() << "at step " << step;
    }
}

// Two equal pose versions promise the same pose, bit for bit: writes, same-value writes and
// re-parentings anywhere above, with only some objects read in between.
TEST_F(TransformTest, AnEqualPoseVersionMeansTheSamePose)
{
    std::mt19937 rng(5);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::vector<Transform*> all;
    for (int i = 0; i < 10; ++i)
        all.push_back(&Make("o", {uniform(-3, 3), 0, 0}, i > 0 && i % 4 ? all[rng() % all.size()] : nullptr));
    struct Seen {
        uint64_t version = 0;
        Vector3 position, scale, local;
        Quaternion rotation, localRotation;
    };
    auto see = [](const Transform& t) {
        // The version is read after the pose values and stays 0 until then, so it belongs to a
        // pose that has already been worked out.
        Seen s{0, t.position(), t.lossyScale(), t.localPosition(), t.rotation(), t.localRotation()};
        s.version = t.PoseVersion();
        return s;
    };
    // Compares bytes, with no tolerance: even 0 and -0, which are equal under ==, count as
    // different here.
    auto same = [](const Seen& a, const Seen& b) {
        return std::memcmp(&a.position, &b.position, sizeof a.position) == 0 &&
               std::memcmp(&a.scale, &b.scale, sizeof a.scale) == 0 &&
               std::memcmp(&a.local, &b.local, sizeof a.local) == 0 &&
               std::memcmp(&a.rotation, &b.rotation, sizeof a.rotation) == 0 &&
               std::memcmp(&a.localRotation, &b.localRotation, sizeof a.localRotation) == 0;
    };
    std::vector<Seen> seen;
    for (Transform* t : all)
        seen.push_back(see(*t));
    int kept = 0, changed = 0;
    for (int step = 0; step < 600; ++step) {
        Transform& t = *all[rng() % all.size()];
        switch (rng() % 5) {
        case 0: t.SetLocalPosition({uniform(-3, 3), 0, 0}); break;
        case 1: t.SetLocalPosition(t.localPosition()); break;   // the same bits: nothing moved
        case 2: t.SetLocalRotation(Quaternion::Euler(0, uniform(-180, 180), 0)); break;
        // An uneven scale is fine here, since poses are compared with earlier readings of
        // themselves and not with matrix axes.
        case 3: t.SetLocalScale({uniform(0.5f, 2), 1, 1}); break;
        case 4: {
            Transform* p = all[rng() % all.size()];
            if (!p->IsChildOf(&t))
                t.SetParent(rng() % 4 ? p : nullptr, rng() % 2);
            break;
        }
        }
        for (size_t i = 0; i < all.size(); ++i) {
            // About a third of the reads are left out. A skipped object keeps its older entry in
            // seen, so its next comparison spans the writes of several steps.
            if (rng() % 3 == 0)
                continue;   // not read this step
            const Seen now = see(*all[i]);
            EXPECT_EQ(all[i]->PoseVersion(), now.version);   // reading does not move it on
            // The promise runs one way: an equal version must mean an equal pose, but a new
            // version with the same pose is accepted and only counted.
            if (now.version == seen[i].version) {
                EXPECT_TRUE(same(now, seen[i])) << "object " << i << " at step " << step;
                ++kept;
            } else {
                ++changed;
            }
            seen[i] = now;
        }
        if (HasFailure())
            FAIL() << "at step " << step;
    }
    // About 4000 reads are expected, 600 steps of 10 objects with two thirds read, so 500 is a low
    // bar for either count.
    EXPECT_GT(kept, 500);      // both outcomes happen often enough to mean something
    EXPECT_GT(changed, 500);
}

}  // namespace
}  // namespace kestrel::coretest
