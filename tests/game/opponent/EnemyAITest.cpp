// The enemy AI of enemy health mode 5: which units it merges and how a merge slides and completes,
// what it buys, its pacing, and the cases that leave the army as stored.
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "game/opponent/EnemyAI.h"
#include "tests/support/BoardFixture.h"

namespace TovikKestrel::testing {
namespace {

using Army = std::vector<std::pair<int, int>>;   // (unit id, enemy cell), in cell order

class EnemyAITest : public BoardTest {
protected:
    EnemyAI& ai() { return *manager().enemyAi; }

    // An empty board at level 5 whose own routine has ended, then the given enemy army and coins.
    void Prepare(const Army& enemies, float coins)
    {
        store().SetInt("IsLastRoundWin", 0);   // the routine started by the load ends at once
        LoadEmptyBoard();
        store().SetInt("IsLastRoundWin", 1);
        store().SetFloat("EnemyCoins", coins);
        for (auto [id, cell] : enemies)
            Spawn(id, cell, Side::Enemy);
        StepFrames(1);
    }
    void SetChances(float merge, float buyAttacker, float buyShooter)
    {
        ai()._mergeChance = merge;
        ai()._buyAttackerChance = buyAttacker;
        ai()._buyShooterChance = buyShooter;
    }
    void StartAi()
    {
        manager().enemyReady = false;
        ai().StartRoutine(ai().SimulateBuyAndMoveEnumerator());
    }
    Army EnemyArmy()
    {
        Army army;
        for (int i = 0; i < manager().board->CellCount(); ++i)
            if (Player* p = UnitOn(i, Side::Enemy))
                army.emplace_back(p->playerId, i);
        return army;
    }
};

struct MergeCase {
    const char* name;
    Army before;
    float waitTime;
    Army after;
    int merges;
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class EnemyMergeTest : public EnemyAITest, public ::testing::WithParamInterface<MergeCase> {};

// Merge chance 1, buy chances 0: the routine merges until no pair is left.
TEST_P(EnemyMergeTest, MergesIntoTheFirstCellFromTheLastUntilNoPairIsLeft)
{
    const MergeCase& c = GetParam();
    Prepare(c.before, 0);
    SetChances(1, 0, 0);
    ai().waitTime = c.waitTime;
    StartAi();
    StepUntil([&] { return manager().enemyReady; });
    EXPECT_EQ(EnemyArmy(), c.after);
    EXPECT_EQ(manager().enemies.size(), c.after.size());
    EXPECT_EQ(Plays("merge"), c.merges);
    EXPECT_FALSE(manager().enemyAiMerging);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, EnemyMergeTest,
    ::testing::Values(
        MergeCase{"a pair", {{201, 2}, {201, 7}}, 0.5f, {{202, 2}}, 1},
        MergeCase{"three of one id", {{201, 1}, {201, 4}, {201, 9}}, 0.5f, {{202, 1}, {201, 4}}, 1},
        // Each choice sees the merge before it: 0+3, then 1+2, then the two new units.
        MergeCase{"four down to one", {{201, 0}, {201, 1}, {201, 2}, {201, 3}}, 0.5f, {{203, 0}}, 3},
        MergeCase{"four down to one without a pause", {{201, 0}, {201, 1}, {201, 2}, {201, 3}}, 0, {{203, 0}}, 3},
        MergeCase{"a top-level pair", {{220, 2}, {220, 7}}, 0.5f, {{220, 2}, {220, 7}}, 0},
        MergeCase{"an attacker and a shooter", {{201, 2}, {251, 7}}, 0.5f, {{201, 2}, {251, 7}}, 0},
        MergeCase{"two levels of one kind", {{201, 2}, {202, 7}}, 0.5f, {{201, 2}, {202, 7}}, 0}),
    [](const auto& info) {
        std::string n;
        for (char ch : std::string(info.param.name))
            n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

TEST_F(EnemyAITest, MergeCompletesOnTheFrameItsSlideEnds)
{
    Prepare({{201, 2}, {201, 7}}, 0);
    GameManager& gm = manager();
    const std::string storedBefore = store().GetString("EnemyPositions", "none");
    gm.EnemyAiMergePlayer(201);
    EXPECT_EQ(gm._enemyAiToGrid.Get(), &Cell(2, Side::Enemy));
    EXPECT_EQ(gm._enemyAiFromGrid.Get(), &Cell(7, Side::Enemy));
    EXPECT_TRUE(gm.enemyAiMerging);
    EXPECT_EQ(gm.enemies.size(), 2u);   // not inside the call
    gm.EnemyAiMergePlayer(201);         // one merge at a time
    StepUntil([&] { return !gm.enemyAiMerging; });
    EXPECT_EQ(EnemyArmy(), (Army{{202, 2}}));
    EXPECT_EQ(gm.enemies.size(), 1u);
    EXPECT_EQ(Cell(7, Side::Enemy).player, nullptr);
    EXPECT_EQ(Plays("merge"), 1);
    // Nothing is unlocked or stored by an enemy merge.
    EXPECT_FALSE(GameManager::isPlayerUnlocked(202));
    EXPECT_EQ(store().GetString("EnemyPositions", "none"), storedBefore);
    gm.EnemyAiMergePlayer(201);   // no pair left
    EXPECT_FALSE(gm.enemyAiMerging);
}

TEST_F(EnemyAITest, SlideCoversSpeedTimesFrameTimeOfWhatIsLeftEachFrame)
{
    Prepare({{201, 7}}, 0);
    GameManager& gm = manager();
    Player* unit = UnitOn(7, Side::Enemy);
    const kestrel::Vector3 target = gm.GetGridPos(2, Side::Enemy);
    const float start = kestrel::Vector3::Distance(unit->transform().position(), target);
    ASSERT_GT(start, 1.0f);
    int calls = 0;
    gm.StartRoutine(gm.EnemyAiMovePlayerAnimation(unit, 2, 10, [&] { ++calls; }));
    const float kept = 1.0f - 10.0f * engine.time().deltaTime;   // a sixth goes each frame at 60 a second
    float expected = start * kept;   // the first step is taken at once
    int frames = 0;
    while (expected > 0.1f) {
        EXPECT_NEAR(kestrel::Vector3::Distance(unit->transform().position(), target), expected, expected * 1e-3f);
        EXPECT_EQ(calls, 0);
        StepFrames(1);
        ++frames;
        expected *= kept;
    }
    StepFrames(1);   // the frame that finds it within 0.1 calls back
    EXPECT_EQ(calls, 1);
    EXPECT_LE(kestrel::Vector3::Distance(unit->transform().position(), target), 0.1f);
    StepFrames(5);
    EXPECT_EQ(calls, 1);
    EXPECT_LT(frames, 30);   // shorter than the default pause
}

TEST_F(EnemyAITest, CertainBuyTakesOneAttackerAndRaisesItsCost)
{
    Prepare({{251, 0}, {202, 5}}, 500);
    store().SetFloat("NextAttackerRequireCoins_Enemy", 500);
    store().SetFloat("NextShooterRequireCoins_Enemy", 500.5f);
    SetChances(1, 1, 1);
    StartAi();
    StepUntil([&] { return manager().enemyReady; });
    const Army army = EnemyArmy();
    ASSERT_EQ(army.size(), 3u);
    int bought = 0;
    for (auto [id, cell] : army)
        if (cell != 0 && cell != 5) {
            EXPECT_EQ(id, 201);
            ++bought;
        }
    EXPECT_EQ(bought, 1);
    EXPECT_EQ(GameManager::EnemyCoins(), 0.0f);
    EXPECT_EQ(GameManager::NextAttackerRequireCoins_Enemy(), balance().getNextRequiredCoins(500));
    EXPECT_EQ(GameManager::NextShooterRequireCoins_Enemy(), 500.5f);
    EXPECT_EQ(Plays("new_unit"), 1);
    // The buy saved both armies.
    EXPECT_EQ(PlayerPos::FromJson(store().GetString("EnemyPositions")).size(), 3u);
}

TEST_F(EnemyAITest, FullHalfTakesNoBuyWhateverTheCoins)
{
    Army distinct;
    for (int i = 0; i < 15; ++i)
        distinct.emplace_back(i < 11 ? 201 + i : 251 + (i - 11), i);
    Prepare(distinct, 1e6f);
    SetChances(1, 1, 1);
    EXPECT_FALSE(ai().CanBuyAttacker(1));
    EXPECT_FALSE(ai().CanBuyShooter(1));
    manager().EnemyAiBuyAttacker();
    manager().EnemyAiBuyShooter();
    StartAi();
    StepUntil([&] { return manager().enemyReady; });
    EXPECT_EQ(EnemyArmy(), distinct);
    EXPECT_EQ(GameManager::EnemyCoins(), 1e6f);
    EXPECT_EQ(Plays("new_unit"), 0);
}

TEST_F(EnemyAITest, AllChancesZeroPauseOnceAndChangeNothing)
{
    Prepare({{201, 2}, {201, 7}}, 5000);
    SetChances(0, 0, 0);
    StartAi();
    StepFrames(29);
    EXPECT_FALSE(manager().enemyReady);
    StepFrames(1);   // 0.5 s of game time
    EXPECT_TRUE(manager().enemyReady);
    EXPECT_EQ(EnemyArmy(), (Army{{201, 2}, {201, 7}}));
    EXPECT_EQ(GameManager::EnemyCoins(), 5000.0f);
}

TEST_F(EnemyAITest, AfterALostRoundTheStoredArmyIsReadyAtOnce)
{
    store().SetInt("tutoCheckPoint", 3);
    store().SetInt("IsLastRoundWin", 0);
    store().SetFloat("EnemyCoins", 5000);
    store().SetString("EnemyPositions", "{\"playerId\":201,\"row\":0,\"col\":2}|{\"playerId\":201,\"row\":1,\"col\":2}|");
    LoadGameScene(5);
    EXPECT_TRUE(manager().enemyReady);
    StepFrames(120);
    EXPECT_EQ(EnemyArmy(), (Army{{201, 2}, {201, 7}}));
    EXPECT_EQ(GameManager::EnemyCoins(), 5000.0f);
}

// With the default pause every action comes 0.5 s (30 frames) after the one before: a merge, two
// buys, a merge of the two bought units, then the enemy is ready.
TEST_F(EnemyAITest, ActionsComeOnePauseApart)
{
    Prepare({{203, 0}, {203, 1}}, 1100);
    store().SetFloat("NextAttackerRequireCoins_Enemy", 500);   // then 600, then 720: two buys
    SetChances(1, 1, 0);
    StartAi();
    std::vector<int> actionFrames;
    bool wasMerging = false;
    int buys = 0;
    for (int frame = 1; frame <= 200 && !manager().enemyReady; ++frame) {
        StepFrames(1);
        if (manager().enemyAiMerging && !wasMerging)
            actionFrames.push_back(frame);
        wasMerging = manager().enemyAiMerging;
        for (; buys < Plays("new_unit"); ++buys)
            actionFrames.push_back(frame);
        if (manager().enemyReady)
            actionFrames.push_back(-frame);   // ready, as a negative frame number
    }
    EXPECT_EQ(actionFrames, (std::vector<int>{30, 60, 90, 120, -150}));
    EXPECT_EQ(Plays("merge"), 2);
    Army kinds;
    for (auto [id, cell] : EnemyArmy())
        kinds.emplace_back(id, 0);
    EXPECT_EQ(kinds, (Army{{204, 0}, {202, 0}}));   // cell 0 keeps the first merge
}

TEST_F(EnemyAITest, SameSeedSameOpponent)
{
    auto run = [&] {
        Prepare({{201, 2}, {201, 7}, {251, 3}, {251, 11}}, 3000);
        store().SetFloat("NextAttackerRequireCoins_Enemy", 500);
        store().SetFloat("NextShooterRequireCoins_Enemy", 100);
        engine.random().Seed(42);
        StartAi();   // the default chances of 0.9
        StepUntil([&] { return manager().enemyReady; });
        return std::make_pair(EnemyArmy(), GameManager::EnemyCoins());
    };
    const auto first = run();
    const auto second = run();
    EXPECT_EQ(first, second);
    EXPECT_GT(first.first.size(), 0u);
}

TEST_F(EnemyAITest, BattleWaitsForTheOpponentOfALevelLoad)
{
    store().SetInt("tutoCheckPoint", 3);
    LoadGameScene(4);   // mode 5: the stored default army, grown by the enemy AI
    manager().OnStartGame();
    StepFrames(29);
    EXPECT_FALSE(manager().enemyReady);
    EXPECT_EQ(manager().state, GameManager::State::StartWait);
    StepUntil([&] { return manager().state == GameManager::State::Playing; });
    EXPECT_TRUE(manager().enemyReady);
}

}  // namespace
}  // namespace TovikKestrel::testing
