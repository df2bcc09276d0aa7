// Level generation: the fixed tutorial armies, the choice of army by tutorial and enemy health
// mode, the formula army against a health budget, the stored armies with bad records, and the
// level holder, hand-placed and debug generators.
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Log.h"
#include "game/tutorial/TutoHand.h"
#include "tests/support/BoardFixture.h"

namespace TovikKestrel::testing {
namespace {

using Army = std::vector<std::pair<int, int>>;   // (unit id, cell), in roster order

class LevelGenerationTest : public BoardTest {
protected:
    Army Roster(Side side)
    {
        Army army;
        for (const auto& unit : manager().Roster(side)) {
            const int cell = manager().board->getGridIndexByPlayer(unit.Get(), side);
            army.emplace_back(unit->playerId, cell);
            // Every unit stands on its cell, facing its side's way.
            EXPECT_LT(kestrel::Vector3::Distance(unit->transform().position(), manager().GetGridPos(cell, side)),
                      1e-4f);
            EXPECT_NEAR(unit->transform().forward().z, side == Side::Enemy ? -1.0f : 1.0f, 1e-5f);
        }
        return army;
    }
};

TEST_F(LevelGenerationTest, DetailedTutorialFieldsTheFixedArmyOfTheLevelAndCheckpoint)
{
    struct Unit {
        int id, cell, attack;
        bool operator==(const Unit&) const = default;
    };
    struct Case {
        int level, checkpoint;
        std::vector<Unit> enemies;
        float enemyCoins;   // stored before: player 777, enemy 1234
    };
    const Case cases[] = {
        {1, 0, {{251, 2, 10}, {201, 3, 100}}, 1234},
        {1, 1, {{251, 2, 10}, {201, 3, 50}}, 1234},
        {1, 2, {}, 1234},
        {1, 3, {}, 1234},
        {2, 0, {{251, 2, 10}, {201, 7, 25}, {201, 9, 25}}, 1234},
        {2, 3, {{251, 2, 10}, {201, 7, 25}, {201, 9, 25}}, 1234},
        // Template attacks on level 3; the opponent starts with the player's coins.
        {3, 3, {{251, 1, 20}, {251, 3, 20}, {201, 2, 100}, {202, 8, 220}}, 777},
        {3, 2, {{251, 1, 20}, {251, 3, 20}, {201, 2, 100}, {202, 8, 220}}, 500},   // the checkpoint set 500
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " checkpoint " << c.checkpoint);
        store().SetInt("tutoCheckPoint", c.checkpoint);
        store().SetFloat("PlayerCoins", 777);
        store().SetFloat("EnemyCoins", 1234);
        LoadGameScene(c.level);
        std::vector<Unit> enemies;
        for (auto [id, cell] : Roster(Side::Enemy))
            enemies.push_back({id, cell, UnitOn(cell, Side::Enemy)->attack});
        EXPECT_EQ(enemies, c.enemies);
        EXPECT_TRUE(manager().enemyReady);
        EXPECT_EQ(GameManager::EnemyCoins(), c.enemyCoins);
    }
}

TEST_F(LevelGenerationTest, TutorialAndHealthModeChooseTheOpponentsArmy)
{
    struct Case {
        const char* name;
        bool detailTuto;
        int level, mode;
        Army enemies;
        bool readyAtOnce;
    };
    const Army stored = {{251, 2}, {251, 3}, {201, 1}};   // the default army
    const Case cases[] = {
        // Budget 600: one Squire (500); the 100 left fits no template (strictly greater needed).
        {"simple tutorial, formula", false, 1, 5, {{201, 2}}, true},
        // Budget 1036.8: Squire (500), then the level-3 shooter (484); 52.8 is dropped.
        {"mode 1, formula", true, 4, 1, {{201, 2}, {253, 1}}, true},
        {"mode 2 budget below every template", false, 2, 2, {}, true},
        {"mode 5, the stored army, the enemy AI still to run", true, 4, 5, stored, false},
        {"mode 5 after the simple tutorial", false, 2, 5, stored, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().SetInt("tutoCheckPoint", 3);
        store().SetInt("UseDetailTuto", c.detailTuto ? 1 : 0);
        store().SetInt("EnemyHealthMode", c.mode);
        LoadGameScene(c.level);
        EXPECT_EQ(Roster(Side::Friend), stored);   // the player's stored army, in list order
        EXPECT_EQ(Roster(Side::Enemy), c.enemies);
        EXPECT_EQ(manager().enemyReady, c.readyAtOnce);
        // Only the simple tutorial's merge hint shows; every other level hides the hand.
        EXPECT_EQ(manager().tutoHand->gameObject()->activeSelf(), !c.detailTuto && c.level == 1);
    }
}

TEST_F(LevelGenerationTest, ThirdTutorialLevelHidesTheHand)
{
    store().SetInt("tutoCheckPoint", 3);
    LoadGameScene(3);
    ClearBoard();
    manager().tutoHand->Show();
    manager().GenerateLevel();
    EXPECT_FALSE(manager().tutoHand->gameObject()->activeSelf());
    EXPECT_EQ(Roster(Side::Enemy), (Army{{251, 1}, {251, 3}, {201, 2}, {202, 8}}));
}

// Candidates of health 300, 200 and 100; the budget is the attacker health, at mode 2 with factor 1.
TEST_F(LevelGenerationTest, FormulaFieldsOneOfEachTemplatePerPassStrongestFirst)
{
    struct Case {
        float budget;
        Army enemies;
    };
    const Case cases[] = {
        {350, {{202, 2}}},
        {650, {{202, 2}, {251, 1}, {201, 3}}},
        {1000, {{202, 2}, {251, 1}, {201, 3}, {202, 0}}},
        {300, {{251, 2}}},   // equal to the strongest's health: that one is not fielded
        {100, {}},
    };
    store().SetInt("IsLastRoundWin", 0);
    LoadEmptyBoard();
    GameManager& gm = manager();
    auto templateOf = [&](int id) {
        for (auto& t : gm.playerTemplates)
            if (t->playerId == id)
                return t;
        return kestrel::Ref<Player>();
    };
    std::vector<kestrel::Ref<Player>> catalogue = {templateOf(201), templateOf(202), templateOf(251)};
    catalogue[0]->health = 100;
    catalogue[1]->health = 300;
    catalogue[2]->health = 200;
    gm.playerTemplates = catalogue;
    store().SetInt("EnemyHealthMode", 2);
    store().SetFloat("NextLevelEnemyHealthFactor", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "budget " << c.budget);
        ClearBoard();
        store().SetInt("DefaultAttackerHealth", int(c.budget));
        gm.enemyReady = false;
        gm.GenerateEnemiesByFormula();
        EXPECT_EQ(Roster(Side::Enemy), c.enemies);
        EXPECT_TRUE(gm.enemyReady);
    }

    // A budget beyond the half's capacity fills every enemy cell once, in hand-out order.
    ClearBoard();
    store().SetInt("DefaultAttackerHealth", 1000000);
    gm.GenerateEnemiesByFormula();
    const Army full = Roster(Side::Enemy);
    ASSERT_EQ(full.size(), gm.board->gridIds.size());
    for (size_t i = 0; i < full.size(); ++i)
        EXPECT_EQ(full[i].second, gm.board->gridIds[i]);
    EXPECT_EQ(full[3].first, 202);   // the second pass starts with the strongest again

    // An empty catalogue fields nothing and is still ready.
    ClearBoard();
    gm.playerTemplates.clear();
    gm.enemyReady = false;
    gm.GenerateEnemiesByFormula();
    EXPECT_TRUE(gm.enemies.empty());
    EXPECT_TRUE(gm.enemyReady);
}

// Stored armies never lose a unit: a place this board has, still free, is kept; the others (off
// this board, stacked on a taken cell, absurdly large) go to the first free cells in the board's
// order; what cannot be placed stays in the store as it was written.
TEST_F(LevelGenerationTest, StoredArmiesPlaceEveryUnitTheyCanAndKeepTheRestAsStored)
{
    auto rec = [](int id, long long row, long long col) {
        return "{\"playerId\":" + std::to_string(id) + ",\"row\":" + std::to_string(row) + ",\"col\":" +
               std::to_string(col) + "}";
    };
    auto army = [](std::initializer_list<std::string> pieces) {
        std::string text;
        for (const std::string& p : pieces)
            text += p + "|";
        return text;
    };
    std::string sixteen, fifteenStored;
    for (int i = 0; i < 16; ++i)
        sixteen += rec(201, 0, 0) + "|";
    for (int cell = 0; cell < 15; ++cell)
        fifteenStored += rec(201, cell / 5, cell % 5) + "|";
    struct Case {
        const char* name;
        Side side;
        std::string stored;
        Army placed;          // roster order
        std::string saved;    // the army text after the next save
    };
    const Case cases[] = {
        {"a 6 x 4 army, stacked and huge places, an unknown id and a broken piece", Side::Friend,
         army({rec(201, 1, 4), rec(999, 0, 0), rec(251, 0, 5), rec(252, 3, 0), rec(253, -1, 2), rec(202, 2, 0),
               rec(203, 1, 4), "not a record", rec(201, 99999999999LL, 0)}),
         {{201, 9}, {202, 10}, {251, 2}, {252, 1}, {253, 3}, {203, 0}, {201, 4}},
         army({rec(203, 0, 0), rec(252, 0, 1), rec(251, 0, 2), rec(253, 0, 3), rec(201, 0, 4), rec(201, 1, 4),
               rec(202, 2, 0), rec(999, 0, 0), "not a record"})},
        {"more units than cells", Side::Friend, sixteen,
         {{201, 0}, {201, 2}, {201, 1}, {201, 3}, {201, 4}, {201, 7}, {201, 6}, {201, 8}, {201, 5}, {201, 9},
          {201, 12}, {201, 11}, {201, 13}, {201, 10}, {201, 14}},
         fifteenStored + rec(201, 0, 0) + "|"},
        {"the enemy's army", Side::Enemy, army({rec(251, 0, 0), rec(251, 0, 0), rec(201, 5, 5), rec(777, 0, 1)}),
         {{251, 0}, {251, 2}, {201, 1}}, army({rec(251, 0, 0), rec(201, 0, 1), rec(251, 0, 2), rec(777, 0, 1)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().SetInt("tutoCheckPoint", 3);
        store().SetInt("IsLastRoundWin", 0);   // after a lost round the stored enemy army is ready as it is
        store().SetString("UnlockedPlayers", "1,101,201,202,203,251,252,253");
        const bool isEnemy = c.side == Side::Enemy;
        store().SetString("PlayerPositions", isEnemy ? "" : c.stored);
        store().SetString("EnemyPositions", isEnemy ? c.stored : "");
        LoadGameScene(5);
        EXPECT_EQ(Roster(c.side), c.placed);
        EXPECT_TRUE(manager().enemyReady);
        manager().SavePlayerPositions();
        EXPECT_EQ(store().GetString(isEnemy ? "EnemyPositions" : "PlayerPositions"), c.saved);
    }
}

// A damaged unlocked list: its unreadable pieces are skipped, the first-start ids still count, so
// saving the army keeps the basic units; the stored text itself is left alone.
TEST_F(LevelGenerationTest, ADamagedUnlockedListNeverCostsTheBasicUnits)
{
    const std::string damaged = "1,x1,,101,2o1,99999999999,252";
    store().SetInt("tutoCheckPoint", 3);
    store().SetInt("IsLastRoundWin", 0);
    store().SetString("UnlockedPlayers", damaged);
    store().SetString("PlayerPositions", "{\"playerId\":201,\"row\":0,\"col\":0}|{\"playerId\":251,\"row\":0,"
                                         "\"col\":1}|{\"playerId\":252,\"row\":0,\"col\":2}|{\"playerId\":253,"
                                         "\"row\":0,\"col\":3}|");
    LoadGameScene(5);
    EXPECT_TRUE(GameManager::isPlayerUnlocked(201));
    EXPECT_TRUE(GameManager::isPlayerUnlocked(252));
    EXPECT_FALSE(GameManager::isPlayerUnlocked(253));
    manager().SavePlayerPositions();
    EXPECT_EQ(store().GetString("PlayerPositions"), "{\"playerId\":201,\"row\":0,\"col\":0}|{\"playerId\":251,"
                                                    "\"row\":0,\"col\":1}|{\"playerId\":252,\"row\":0,\"col\":2}|");
    EXPECT_EQ(store().GetString("UnlockedPlayers"), damaged);
}

TEST_F(LevelGenerationTest, SetUpEmptiesTheLevelHolder)
{
    store().SetInt("tutoCheckPoint", 3);
    store().SetInt("IsLastRoundWin", 0);
    store().SetString("PlayerPositions", "");
    store().SetString("EnemyPositions", "");
    LoadGameScene(5);
    std::vector<kestrel::Ref<kestrel::GameObject>> designed;
    for (const char* name : {"rock", "tree", "banner"})
        designed.emplace_back(engine.CreateGameObject(name, manager().levelHolder.Get()));
    manager().GenerateLevel();
    StepFrames(1);
    for (auto& o : designed)
        EXPECT_FALSE(o);
    EXPECT_EQ(manager().levelHolder->transform().childCount(), 0);
}

TEST_F(LevelGenerationTest, HandPlacedUnitsMoveOntoTheNearestCellOfTheirSide)
{
    store().SetInt("IsLastRoundWin", 0);
    LoadEmptyBoard();
    GameManager& gm = manager();
    auto place = [&](int id, kestrel::Vector3 at, kestrel::Quaternion facing) {
        kestrel::GameObject* o = gm.GeneratePlayer(id);   // a copy under the level holder
        o->transform().SetPosition(at);
        o->transform().SetRotation(facing);
        return kestrel::Ref<kestrel::GameObject>(o);
    };
    const kestrel::Vector3 nudge{0.3f, 0, 0.2f};
    std::vector<kestrel::Ref<kestrel::GameObject>> handPlaced = {
        place(201, gm.GetGridPos(7, Side::Friend) + nudge, kestrel::Quaternion::Identity()),          // faces +z
        place(252, gm.GetGridPos(4, Side::Enemy) - nudge, kestrel::Quaternion::LookRotation({0, 0, -1})),
        place(251, gm.GetGridPos(0, Side::Enemy) + nudge, kestrel::Quaternion::Euler(0, 90, 0)),      // faces +x
    };
    gm.enemyReady = false;
    gm.GenerateLevelHardCodePlayers();
    EXPECT_EQ(Roster(Side::Friend), (Army{{201, 7}}));
    EXPECT_EQ(Roster(Side::Enemy), (Army{{252, 4}, {251, 0}}));
    EXPECT_TRUE(gm.enemyReady);
    StepFrames(1);
    for (auto& o : handPlaced)
        EXPECT_FALSE(o);
    EXPECT_EQ(gm.friends.size() + gm.enemies.size(), 3u);
}

TEST_F(LevelGenerationTest, DebugArmyFillsBothHalvesFromTheFixedIds)
{
    store().SetInt("IsLastRoundWin", 0);
    LoadEmptyBoard();
    GameManager& gm = manager();
    Spawn(220, 2);   // an occupied cell keeps its unit
    gm.enemyReady = false;
    gm.GenerateLevelDebug();
    std::set<int> allowed;
    for (int id = 201; id <= 211; ++id)
        allowed.insert(id);
    for (int id = 251; id <= 261; ++id)
        allowed.insert(id);
    std::set<int> seen;
    for (Side side : BOTH_SIDES)
        for (int cell = 0; cell < gm.board->CellCount(); ++cell) {
            const bool isEnemy = side == Side::Enemy;
            Player* unit = UnitOn(cell, side);
            ASSERT_NE(unit, nullptr) << (isEnemy ? "enemy" : "friend") << " cell " << cell;
            if (!isEnemy && cell == 2) {
                EXPECT_EQ(unit->playerId, 220);
                continue;
            }
            EXPECT_TRUE(allowed.count(unit->playerId)) << unit->playerId;
            seen.insert(unit->playerId);
        }
    EXPECT_GT(seen.size(), 5u);   // drawn, not one id everywhere
    EXPECT_EQ(gm.friends.size(), 15u);
    EXPECT_EQ(gm.enemies.size(), 15u);
    EXPECT_EQ(gm.EnemyPositions.size(), 15u);
    EXPECT_TRUE(gm.enemyReady);
}

}  // namespace
}  // namespace TovikKestrel::testing
