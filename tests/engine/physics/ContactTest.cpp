// Contacts: begin and end callbacks after each fixed step, the collision matrix, and callbacks that
// destroy or disable what the step's later events refer to.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/ColliderShape.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace kestrel {
namespace {

using testing::PhysicsTest;

// Writes "enter other", "exit other", "trigger other" or "trigger-exit other" per callback; runs an
// optional action on enter.
class Recorder : public Behaviour<Recorder>, public CollisionHandler {
public:
    // Needed because a recorder's object can be destroyed in mid-test; tests that read its lines
    // afterwards use outliving instead.
    std::vector<std::string> log;
    std::vector<std::string>* outliving = nullptr;   // a copy of the log that survives this object
    std::function<void(Collider& other)> onEnter;
    Collision last;

    void OnCollisionEnter(Collision& c) override
    {
        // Copied before Record runs, because the action started there may destroy or disable what
        // c refers to.
        last = c;
        Record("enter", *c.collider);
    }
    void OnCollisionExit(Collision& c) override { Record("exit", *c.collider); }
    void OnTriggerEnter(Collider& other) override { Record("trigger", other); }
    void OnTriggerExit(Collider& other) override { Record("trigger-exit", other); }

private:
    // Stores the line first and runs onEnter last, so the entry is kept even if the action frees
    // the other object. Trigger enters run the action as well as collision enters.
    void Record(const char* what, Collider& other)
    {
        std::string line = what;
        // Tested before the name is appended, so an object's name cannot turn an enter into an
        // ending. "trigger-exit" contains "exit" too, so one search covers both endings.
        const bool ending = line.find("exit") != std::string::npos;
        line += ' ';
        line += other.gameObject()->name;
        log.push_back(line);
        if (outliving)
            outliving->push_back(line);
        if (onEnter && !ending)
            onEnter(other);
    }
};

// Moves its object to a set position in its fixed hook.
class FixedMover : public Behaviour<FixedMover> {
public:
    Vector3 target;
    void FixedUpdate() override { transform().SetLocalPosition(target); }
};

// Notes in its per-frame hook how many contacts its recorder had seen by then.
class FrameWatcher : public Behaviour<FrameWatcher> {
public:
    size_t seenInUpdate = 0;
    // Needs a Recorder on the same object. The count is overwritten each frame and so belongs to
    // the latest one.
    void Update() override { seenInUpdate = gameObject()->GetComponent<Recorder>()->log.size(); }
};

using Log = std::vector<std::string>;

class ContactTest : public PhysicsTest {
protected:
    Recorder* Recorded(Collider* c) { return c->gameObject()->AddComponent<Recorder>(); }
};

// Both radii are 0.5, so the spheres meet at a centre distance of 1: apart at 3, overlapping at
// 0.8 and at 0.5.
TEST_F(ContactTest, EnterFiresOnceWhenTheContactBeginsAndAgainAfterSeparation)
{
    SphereCollider* a = Sphere("a", {0, 0, 0});
    SphereCollider* b = Sphere("b", {3, 0, 0});
    Recorder* ra = Recorded(a);
    Recorder* rb = Recorded(b);
    StepFixed();
    EXPECT_TRUE(ra->log.empty());

    b->transform().SetLocalPosition({0.8f, 0, 0});
    StepFixed();
    EXPECT_EQ(ra->log, Log{"enter b"});
    EXPECT_EQ(rb->log, Log{"enter a"});
    EXPECT_EQ(ra->last.collider, b);
    EXPECT_EQ(ra->last.gameObject, b->gameObject());
    EXPECT_EQ(ra->last.thisCollider, a);

    StepFixed(10);   // still overlapping: not every step [doc]
    EXPECT_EQ(ra->log, Log{"enter b"});

    // The step between the two moves is what makes this a separation. Without it b would go from
    // 0.8 to 0.5, and each step would find an overlap.
    b->transform().SetLocalPosition({3, 0, 0});
    StepFixed();
    b->transform().SetLocalPosition({0.5f, 0, 0});
    StepFixed(3);
    EXPECT_EQ(ra->log, (Log{"enter b", "exit b", "enter b"}));
    EXPECT_EQ(rb->log, (Log{"enter a", "exit a", "enter a"}));
}

// Only the box is a trigger, yet both logs must hold trigger lines and no collision line. The box
// spans -2 to 2 on x, so the capsule at 1 is inside and at 9 is well clear.
TEST_F(ContactTest, EitherSideATriggerMakesItATriggerContact)
{
    BoxCollider* zone = Box("zone", {0, 0, 0}, {4, 4, 4});
    zone->isTrigger = true;
    CapsuleCollider* unit = Capsule("unit", {1, 0, 0}, 0.5f, 2);
    Recorder* rz = Recorded(zone);
    Recorder* ru = Recorded(unit);
    StepFixed();
    EXPECT_EQ(rz->log, Log{"trigger unit"});
    EXPECT_EQ(ru->log, Log{"trigger zone"});
    unit->transform().SetLocalPosition({9, 0, 0});
    StepFixed();
    EXPECT_EQ(ru->log, (Log{"trigger zone", "trigger-exit zone"}));
}

// All three pairs overlap, at distances 0.5 for a and b, 0.4 for a and c and 0.9 for b and c.
// Switching off 8 with 9 silences both of b's pairs and leaves a with c.
TEST_F(ContactTest, LayerPairsSwitchedOffInTheMatrixNeverTouch)
{
    SphereCollider* a = Sphere("a", {0, 0, 0}, 0.5f, /*layer=*/8);
    SphereCollider* b = Sphere("b", {0.5f, 0, 0}, 0.5f, /*layer=*/9);
    SphereCollider* c = Sphere("c", {-0.4f, 0, 0}, 0.5f, /*layer=*/8);
    Recorder* rb = Recorded(b);
    Recorder* rc = Recorded(c);
    physics.SetLayerCollision(9, 8, false);
    EXPECT_FALSE(physics.GetLayerCollision(8, 9));   // symmetric [doc]
    EXPECT_TRUE(physics.GetLayerCollision(8, 8));
    StepFixed(5);
    EXPECT_TRUE(rb->log.empty());
    EXPECT_EQ(rc->log, Log{"enter a"});   // the same layer still collides

    physics.SetLayerCollision(8, 9, true);
    StepFixed();
    // Nothing has moved, so the matrix alone starts these contacts. The order counts too: a is
    // expected before c, as they were created, although c has the smaller x.
    EXPECT_EQ(rb->log, (Log{"enter a", "enter c"}));
    (void)a;
}

TEST_F(ContactTest, RayCastsIgnoreTheMatrix)
{
    physics.SetLayerCollision(0, 4, false);
    SphereCollider* s = Sphere("s", {0, 0, 5}, 0.5f, /*layer=*/4);
    RaycastHit hit;
    EXPECT_TRUE(physics.Raycast({{0, 0, 0}, {0, 0, 1}}, 100, 1 << 4, hit));
    EXPECT_EQ(hit.collider, s);
}

TEST_F(ContactTest, DisabledHandlerComponentStillGetsTheCallback)
{
    SphereCollider* a = Sphere("a", {0, 0, 0});
    Sphere("b", {0.5f, 0, 0});
    Recorder* ra = Recorded(a);
    ra->SetEnabled(false);   // [doc]
    StepFixed();
    EXPECT_EQ(ra->log, Log{"enter b"});
}

TEST_F(ContactTest, DisabledColliderOrInactiveObjectMakesNoContactUntilBack)
{
    SphereCollider* a = Sphere("a", {0, 0, 0});
    SphereCollider* b = Sphere("b", {0.5f, 0, 0});
    // At -0.6 it overlaps a but is 1.1 from b, so b and c never touch each other.
    SphereCollider* c = Sphere("c", {-0.6f, 0, 0});
    Recorder* ra = Recorded(a);
    b->SetEnabled(false);
    c->gameObject()->SetActive(false);
    StepFixed(3);
    EXPECT_TRUE(ra->log.empty());
    b->SetEnabled(true);
    c->gameObject()->SetActive(true);
    StepFixed();
    EXPECT_EQ(ra->log, (Log{"enter b", "enter c"}));
    // Leaving by disabling ends the contact without an exit [ours]; coming back begins it again.
    b->SetEnabled(false);
    StepFixed();
    b->SetEnabled(true);
    StepFixed();
    EXPECT_EQ(ra->log, (Log{"enter b", "enter c", "enter b"}));
}

TEST_F(ContactTest, NoContactsAtTimeScaleZero)
{
    SphereCollider* a = Sphere("a", {0, 0, 0});
    Sphere("b", {0.5f, 0, 0});
    Recorder* ra = Recorded(a);
    engine.time().timeScale = 0;   // no fixed steps at all [doc]
    // These are five frames without a fixed step in them: the spheres overlap, but contacts are
    // looked for only in fixed steps.
    StepFixed(5);
    EXPECT_TRUE(ra->log.empty());
    engine.time().timeScale = 1;
    StepFixed();
    EXPECT_EQ(ra->log, Log{"enter b"});
}

TEST_F(ContactTest, ContactSeesTheFixedHookMovesOfItsStepAndPrecedesUpdate)
{
    SphereCollider* a = Sphere("a", {0, 0, 0});
    SphereCollider* b = Sphere("b", {5, 0, 0});
    Recorder* ra = Recorded(a);
    FrameWatcher* watcher = a->gameObject()->AddComponent<FrameWatcher>();
    FixedMover* mover = b->gameObject()->AddComponent<FixedMover>();
    mover->target = {5, 0, 0};
    StepFixed();   // scene-start hooks run
    // Changes the target and not the position, so b still stands at 5 when the step begins. An
    // enter in this same step shows that contacts are found after the fixed hook has moved it.
    mover->target = {0.5f, 0, 0};
    StepFixed();
    EXPECT_EQ(ra->log, Log{"enter b"});
    EXPECT_EQ(watcher->seenInUpdate, 1u);   // callbacks come before the frame's per-frame hooks
}

TEST_F(ContactTest, CallbackDestroyingTheOtherObjectOutrightDropsItsLaterEvents)
{
    // a touches b and c, b touches c; a's handler frees b on the spot.
    SphereCollider* a = Sphere("a", {0, 0, 0});
    // Distances are 0.6 from a to b and about 0.58 for the other two pairs, all below 1, so three
    // contacts begin in one step.
    SphereCollider* b = Sphere("b", {0.6f, 0, 0});
    SphereCollider* c = Sphere("c", {0.3f, 0.5f, 0});
    Recorder* ra = Recorded(a);
    Recorded(b);
    Recorder* rc = Recorded(c);
    ra->onEnter = [&](Collider& other) {
        if (other.gameObject()->name == "b")
            engine.DestroyImmediate(other.gameObject());
    };
    StepFixed();
    EXPECT_EQ(ra->log, (Log{"enter b", "enter c"}));
    EXPECT_EQ(rc->log, Log{"enter a"});   // b–c went with b
    StepFixed(2);
    EXPECT_EQ(ra->log, (Log{"enter b", "enter c"}));   // b's contacts end silently
    (void)b;
}

TEST_F(ContactTest, CallbackRequestingADestroyLeavesTheObjectValidUntilThePump)
{
    SphereCollider* a = Sphere("a", {0, 0, 0});
    SphereCollider* b = Sphere("b", {0.6f, 0, 0});
    Recorder* ra = Recorded(a);
    Log bLog;
    Recorded(b)->outliving = &bLog;
    // A Ref turns false once its object is destroyed, where the plain pointer b could no longer be
    // tested.
    Ref<GameObject> bObject(b->gameObject());
    ra->onEnter = [&](Collider& other) { engine.Destroy(other.gameObject()); };
    StepFixed();
    EXPECT_EQ(bLog, Log{"enter a"});   // still valid and found in this step [doc]
    EXPECT_FALSE(bObject);
    StepFixed(2);
    EXPECT_EQ(ra->log, Log{"enter b"});
}

TEST_F(ContactTest, CallbackDisablingItsColliderDropsItsLaterEventsOfTheStep)
{
    // A projectile touching two targets in one step stops at its first hit [ours].
    SphereCollider* shot = Sphere("shot", {0, 0, 0});
    Sphere("target 1", {0.5f, 0, 0});
    // This is 1.1 from target 1, so the two targets touch the projectile but not each other.
    SphereCollider* second = Sphere("target 2", {-0.6f, 0, 0});
    Recorder* rs = Recorded(shot);
    Recorder* r2 = Recorded(second);
    rs->onEnter = [&](Collider&) { shot->SetEnabled(false); };
    StepFixed();
    EXPECT_EQ(rs->log, Log{"enter target 1"});
    EXPECT_TRUE(r2->log.empty());

    // Left in place, the action would switch the projectile off again at its second hit.
    rs->onEnter = nullptr;
    // No step runs while the collider is off, so the contact with target 1 never ends. With a step
    // in between, its enter would be repeated, as in the test that disables b for one step.
    shot->SetEnabled(true);   // the dropped beginning begins again; the delivered one goes on
    StepFixed();
    EXPECT_EQ(rs->log, (Log{"enter target 1", "enter target 2"}));
}

TEST_F(ContactTest, SweepFindsExactlyThePairsABruteForceCheckFinds)
{
    // 50 shapes of all kinds scattered over a small board, moved for a few steps; first all on one
    // layer, then spread over four layers, some meeting themselves, some only another one, one none.
    struct Case {
        int layers;
        std::vector<std::pair<int, int>> apart;   // layer pairs switched off
    };
    // The second case leaves on only 0 with 0, 0 with 1 and 2 with 3. Pairs are never switched
    // back on here, so the case that needs the full matrix comes first.
    const Case cases[] = {{1, {}}, {4, {{0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}, {2, 2}, {3, 3}}}};
    uint32_t seed = 12345;
    // The seed is fixed and unsigned arithmetic wraps, so the number sequence repeats in each run.
    // Dropping the low 8 bits leaves 24, which a float holds exactly, and dividing by 2^24 gives a
    // value from 0 up to but not including 1. C++ leaves the order of calls within one argument
    // list open, but the expected count is taken from the placed shapes, so any layout will do.
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (const Case& c : cases) {
        for (auto [a, b] : c.apart)
            physics.SetLayerCollision(a, b, false);
        std::vector<Collider*> all;
        for (int i = 0; i < 50; ++i) {
            Vector3 at{next() * 8, next() * 2, next() * 8};
            std::string name = std::to_string(i);
            if (i % 3 == 0)
                all.push_back(Box(name.c_str(), at, {0.5f + next(), 0.5f + next(), 0.5f + next()}));
            else if (i % 3 == 1)
                all.push_back(Sphere(name.c_str(), at, 0.3f + next() * 0.5f));
            else
                all.push_back(Capsule(name.c_str(), at, 0.3f, 1 + next()));
            all.back()->transform().SetLocalRotation(Quaternion::Euler(next() * 90, next() * 90, 0));
            // Written after the collider was added, so this changes the layer of an already
            // registered one. With four layers, 7i mod 4 runs 0, 3, 2, 1 while the shape kind
            // repeats every three, so each kind lands on each layer.
            all.back()->gameObject()->layer = (i * 7) % c.layers;
        }
        for (int step = 0; step < 4; ++step) {
            for (Collider* o : all)
                o->transform().SetLocalPosition(o->transform().localPosition() + Vector3{next() - 0.5f, 0, next() - 0.5f});
            StepFixed();
            // Counts each unordered pair once, as j starts at i + 1, and adds 1 where the layers
            // meet and the shapes overlap.
            int expected = 0;
            for (size_t i = 0; i < all.size(); ++i)
                for (size_t j = i + 1; j < all.size(); ++j)
                    expected += physics.GetLayerCollision(all[i]->gameObject()->layer, all[j]->gameObject()->layer) &&
                                all[i]->WorldShape().Overlaps(all[j]->WorldShape());
            EXPECT_EQ(physics.ContactCount(), expected) << c.layers << " layers, step " << step;
            // Keeps the comparison from passing on an empty result, with 0 equal to 0.
            EXPECT_GT(expected, 0);
        }
        for (Collider* o : all)
            engine.Destroy(o->gameObject());
        StepFixed(2);   // gone at the end of the first step
        EXPECT_EQ(physics.ContactCount(), 0);
    }
}

TEST_F(ContactTest, ContactsFollowLayerActiveAndEnabledChangesOfRegisteredColliders)
{
    // Layers 8 and 9 meet, 11 meets 8 too, 10 meets nothing: the game's kind of matrix.
    constexpr int A = 8, B = 9, ALSO = 11, NONE = 10;
    using Action = std::function<void(Physics&, Collider& b)>;
    auto layer = [](int value) -> Action { return [value](Physics&, Collider& b) { b.gameObject()->layer = value; }; };
    auto enabled = [](bool value) -> Action { return [value](Physics&, Collider& b) { b.SetEnabled(value); }; };
    auto active = [](bool value) -> Action { return [value](Physics&, Collider& b) { b.gameObject()->SetActive(value); }; };
    auto meet = [](int other, bool value) -> Action {
        return [other, value](Physics& p, Collider&) { p.SetLayerCollision(A, other, value); };
    };
    // The log is a's complete log so far, not just what this step added.
    struct Step {
        Action action;   // before the step; none for a plain step
        Log log;         // a's log after it
    };
    struct Case {
        const char* name;
        int bLayer;
        std::vector<Step> steps;
    };
    const Log in{"enter b"}, inOut{"enter b", "exit b"}, inOutIn{"enter b", "exit b", "enter b"};
    // Worked through the first row: b starts on 9 and enters, moving to 10 gives an exit at the
    // next step, and moving back gives a second enter. A contact ended by a layer or matrix change
    // writes an exit; one ended by disabling, deactivating or destroying b does not, so those rows
    // show "enter b" twice in a row or stop after the first.
    const Case cases[] = {
        {"to a layer that meets nothing and back", B, {{{}, in}, {layer(NONE), inOut}, {layer(B), inOutIn}}},
        {"from a layer that meets nothing", NONE, {{{}, {}}, {layer(B), in}, {{}, in}, {layer(NONE), inOut}}},
        {"layer written before the first step", NONE, {{layer(B), in}}},
        {"to another layer that meets", B, {{{}, in}, {layer(ALSO), in}, {layer(B), in}}},
        {"to a layer that does not meet", B, {{{}, in}, {layer(A), inOut}, {layer(B), inOutIn}}},
        {"disabled and enabled", B, {{{}, in}, {enabled(false), in}, {{}, in}, {enabled(true), {"enter b", "enter b"}}}},
        {"deactivated and activated", B, {{{}, in}, {active(false), in}, {active(true), {"enter b", "enter b"}}}},
        {"disabled from the start", B, {{enabled(false), {}}, {{}, {}}, {enabled(true), in}}},
        {"layer changed while disabled", NONE, {{enabled(false), {}}, {layer(B), {}}, {enabled(true), in}}},
        {"disabled while on a layer that meets nothing", NONE, {{{}, {}}, {enabled(false), {}}, {layer(B), {}},
                                                               {enabled(true), in}}},
        {"deactivated, moved to a layer that meets, activated", B,
         {{{}, in}, {active(false), in}, {layer(ALSO), in}, {active(true), {"enter b", "enter b"}}}},
        {"matrix switched off and on", B, {{{}, in}, {meet(B, false), inOut}, {meet(B, true), inOutIn}}},
        {"matrix turns on a layer that met nothing", NONE, {{{}, {}}, {meet(NONE, true), in}, {meet(NONE, false), inOut}}},
        {"destroyed mid-contact", B,
         {{{}, in}, {[](Physics&, Collider& b) { b.gameObject()->engine().Destroy(b.gameObject()); }, in}, {{}, in}}},
        {"an inactive copy made and destroyed", B,
         {{{}, in},
          {[](Physics&, Collider& b) {
               Engine& engine = b.gameObject()->engine();
               // Deactivated first, so the copy is inactive too and is freed without ever having
               // been active. b itself must still make contact when it is activated in the next
               // step.
               b.gameObject()->SetActive(false);
               engine.DestroyImmediate(engine.Instantiate(b.gameObject()));
           },
           in},
          {active(true), {"enter b", "enter b"}}}},
        {"destroyed while on a layer that meets nothing", NONE,
         {{{}, {}}, {[](Physics&, Collider& b) { b.gameObject()->engine().Destroy(b.gameObject()); }, {}}, {{}, {}}}},
    };
    for (const Case& c : cases) {
        // Earlier cases leave their own switches in the matrix, so each case clears it and then
        // turns on just the pairs it relies on.
        for (int l = 0; l < Physics::MAX_LAYERS; ++l)
            for (int m = 0; m < Physics::MAX_LAYERS; ++m)
                physics.SetLayerCollision(l, m, false);
        physics.SetLayerCollision(A, B, true);
        physics.SetLayerCollision(A, ALSO, true);
        SphereCollider* a = Sphere("a", {0, 0, 0}, 0.5f, A);
        // b stays 0.5 from a and never moves, so each change in a's log comes from the row's
        // action.
        SphereCollider* b = Sphere("b", {0.5f, 0, 0}, 0.5f, c.bLayer);
        Ref<Collider> bRef(b);
        Recorder* ra = Recorded(a);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // Calling an empty std::function throws, so steps without an action are skipped, and
            // bRef is false once a row has destroyed b.
            if (c.steps[i].action && bRef)
                c.steps[i].action(physics, *bRef);
            StepFixed();
            EXPECT_EQ(ra->log, c.steps[i].log) << c.name << ", step " << i;
        }
        engine.Destroy(a->gameObject());
        if (bRef)
            engine.Destroy(bRef->gameObject());
        // Lets the destroys take effect before the next case puts new spheres in the same places.
        StepFixed();
    }
}

TEST_F(ContactTest, ContactsMatchABruteForceCheckWhileLayersAndActivityChange)
{
    // 40 shapes on five layers (4 meets nothing, 1 only 2, 0 itself and 3), some of them changing
    // layer, enabled or active state between the steps.
    constexpr int LAYERS = 5;
    for (int l = 0; l < LAYERS; ++l)
        for (int m = 0; m < LAYERS; ++m)
            physics.SetLayerCollision(l, m, false);
    physics.SetLayerCollision(0, 0, true);
    physics.SetLayerCollision(0, 3, true);
    physics.SetLayerCollision(1, 2, true);
    uint32_t seed = 777;
    // Returns a 24-bit integer here, used as it is for picking layers and actions; unit scales it
    // to the range from 0 to just under 1.
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    auto unit = [&] { return float(next()) / float(1u << 24); };
    std::vector<Collider*> all;
    for (int i = 0; i < 40; ++i) {
        Vector3 at{unit() * 6, unit(), unit() * 6};
        std::string name = std::to_string(i);
        // One branch is cast because SphereCollider* and CapsuleCollider* convert to a shared base
        // but not to each other, which the conditional operator needs.
        all.push_back(i % 2 ? static_cast<Collider*>(Sphere(name.c_str(), at, 0.4f + unit() * 0.6f, int(next() % LAYERS)))
                            : Capsule(name.c_str(), at, 0.4f, 1 + unit(), int(next() % LAYERS)));
    }
    for (int step = 0; step < 30; ++step) {
        for (Collider* c : all) {
            // Values 4 to 7 change nothing, so about half the colliders are left as they are in
            // each step.
            switch (next() % 8) {
            case 0: c->gameObject()->layer = int(next() % LAYERS); break;
            case 1: c->SetEnabled(!c->enabled()); break;
            case 2: c->gameObject()->SetActive(!c->gameObject()->activeSelf()); break;
            case 3: c->transform().SetLocalPosition(c->transform().localPosition() + Vector3{unit() - 0.5f, 0, unit() - 0.5f}); break;
            default: break;
            }
        }
        StepFixed();
        int expected = 0;
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j)
                expected += all[i]->isActiveAndEnabled() && all[j]->isActiveAndEnabled() &&
                            physics.GetLayerCollision(all[i]->gameObject()->layer, all[j]->gameObject()->layer) &&
                            all[i]->WorldShape().Overlaps(all[j]->WorldShape());
        EXPECT_EQ(physics.ContactCount(), expected) << "step " << step;
    }
}

}  // namespace
}  // namespace kestrel
