// Unit combat: the battle health at start-up, damage and death, the strike distances with their
// 1.1 margin, the target hysteresis, the victory pose, projectiles, and a whole battle that one seed
// always plays the same way.
#include <cstdio>
#include <sstream>

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "game/board/PlayerCanvas.h"
#include "game/board/ShootObject.h"
#include "game/board/UnitModel.h"
#include "tests/support/BoardFixture.h"

namespace TovikKestrel::testing {
namespace {

using kestrel::Vector3;

// True as soon as one collider on the unit's own object is enabled; colliders on child objects are
// not looked at.
bool CollidersOn(Player* p)
{
    bool any = false;
    for (auto* c : p->gameObject()->GetComponents<kestrel::Collider>())
        any = any || c->enabled();
    return any;
}

// Enemy health is multiplied by the balance factor, and an exact half goes to the even neighbour,
// so 2.5 falls to 2 while 7.5 rises to 8. Friends are never scaled, nor are enemies in level 1 of
// the detailed tutorial; from the same values level 2 gives 2 again. A started unit waits in
// "idle", with its colliders and agent off until the battle.
TEST_F(BoardTest, StartUpTakesTheBattleHealthRoundedHalfToEven)
{
    struct Case {
        Side side;
        int health;
        float factor;
        bool detailTuto;
        int level;
        int expected;
    };
    const Case cases[] = {
        {Side::Enemy, 5, 0.5f, false, 5, 2},    // 2.5 → 2
        {Side::Enemy, 5, 1.5f, false, 5, 8},    // 7.5 → 8
        {Side::Enemy, 7, 0.5f, false, 5, 4},    // 3.5 → 4
        {Side::Friend, 5, 0.5f, false, 5, 5},   // a friend keeps its health
        {Side::Enemy, 5, 0.5f, true, 1, 5},     // the detailed tutorial's first level
        {Side::Enemy, 5, 0.5f, true, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.side == Side::Enemy ? "enemy " : "friend ") << c.health << " x " << c.factor
                                          << " tuto " << c.detailTuto << " level " << c.level);
        LoadEmptyBoard(c.level);
        // Factor, tutorial flag and health all have to be in place before the first frame, in
        // which the unit starts and works out its battle health.
        balance().SetEnemyHealthAdjustFactor(c.factor);
        balance().SetUseDetailTuto(c.detailTuto);
        Player* unit = Spawn(201, 2, c.side);
        unit->health = c.health;
        StepFrames(1);
        EXPECT_EQ(unit->_adjustedHealth, c.expected);
        EXPECT_EQ(unit->CurrentHealth(), c.expected);
        EXPECT_EQ(unit->state, Player::State::ALIVE);
        EXPECT_EQ(unit->animator->CurrentStateName(), "idle");
        EXPECT_FALSE(CollidersOn(unit));
        EXPECT_FALSE(unit->navMeshAgent->enabled());
        EXPECT_EQ(unit->gameObject()->layer, c.side == Side::Enemy ? Player::ENEMY_LAYER : Player::FRIEND_LAYER);
    }
}

// A unit dies only when a blow takes it below 0: 10 - 10 leaves it alive at 0, and the next point
// of damage kills it and sets its health back to 0. Death hides its canvas, turns off its
// colliders, stops its agent, plays one "hit" sound and gives its models the die material of its
// side.
TEST_F(BoardTest, DamageDownToZeroKeepsAUnitAliveAndBelowZeroKillsIt)
{
    LoadEmptyBoard();
    Player* enemy = Spawn(201, 2, Side::Enemy);
    Player* friendUnit = Spawn(201, 2);
    // The units have to start first, as starting sets the current health that is overwritten next.
    StepFrames(1);
    enemy->SetCurrentHealth(10);
    enemy->OnAttack(10);
    EXPECT_EQ(enemy->CurrentHealth(), 0);
    EXPECT_EQ(enemy->state, Player::State::ALIVE);
    EXPECT_EQ(enemy->playerCanvas->changeText->text->text, "+10");
    // A blow that does not kill makes no sound, so the count of 1 below belongs to the death.
    EXPECT_TRUE(audio.plays.empty());

    enemy->OnAttack(1);
    EXPECT_EQ(enemy->CurrentHealth(), 0);
    EXPECT_EQ(enemy->state, Player::State::DEAD);
    EXPECT_FALSE(enemy->playerCanvas->gameObject()->activeSelf());
    EXPECT_FALSE(CollidersOn(enemy));
    EXPECT_EQ(enemy->navMeshAgent->avoidancePriority, 60);
    EXPECT_EQ(enemy->navMeshAgent->speed, 0.0f);
    ASSERT_EQ(audio.plays.size(), 1u);
    EXPECT_EQ(audio.plays[0].clip, "hit");
    std::vector<UnitModel*> models;
    enemy->gameObject()->GetComponentsInChildren(models, true);
    ASSERT_FALSE(models.empty());
    for (UnitModel* m : models) {
        EXPECT_TRUE(m->hasDieMaterial);
        EXPECT_EQ(m->dieMaterial, manager().DieMaterialEnemy);
    }
    // The controller changes state only when it advances, so "die" can be read one frame after the
    // blow.
    StepFrames(1);
    EXPECT_EQ(enemy->animator->CurrentStateName(), "die");

    // A blow on the dead still counts for the coins but kills no one twice.
    enemy->OnAttack(4);
    // The health of a dead unit is not held at 0: 0 - 4 gives -4. The unchanged sound count shows
    // that death did not run again.
    EXPECT_EQ(enemy->CurrentHealth(), -4);
    EXPECT_EQ(audio.plays.size(), 1u);

    friendUnit->OnAttack(25);
    EXPECT_EQ(friendUnit->playerCanvas->changeText->text->text, "");   // no text over a friend
    // Damage taken by the enemy side, 10 + 1 + 4, and then damage taken by the friend side, 25.
    // Read before the killing blow of 500, which would add to the second sum.
    EXPECT_EQ(manager().levelEarnCoinsEnemy, 15.0f);
    EXPECT_EQ(manager().levelEarnCoins, 25.0f);
    friendUnit->OnAttack(500);
    std::vector<UnitModel*> friendModels;
    friendUnit->gameObject()->GetComponentsInChildren(friendModels, true);
    EXPECT_EQ(friendModels.front()->dieMaterial, manager().DieMaterialFriend);
}

// The bar shows current health over battle health: 200 - 50 gives 150 / 200 = 0.75, and another 50
// gives 0.5. Friends have a blue bar and enemies a red one.
TEST_F(BoardTest, HealthBarShowsTheFractionLeft)
{
    LoadEmptyBoard();
    Player* unit = Spawn(201, 2);
    // Changed before the first frame, so that 200 becomes the full health the fraction is taken
    // from.
    unit->health = 200;
    StepFrames(1);
    unit->OnAttack(50);
    StepFrames(1);
    EXPECT_FLOAT_EQ(unit->playerCanvas->healthBar->fillAmount(), 0.75f);
    EXPECT_EQ(unit->playerCanvas->healthBar->color, (kestrel::Color{0, 0, 1, 1}));
    // Shown, the unit asks for no update until its health changes; each change shows a frame later.
    EXPECT_FALSE(unit->AskedFrameHooks() & kestrel::Component::UPDATE);
    unit->OnAttack(50);
    // The unit had stopped asking for updates, so this frame also shows that the blow made it ask
    // again.
    StepFrames(1);
    EXPECT_FLOAT_EQ(unit->playerCanvas->healthBar->fillAmount(), 0.5f);
    // Setting the health directly has to wake the bar just as a blow does, and here it rises.
    unit->SetCurrentHealth(150);
    StepFrames(1);
    EXPECT_FLOAT_EQ(unit->playerCanvas->healthBar->fillAmount(), 0.75f);
    Player* enemy = Spawn(201, 2, Side::Enemy);
    StepFrames(1);
    EXPECT_EQ(enemy->playerCanvas->healthBar->color, (kestrel::Color{1, 0, 0, 1}));
}

// Two units held in place (agents at speed 0) so the battle routine's choice can be read.
class StrikeDistanceTest : public BoardTest {
protected:
    // Sets up one duel with the unit at the origin and an enemy attacker at the given distance
    // along z. It loads a new board each time, so a test can call it repeatedly; unit and target
    // then point to the new pair, and pointers kept from an earlier call are no longer valid.
    void Face(int attackerId, float distance)
    {
        LoadEmptyBoard();
        unit = Spawn(attackerId, 2);
        target = Spawn(201, 2, Side::Enemy);
        StepFrames(1);
        unit->transform().SetPosition({0, 0, 0});
        target->transform().SetPosition({0, 0, distance});
        manager().state = GameManager::State::Playing;
        for (Player* p : {unit, target}) {
            p->StartGame();
            // Zeroed after StartGame, so that these values hold during the frames that follow and
            // the distance stays as set.
            p->navMeshAgent->speed = 0;
            p->navMeshAgent->acceleration = 0;
        }
        // Enough health that no strike can end the duel while the state is being read.
        target->SetCurrentHealth(1000000);
        unit->SetCurrentHealth(1000000);
        StepFrames(2);   // the routine asks; the controller switches at its next advance
    }
    float Contact() const { return unit->ContactDistance(*target); }
    Player* unit = nullptr;
    Player* target = nullptr;
};

// The limit is contact times 1.1, here 0.9 x 1.1 = 0.99. A target at 0.945 is struck, while one at
// 1.08 makes the unit run. The agent's stopping distance is the contact distance itself, without
// the margin, so a unit that has walked up ends inside the limit.
TEST_F(StrikeDistanceTest, MeleeStrikesWithinTenPercentBeyondContact)
{
    Face(201, 0.9f * 1.05f);
    EXPECT_FLOAT_EQ(Contact(), 0.9f);   // 0.45 × 1 + 0.45 × 1
    EXPECT_EQ(unit->navMeshAgent->stoppingDistance, Contact());
    EXPECT_EQ(unit->animator->CurrentStateName(), "attack");
    Face(201, 0.9f * 1.2f);
    EXPECT_EQ(unit->animator->CurrentStateName(), "run");
}

// Shooting has the same margin: a range of 5 reaches to 5.5, so 5.4 is shot at and 5.6 is not. At
// 0.8 the target is within range as well as within contact, and contact wins.
TEST_F(StrikeDistanceTest, RangedUnitShootsFromRangeAndStrikesInContact)
{
    Face(251, 5.4f);
    // Set once the battle is already running, so the routine needs two more frames to ask for the
    // new state and have it shown.
    unit->shootRange = 5;
    StepFrames(2);
    EXPECT_EQ(unit->navMeshAgent->stoppingDistance, 5.0f);
    EXPECT_EQ(unit->animator->CurrentStateName(), "shoot");   // 5.4 / 1.1 ≈ 4.91, beyond contact
    target->transform().SetPosition({0, 0, 0.8f});
    StepFrames(2);
    EXPECT_EQ(unit->animator->CurrentStateName(), "attack");
    target->transform().SetPosition({0, 0, 5.6f});             // 5.09 > 5
    StepFrames(2);
    EXPECT_EQ(unit->animator->CurrentStateName(), "run");
}

// A current target at distance 11 is kept against an opponent at 10.5 and given up for one at 9.5,
// which stops a unit from wavering between two that are about equally far. Without a current
// target the nearest is taken.
TEST_F(BoardTest, TargetChangesOnlyForAClearlyNearerOpponent)
{
    LoadEmptyBoard();
    Player* unit = Spawn(201, 2);
    Player* current = Spawn(201, 0, Side::Enemy);
    Player* other = Spawn(201, 4, Side::Enemy);
    Player* twin = Spawn(201, 1, Side::Enemy);
    StepFrames(1);
    unit->transform().SetPosition({0, 0, 0});
    current->transform().SetPosition({0, 0, 11});
    twin->transform().SetPosition({0, 0, 50});
    other->transform().SetPosition({10.5f, 0, 0});
    EXPECT_EQ(unit->GetNearTarget(current), current);
    other->transform().SetPosition({9.5f, 0, 0});
    EXPECT_EQ(unit->GetNearTarget(current), other);
    EXPECT_EQ(unit->GetNearTarget(nullptr), other);
    twin->transform().SetPosition({-9.5f, 0, 0});   // a tie: the first in roster order
    EXPECT_EQ(unit->GetNearTarget(nullptr), other);
    // A dead unit is no candidate even when it is passed in as the current target.
    other->state = Player::State::DEAD;
    EXPECT_EQ(unit->GetNearTarget(other), twin);
    current->state = twin->state = Player::State::DEAD;
    EXPECT_EQ(unit->GetNearTarget(nullptr), nullptr);
}

// In battle the units of a side look up their opponents in a table of the frame; what happens to the
// opponents between frames must show in the next frame's choice.
TEST_F(BoardTest, BattleTargetFollowsDeathsMovesAndNewcomersBetweenFrames)
{
    LoadEmptyBoard();
    Player* unit = Spawn(201, 2);
    Player* nearest = Spawn(201, 0, Side::Enemy);
    Player* second = Spawn(201, 1, Side::Enemy);
    Player* far = Spawn(201, 3, Side::Enemy);
    std::vector<Player*> fallen;   // an army large enough for the table, most of it fallen
    for (int cell = 5; cell < 14; ++cell)
        fallen.push_back(Spawn(201, cell, Side::Enemy));
    StepFrames(1);
    // They fall before the battle starts, so they stay in the roster as dead entries that the
    // search has to pass over.
    for (Player* p : fallen)
        p->OnAttack(10000000);
    // Keeps a unit alive and in its place, so that only the changes made by the test can alter the
    // choice.
    const auto hold = [](Player* p) {
        p->SetCurrentHealth(1000000);
        p->navMeshAgent->speed = 0;
        p->navMeshAgent->acceleration = 0;
    };
    unit->transform().SetPosition({0, 0, 0});
    nearest->transform().SetPosition({0, 0, 2});
    second->transform().SetPosition({0, 0, 4});
    far->transform().SetPosition({0, 0, 6});
    manager().state = GameManager::State::Playing;
    for (Player* p : {unit, nearest, second, far}) {
        p->StartGame();
        hold(p);
    }
    StepFrames(1);
    EXPECT_EQ(unit->currentTarget.Get(), nearest);

    // Leaves opponents at 4 and 6, so the choice moves to the one at 4.
    nearest->OnAttack(10000000);
    StepFrames(1);
    EXPECT_EQ(unit->currentTarget.Get(), second);

    // Moves from 6 to 3, clearly nearer than the current target at 4.
    far->transform().SetPosition({0, 0, 3});
    StepFrames(1);
    EXPECT_EQ(unit->currentTarget.Get(), far);

    // Joins in mid-battle at a distance of about 1.1, nearer than the one at 3.
    Player* newcomer = Spawn(201, 4, Side::Enemy);
    newcomer->transform().SetPosition({0.5f, 0, 1});
    StepFrames(1);
    // Held only after the frame in which it starts, as starting would overwrite the health set
    // here.
    hold(newcomer);
    EXPECT_EQ(unit->currentTarget.Get(), newcomer);

    manager().RemovePlayer(newcomer, Side::Enemy);   // as a merge takes its units off the board
    StepFrames(2);                                   // held until it is destroyed at the frame's end
    // With the newcomer gone the unit must not keep a stale target, and falls back to the nearest
    // one alive, at 3.
    EXPECT_EQ(unit->currentTarget.Get(), far);
}

// The victory pose is optional: a unit whose controller has a "win" state plays it, and another
// goes to "idle" rather than stay in "run" or "attack".
TEST_F(BoardTest, WithNoOpponentLeftAUnitCelebratesOrIdles)
{
    LoadEmptyBoard();
    Player* winner = Spawn(201, 2);
    Player* plain = Spawn(201, 3);
    StepFrames(1);
    // The second one's controller has no "win" state.
    kestrel::Animator* bare = plain->gameObject()->AddComponent<kestrel::Animator>(std::vector<kestrel::AnimatorState>{
        {"idle", {"idle", 1, true, {}}}, {"run", {"run", 1, true, {}}}, {"attack", {"attack", 1, true, {}}}});
    // Replaced after the start-up frame, so the unit keeps this controller for the battle.
    plain->animator = bare;
    manager().state = GameManager::State::Playing;
    winner->StartGame();
    plain->StartGame();
    StepFrames(2);
    EXPECT_EQ(winner->animator->CurrentStateName(), "win");
    EXPECT_EQ(plain->animator->CurrentStateName(), "idle");
}

TEST_F(BoardTest, ProjectileCarriesTheShotAndDiesWithItsTarget)
{
    LoadEmptyBoard();
    Player* shooter = Spawn(251, 2);
    Player* target = Spawn(201, 2, Side::Enemy);
    StepFrames(1);
    // Colliders are off outside a battle, and without one the shot would have nothing to hit.
    target->SetCollider(true);
    target->SetCurrentHealth(1000);
    shooter->currentTarget = target;
    shooter->attack = 7;
    // Called directly, in place of the clip event that fires it in play.
    shooter->ShootAnimEvent();
    ShootObject* shot = nullptr;
    // Finds the shot by its target, so a ShootObject that aims at something else or at nothing is
    // passed over.
    engine.ForEachObject([&](kestrel::GameObject* o) {
        if (auto* s = o->GetComponent<ShootObject>(); s && s->target.Get() == target)
            shot = s;
    });
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->gameObject()->layer, Player::FRIEND_SHOOTOBJECT_LAYER);
    // The damage is copied from the shooter's attack value, which is why one hit takes 1000 to
    // 993.
    EXPECT_EQ(shot->attack, 7);
    // Without a parent the shot does not move along with the shooter.
    EXPECT_EQ(shot->transform().parent(), nullptr);
    // A Ref turns false when its object is destroyed, so it can still be asked after the raw
    // pointer has become invalid.
    kestrel::Ref<kestrel::GameObject> shotObject(shot->gameObject());
    // Waits for the first loss of health, at most 120 frames; a shot that misses fails the check
    // of 993 below.
    StepUntil([&] { return target->CurrentHealth() < 1000; }, 120);
    EXPECT_EQ(target->CurrentHealth(), 993);
    EXPECT_TRUE(shotObject);   // it lingers 2 s after the hit
    StepFrames(int(2.1 / FRAME));
    EXPECT_FALSE(shotObject);

    shooter->ShootAnimEvent();
    ShootObject* second = nullptr;
    engine.ForEachObject([&](kestrel::GameObject* o) {
        if (auto* s = o->GetComponent<ShootObject>(); s && s->target.Get() == target && o != shotObject.Get())
            second = s;
    });
    ASSERT_NE(second, nullptr);
    kestrel::Ref<kestrel::GameObject> secondObject(second->gameObject());
    // Dies while the shot is in the air. The shot disappears at the next frame without doing
    // damage, so the health stays at 993.
    target->state = Player::State::DEAD;
    StepFrames(1);
    EXPECT_FALSE(secondObject);
    EXPECT_EQ(target->CurrentHealth(), 993);

    shooter->currentTarget = nullptr;   // no target, no shot; an attacker never shoots
    shooter->ShootAnimEvent();
    Player* attacker = Spawn(201, 3);
    StepFrames(1);
    attacker->currentTarget = target;
    attacker->ShootAnimEvent();
    int shots = 0;
    // Counts only shots that are active in the scene; an inactive ShootObject does not matter
    // here.
    engine.ForEachObject([&](kestrel::GameObject* o) { shots += o->GetComponent<ShootObject>() && o->activeInHierarchy(); });
    EXPECT_EQ(shots, 0);
}

// A whole battle between two small armies, in a fresh game each time.
class Battle : public BoardTest {
public:
    // The test base class is abstract until this is defined; with it, a fixture can be created as
    // a local object. The framework calls neither SetUp nor TearDown on such an object, so all
    // that Play needs must come from the constructors.
    void TestBody() override {}
    using BoardTest::manager;
    // Sets up four units a side, runs the battle to its end and returns a text with the result,
    // the number of frames and the id, health and position of each unit, friends first. Equal
    // texts mean equal battles.
    std::string Play()
    {
        LoadEmptyBoard();
        for (auto [id, cell] : std::vector<std::pair<int, int>>{{201, 2}, {251, 1}, {202, 7}, {251, 3}})
            Spawn(id, cell);
        for (auto [id, cell] : std::vector<std::pair<int, int>>{{201, 2}, {252, 3}, {201, 7}, {251, 1}})
            Spawn(id, cell, Side::Enemy);
        StepFrames(1);
        manager().OnStartGame();
        // Stops at the first state that is neither waiting nor playing. If the limit of 20000
        // frames is reached first, the text starts with the state still running.
        const int frames = StepUntil([&] { return manager().state != GameManager::State::Playing &&
                                                  manager().state != GameManager::State::StartWait; },
                                     20000);
        std::ostringstream out;
        out << GameManager::StateName(manager().state) << " after " << frames << " frames;";
        for (auto* roster : {&manager().friends, &manager().enemies})
            for (auto& p : *roster) {
                char pos[96];
                const Vector3 at = p->transform().position();
                // Prints floats in hexadecimal, which is exact, so a difference in the last bit
                // still makes two texts differ.
                std::snprintf(pos, sizeof pos, " %a,%a", at.x, at.z);
                out << " " << p->playerId << ":" << p->CurrentHealth() << pos;
            }
        return out.str();
    }
};

// Each battle lives in a block of its own, so the first game is destroyed before the second is
// built and nothing can carry over between them.
TEST(BattleReplay, OneSeedPlaysTheSameBattle)
{
    std::string first, second;
    int dead = 0;
    {
        Battle battle;
        first = battle.Play();
        // Counted inside the block, because the rosters go away with the battle.
        for (auto* roster : {&battle.manager().friends, &battle.manager().enemies})
            for (auto& p : *roster)
                dead += p->state == Player::State::DEAD;
    }
    {
        Battle battle;
        second = battle.Play();
    }
    // Covers the length of the battle too, so two runs that end alike but take a different number
    // of frames are not equal.
    EXPECT_EQ(first, second);
    EXPECT_GE(dead, 4) << first;   // one side wiped out
    // rfind with position 0 matches only at the start of the text. A battle cut off at the frame
    // limit fails here, even if both runs were cut off alike.
    EXPECT_TRUE(first.rfind("Win", 0) == 0 || first.rfind("Lose", 0) == 0) << first;
}

}  // namespace
}  // namespace TovikKestrel::testing
