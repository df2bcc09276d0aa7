// Instantiate: a deep copy whose references into its own hierarchy point into the copy.
#include <gtest/gtest.h>

#include "tests/engine/core/EngineFixture.h"

namespace kestrel::coretest {
namespace {

// Holds references to a part of its hierarchy and to an outside object; notes what they read in Awake.
class Linked : public Behaviour<Linked> {
public:
    Ref<GameObject> part;
    Ref<Probe> partProbe;
    Ref<GameObject> outside;
    int awakes = 0;
    GameObject* partAtAwake = nullptr;
    Probe* partProbeAtAwake = nullptr;

    void Awake() override
    {
        ++awakes;
        partAtAwake = part.Get();
        partProbeAtAwake = partProbe.Get();
    }
    void RemapReferences(const CloneMap& map) override
    {
        map.Remap(part);
        map.Remap(partProbe);
        map.Remap(outside);
    }
};

// Copies another template when it wakes, as a unit that fires at once would.
class Spawner : public Behaviour<Spawner> {
public:
    Ref<GameObject> shotTemplate;
    Ref<GameObject> shot;

    void Awake() override
    {
        if (shotTemplate)
            shot = engine().Instantiate(shotTemplate.Get());
    }
    void RemapReferences(const CloneMap& map) override
    {
        map.Remap(shotTemplate);
        map.Remap(shot);
    }
};

class CoreInstantiateTest : public EngineTest {
protected:
    // unit (Linked -> weapon, weapon's Probe, board) / weapon (Probe, Linked -> unit)
    void BuildTemplate(bool active)
    {
        board = engine.CreateGameObject("board");
        unit = engine.CreateGameObject("unit");
        unit->SetActive(active);
        weapon = engine.CreateGameObject("weapon", unit);
        weaponProbe = weapon->AddComponent<Probe>(&log);
        unitLink = unit->AddComponent<Linked>();
        unitLink->part = weapon;
        unitLink->partProbe = weaponProbe;
        unitLink->outside = board;
        weaponLink = weapon->AddComponent<Linked>();
        weaponLink->part = unit;
    }
    GameObject* board = nullptr;
    GameObject* unit = nullptr;
    GameObject* weapon = nullptr;
    Probe* weaponProbe = nullptr;
    Linked* unitLink = nullptr;
    Linked* weaponLink = nullptr;
};

TEST_F(CoreInstantiateTest, CopyPointsIntoItselfKeepsOutsideReferencesAndAwakesOnceItIsWhole)
{
    BuildTemplate(/*active=*/true);
    StepFrames(1);
    log.Clear();
    const int awakesBefore = unitLink->awakes;   // the counter is copied with the rest of the state

    GameObject* copy = engine.Instantiate(unit);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, unit);
    ASSERT_EQ(copy->transform().childCount(), 1);
    GameObject* copyWeapon = copy->transform().GetChild(0)->gameObject();
    auto* copyLink = copy->GetComponent<Linked>();
    auto* copyWeaponLink = copyWeapon->GetComponent<Linked>();
    auto* copyWeaponProbe = copyWeapon->GetComponent<Probe>();
    ASSERT_TRUE(copyLink && copyWeaponLink && copyWeaponProbe);
    EXPECT_NE(copyWeapon, weapon);

    // Awake ran inside Instantiate, once, with every reference already pointing into the copy.
    EXPECT_EQ(copyLink->awakes, awakesBefore + 1);
    EXPECT_EQ(copyWeaponLink->awakes, awakesBefore + 1);
    EXPECT_EQ(copyLink->partAtAwake, copyWeapon);
    EXPECT_EQ(copyLink->partProbeAtAwake, copyWeaponProbe);
    EXPECT_EQ(copyWeaponLink->partAtAwake, copy);
    EXPECT_EQ(copyLink->outside, board);
    EXPECT_EQ(log.Count("weapon", "Awake"), 1);

    // The original is untouched.
    EXPECT_EQ(unitLink->part, weapon);
    EXPECT_EQ(unitLink->partProbe, weaponProbe);
    EXPECT_EQ(weaponLink->part, unit);
    EXPECT_EQ(unitLink->awakes, awakesBefore);

    // The copy starts at the next frame; destroying it leaves the original whole.
    StepFrames(1);
    EXPECT_EQ(log.Count("weapon", "Start"), 1);
    Ref<Linked> copyLinkRef(copyLink);
    engine.Destroy(copy);
    StepFrames(1);
    EXPECT_FALSE(copyLinkRef);
    EXPECT_TRUE(unitLink->part);
    EXPECT_TRUE(unitLink->partProbe);
}

TEST_F(CoreInstantiateTest, CopyOfAnInactiveTemplateIsInactiveAndAwakesWhenActivated)
{
    BuildTemplate(/*active=*/false);
    GameObject* copy = engine.Instantiate(unit);
    auto* copyLink = copy->GetComponent<Linked>();
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(copyLink->awakes, 0);
    copy->SetActive(true);
    EXPECT_EQ(copyLink->awakes, 1);
    EXPECT_EQ(copyLink->partAtAwake, copy->transform().GetChild(0)->gameObject());
    EXPECT_FALSE(unit->activeSelf());
}

// A copy made from inside another copy's wake-up is whole, and so is the one that made it: the
// copying and the wake-up keep their working lists between calls, and a nested call must not
// share them.
TEST_F(CoreInstantiateTest, AnAwakeThatCopiesAnotherTemplateLeavesBothCopiesWhole)
{
    BuildTemplate(/*active=*/true);
    GameObject* shot = engine.CreateGameObject("shot");
    GameObject* tip = engine.CreateGameObject("tip", shot);
    shot->AddComponent<Linked>()->part = tip;
    auto* spawner = unit->AddComponent<Spawner>();
    spawner->shotTemplate = shot;   // after its own Awake: the template fires nothing
    StepFrames(1);
    const int awakesBefore = weaponLink->awakes;

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        GameObject* copy = engine.Instantiate(unit);
        auto* copySpawner = copy->GetComponent<Spawner>();
        ASSERT_NE(copySpawner, nullptr);
        GameObject* shotCopy = copySpawner->shot.Get();
        ASSERT_NE(shotCopy, nullptr);
        EXPECT_NE(shotCopy, shot);
        EXPECT_EQ(copySpawner->shotTemplate, shot);
        ASSERT_EQ(shotCopy->transform().childCount(), 1);
        GameObject* tipCopy = shotCopy->transform().GetChild(0)->gameObject();
        EXPECT_NE(tipCopy, tip);
        EXPECT_EQ(shotCopy->GetComponent<Linked>()->part, tipCopy);
        EXPECT_EQ(shotCopy->GetComponent<Linked>()->partAtAwake, tipCopy);

        GameObject* copyWeapon = copy->transform().GetChild(0)->gameObject();
        auto* copyLink = copy->GetComponent<Linked>();
        auto* copyWeaponLink = copyWeapon->GetComponent<Linked>();
        EXPECT_EQ(copyLink->part, copyWeapon);
        EXPECT_EQ(copyLink->partAtAwake, copyWeapon);
        EXPECT_EQ(copyWeaponLink->partAtAwake, copy);
        EXPECT_EQ(copyWeaponLink->awakes, awakesBefore + 1);
        EXPECT_EQ(copyLink->outside, board);
    }
    EXPECT_FALSE(spawner->shot);   // the template itself made nothing
}

}  // namespace
}  // namespace kestrel::coretest
