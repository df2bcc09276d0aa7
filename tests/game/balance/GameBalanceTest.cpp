// Balance parameters and their two sources, the balance object's lifetime, and the formulas with
// their single-precision arithmetic and half-to-even rounding.
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/sqlite/SqlitePrefsStore.h"

#include "game/balance/BalanceMath.h"
#include "game/board/Player.h"
#include "tests/support/GameSceneFixture.h"

namespace TovikKestrel::testing {
namespace {

TEST_F(GameSceneTest, LocalSourceReadsTheDefaultsOfAnEmptyStore)
{
    GameBalance b;   // the getters use no field of the instance
    EXPECT_EQ(b.DefaultAttackerHealth(), 500);
    EXPECT_EQ(b.NextRequireFactor(), 1.2f);
    EXPECT_EQ(b.NextPlayerFactor(), 2.2f);
    EXPECT_EQ(b.TargetFrameRate(), -1);
    EXPECT_EQ(b.EnemyHealthMode(), 5);
    EXPECT_EQ(b.LevelBonusMultiply(), 10.0f);
    EXPECT_EQ(b.LargeBoardLevel(), 30);
    EXPECT_TRUE(b.UseDetailTuto());
    // A stored 2 reads as false, so the flag is not a plain test for non-zero. The getter also
    // sees a changed store at its next call, with nothing kept from the read before.
    store().SetInt("UseDetailTuto", 2);
    EXPECT_FALSE(b.UseDetailTuto());
    store().SetInt("DefaultAttackerHealth", 777);
    EXPECT_EQ(b.DefaultAttackerHealth(), 777);
}

struct UnplayableValue {
    const char* key;
    const char* text;
    float used;  // the local default
};

// Values with which nobody can play (a unit with no health, a cost of nothing, a chance of 3) are
// refused from either source, present or absent, naming the key and the value.
TEST_F(GameSceneTest, UnplayableBalanceValuesAreRefusedForTheLocalDefault)
{
    GameBalance b;
    // Any text but "1" selects the remote source, so the cases below are read from the remote
    // values until the switch further down.
    remote.values["UseLocalGameBalance"] = "0";
    // An empty text means the key is left out of the remote values altogether. The others are out
    // of range, too large for 32 bits (99999999999) or not wholly a number ("2,5x"), and each must
    // give the local default in the last column.
    const std::vector<UnplayableValue> cases = {
        {"DefaultAttackerHealth", "-100", 500}, {"DefaultAttackerAttack", "99999999999", 100},
        {"DefaultShooterCoin", "0", 100}, {"DefaultShooterHealth", "", 100}, {"NextRequireFactor", "0", 1.2f},
        {"NextPlayerFactor", "-2", 2.2f}, {"LevelBonusMultiply", "2,5x", 10}, {"EnemyHealthAdjustFactor", "-0.5", 0.8f},
        {"LevelBonusChance", "1.5", 0.1f}, {"ExtraCoinPopupChance", "-0.1", 0.2f}, {"LargeBoardLevel", "0", 30}};
    // Turns a key into a call of its getter, with whole numbers widened to float so that one table
    // serves both kinds. A key with no line here falls through to LargeBoardLevel, so a new case
    // needs its own line.
    auto read = [&](const std::string& key) -> float {
        if (key == "DefaultAttackerHealth") return float(b.DefaultAttackerHealth());
        if (key == "DefaultAttackerAttack") return float(b.DefaultAttackerAttack());
        if (key == "DefaultShooterCoin") return float(b.DefaultShooterCoin());
        if (key == "DefaultShooterHealth") return float(b.DefaultShooterHealth());
        if (key == "NextRequireFactor") return b.NextRequireFactor();
        if (key == "NextPlayerFactor") return b.NextPlayerFactor();
        if (key == "LevelBonusMultiply") return b.LevelBonusMultiply();
        if (key == "EnemyHealthAdjustFactor") return b.EnemyHealthAdjustFactor();
        if (key == "LevelBonusChance") return b.LevelBonusChance();
        if (key == "ExtraCoinPopupChance") return b.ExtraCoinPopupChance();
        return float(b.LargeBoardLevel());
    };
    for (const UnplayableValue& c : cases) {
        if (*c.text)
            remote.values[c.key] = c.text;
        kestrel::Log::StartCapture();
        EXPECT_EQ(read(c.key), c.used) << c.key << " = '" << c.text << "'";
        // The second read must give the same default without a second warning; finding the text at
        // the same place from both ends of the log proves it was written once.
        EXPECT_EQ(read(c.key), c.used) << c.key << " = '" << c.text << "'";
        std::string log = kestrel::Log::TakeCaptured();
        // For an absent key there is no value to quote, so the text searched for stops after the
        // equals sign.
        std::string named = std::string("refusing ") + c.key + " = " + (*c.text ? "'" + std::string(c.text) + "'" : "");
        EXPECT_NE(log.find(named), std::string::npos) << log;
        EXPECT_EQ(log.find(named), log.rfind(named)) << "warned twice: " << log;
    }

    remote.values["UseLocalGameBalance"] = "1";  // the stored values are held to the same ranges
    store().SetInt("DefaultAttackerCoin", -5);
    store().SetFloat("BuyFreeCharacterChance", 2.0f);
    EXPECT_EQ(b.DefaultAttackerCoin(), 500);
    EXPECT_EQ(b.BuyFreeCharacterChance(), 0.2f);
    store().SetFloat("BuyFreeCharacterChance", 1.0f);  // the ends of a range are playable
    EXPECT_EQ(b.BuyFreeCharacterChance(), 1.0f);
}

TEST_F(GameSceneTest, OnlyTheExactTextOneSelectsTheLocalSource)
{
    GameBalance b;
    remote.values["UseLocalGameBalance"] = "true";
    remote.values["NextRequireFactor"] = "1.5";
    remote.values["EnemyHealthMode"] = "2";
    EXPECT_EQ(b.NextRequireFactor(), 1.5f);
    EXPECT_EQ(b.EnemyHealthMode(), 2);
    EXPECT_EQ(b.NextLevelEnemyHealthFactor(), 0.0f);   // no remote value and no fall-back on this path
    // The local default is true, so false here shows that the missing remote value did not fall
    // back to it.
    EXPECT_FALSE(b.UseDetailTuto());
    b.SetEnemyHealthMode(1);                   // a setter never changes the source
    EXPECT_EQ(b.EnemyHealthMode(), 2);
    // The 1 set above went to the store and was hidden by the remote 2; it shows as soon as the
    // source changes.
    remote.values["UseLocalGameBalance"] = "1";
    EXPECT_EQ(b.EnemyHealthMode(), 1);
}

// Gives a value that differs from the default: a bool is turned round and a number goes up by one,
// 500 to 501. The result may lie outside the playable range, which does not matter where just the
// key's presence is checked.
template <class T>
T Changed(T value)
{
    if constexpr (std::is_same_v<T, bool>)
        return !value;
    else
        return value + T(1);
}

// A setter the balance table marks as saved at once puts its value on disk before it returns; the
// others leave it to the store's next save. Every row of the table, by its own column.
TEST(BalanceSaveTest, SettersSavedAtOnceReachTheDiskBeforeTheyReturn)
{
    // mkdtemp writes the chosen name over the six X's in this same string, so it must be writable,
    // and the folder path can be taken from it only afterwards.
    std::string pattern = ::testing::TempDir() + "kestrel-balance-save-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    {
        kestrel::EngineOptions options;
        options.prefs = kestrel::SqlitePrefsStore::Open(folder);
        kestrel::Engine engine(std::move(options));
        kestrel::Engine::Scope scope(engine);
        GameBalance balance;
        struct Row {
            const char* key;
            BalanceSave save;
            void (*set)(GameBalance&);
        };
// Turns one line of the balance table into a Row: the name becomes the key text, the save column
// becomes the enum value, and a lambda without captures becomes the plain function pointer that
// calls the setter. New table lines are tested without a change here.
#define KESTREL_ROW(Type, Name, fallback, save, ...) \
    {#Name, BalanceSave::save, [](GameBalance& b) { b.Set##Name(Changed(BalanceParameter::Name.localDefault)); }},
        const Row rows[] = {KESTREL_BALANCE_PARAMETERS(KESTREL_ROW)};
#undef KESTREL_ROW
        for (const Row& row : rows) {
            row.set(balance);
            // A second store opened on the same folder sees what has reached the disk, not what
            // the engine's store still holds in memory. Checking right after each setter matters,
            // as a later save could carry earlier pending values with it. The comparison fails in
            // both directions: a missing save and one too early.
            const std::unique_ptr<kestrel::SqlitePrefsStore> onDisk = kestrel::SqlitePrefsStore::Open(folder);
            EXPECT_EQ(onDisk->HasKey(row.key), row.save == BalanceSave::AtOnce) << row.key;
        }
    }
    // Runs after the inner block has closed the engine and its store, so the folder is no longer
    // in use.
    std::filesystem::remove_all(folder);
}

TEST_F(GameSceneTest, FirstBalanceObjectStaysAndBuildsTheTemplatesOnce)
{
    LoadGameScene(1);
    GameBalance& first = balance();
    ASSERT_TRUE(first.isInit);
    // A mark that a newly built balance object would not carry; finding 42 after the reload, at
    // the same address, shows that the first object stayed.
    first.enemyHealth_by_compare_player_health = 42;
    ASSERT_FALSE(first.playerTemplates.empty());
    kestrel::Ref<Player> template0 = first.playerTemplates[0];
    EXPECT_FALSE(template0->gameObject()->activeInHierarchy());   // the templates take no part in play
    engine.scenes().LoadScene(GameScenes::GameSceneName());
    StepFrames(1);
    EXPECT_EQ(&balance(), &first);
    EXPECT_EQ(balance().enemyHealth_by_compare_player_health, 42.0f);
    EXPECT_TRUE(template0);
}

TEST_F(GameSceneTest, TemplatesCarryTheBalanceHealthAndAttackOfTheirLevel)
{
    LoadGameScene(1);
    for (const auto& ref : balance().playerTemplates) {
        const Player& p = *ref;
        UnitType t = p.type == Player::Type::ATTACKER ? UnitType::ATTACKER : UnitType::SHOOTER;
        EXPECT_EQ(p.health, balance().GetPlayerHealth(p.level, t));
        EXPECT_EQ(p.CurrentHealth(), p.health);
        EXPECT_EQ(p.attack, balance().GetPlayerAttack(p.level, t));
    }
    // Index 2 is the attacker of level 3, as the templates start at level 1: 500 * 2.2 * 2.2 =
    // 2420. A shooter of that level would have 484.
    const Player& level3 = *balance().playerTemplates[2];
    EXPECT_EQ(level3.level, 3);
    EXPECT_EQ(level3.health, 2420);
}

struct UnitFigures {
    int level;
    UnitType type;
    int health;
    int attack;
};

TEST_F(GameSceneTest, HealthAndAttackGrowByLevelWithHalfToEvenRounding)
{
    GameBalance b;
    // Level 1 has the default and each further level multiplies by 2.2, with rounding at the end:
    // the attacker's level 5 health is 500 * 2.2^4 = 11712.8, so 11713. Rounding at every level
    // instead would give 5324 * 2.2 = 11712.8 here too, but the shooter's level 5 would start from
    // 1065 and give 2343 as well, so these rows fix the figures, not the order.
    const UnitFigures cases[] = {
        {1, UnitType::ATTACKER, 500, 100},  {2, UnitType::ATTACKER, 1100, 220}, {3, UnitType::ATTACKER, 2420, 484},
        {4, UnitType::ATTACKER, 5324, 1065}, {5, UnitType::ATTACKER, 11713, 2343}, {1, UnitType::SHOOTER, 100, 20},
        {2, UnitType::SHOOTER, 220, 44},     {3, UnitType::SHOOTER, 484, 97},    {4, UnitType::SHOOTER, 1065, 213},
        {5, UnitType::SHOOTER, 2343, 469},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(b.GetPlayerHealth(c.level, c.type), c.health) << c.level;
        EXPECT_EQ(b.GetPlayerAttack(c.level, c.type), c.attack) << c.level;
    }
    // Exact ties: 2.5 rounds to 2, 3.5 to 4; far beyond 32 bits saturates.
    store().SetFloat("NextPlayerFactor", 2.5f);
    store().SetInt("DefaultShooterHealth", 1);
    EXPECT_EQ(b.GetPlayerHealth(2, UnitType::SHOOTER), 2);
    store().SetFloat("NextPlayerFactor", 3.5f);
    EXPECT_EQ(b.GetPlayerHealth(2, UnitType::SHOOTER), 4);
    EXPECT_EQ(b.GetPlayerHealth(60, UnitType::SHOOTER), INT32_MAX);
}

TEST_F(GameSceneTest, VersionOneBudgetStepsDownItsFactorsByLevel)
{
    GameBalance b;
    EXPECT_EQ(b.GetLevelEnemyHealth(0), 500.0f);
    EXPECT_EQ(b.GetLevelEnemyHealth(1), 600.0f);
    EXPECT_EQ(b.GetLevelEnemyHealth(2), 720.0f);
    EXPECT_NEAR(b.GetLevelEnemyHealth(10), 3095.87f, 0.01f);
    EXPECT_NEAR(b.GetLevelEnemyHealth(20), 19168.8f, 0.05f);
    // Level 40 is about 3.8 times level 20, while twenty steps of 1.13 would make it 11.5 times,
    // so the factor falls again on the way. Up to level 20 it is 1.2, and the step to 21 is the
    // first at 1.13.
    EXPECT_NEAR(b.GetLevelEnemyHealth(40), 73122.9f, 0.2f);
    EXPECT_EQ(b.GetLevelEnemyHealth(21), b.GetLevelEnemyHealth(20) * 1.13f);
    store().SetInt("EnemyHealthMode", 1);   // mode 1 also uses version 1
    EXPECT_EQ(b.GetLevelEnemyHealth(2), 720.0f);
    store().SetInt("EnemyHealthMode", 2);
    // Two levels at 0.3 take 500 to 150 and then 45. The brackets repeat the order of the
    // multiplications, as another order can differ in the last bit and the comparison is exact.
    EXPECT_EQ(b.GetLevelEnemyHealth(2), 0.3f * (0.3f * 500.0f));
}

TEST_F(GameSceneTest, VersionsThreeAndFourKeepTheirBudgetForARetryAfterALoss)
{
    LoadGameScene(5);
    auto* unit = engine.CreateGameObject("friend")->AddComponent<Player>();
    unit->health = 1000;
    manager().friends.emplace_back(unit);
    for (int mode : {3, 4}) {
        store().SetInt("EnemyHealthMode", mode);
        // Clears the kept budget; otherwise the stored loss would make mode 4 return the figure
        // drawn for mode 3.
        balance().enemyHealth_by_compare_player_health = 0;
        store().SetInt("IsLastRoundWin", 0);
        float first = balance().GetLevelEnemyHealth(5);
        // The draw may stray by 0.15 of the health counted. Mode 3 counts the unit's 1000, giving
        // 300 with 150 either way; mode 4 adds one attacker of 500, giving 450 with 225 either
        // way.
        float spread = 0.15f * (mode == 3 ? 1000.0f : 1000.0f + 1 * 500.0f);
        float base = 0.3f * (mode == 3 ? 1000.0f : 1500.0f);   // 500 coins at price 500: one more attacker
        EXPECT_NEAR(first, base, spread + 0.01f) << mode;
        EXPECT_EQ(balance().GetLevelEnemyHealth(5), first) << mode;   // cached, no new draw
        store().SetInt("IsLastRoundWin", 1);
        float drawn = balance().GetLevelEnemyHealth(5);
        EXPECT_NE(drawn, first) << mode;   // a win draws anew
    }
}

TEST_F(GameSceneTest, VersionFourWithAFreeAttackerCountsNoExtraAttackers)
{
    store().SetString("PlayerPositions", "");   // no stored army: an empty roster
    LoadGameScene(5);
    store().SetInt("EnemyHealthMode", 4);
    // With a price of 0, the number of attackers the coins could buy has no finite answer, so this
    // is the edge the test is after. The zero variant below takes the random part out and allows
    // an exact comparison.
    store().SetFloat("NextAttackerRequireCoins", 0);
    store().SetFloat("NextLevelEnemyHealthVariant", 0);
    EXPECT_EQ(balance().GetLevelEnemyHealth(5), 0.0f);   // empty roster, K taken as 0
}

TEST_F(GameSceneTest, CostGrowthAndItsCapsNearTheLargestFloat)
{
    GameBalance b;
    float attacker = 500;
    const float attackerCosts[] = {600, 720, 864};
    for (float expected : attackerCosts) {
        attacker = b.getNextRequiredCoins(attacker);
        EXPECT_FLOAT_EQ(attacker, expected);
    }
    EXPECT_EQ(b.getNextRequiredCoins(100), 1.2f * 100.0f);
    EXPECT_GT(b.getNextRequiredCoins(100), 120.0f);   // just above 120 in single precision
    // Growth slows near the top so that the cost stays finite: 1.2 up to half the largest float,
    // 1.01 up to 0.7 of it, 1.0001 up to 0.8, and above that the largest float itself. A value
    // exactly on a limit still belongs to the lower band.
    EXPECT_TRUE(std::isfinite(b.getNextRequiredCoins(MAXF)));
    EXPECT_EQ(b.getNextRequiredCoins(MAXF), MAXF);
    EXPECT_EQ(b.getNextRequiredCoins(MAXF_80), MAXF_80 * 1.0001f);   // not above 0.8: the next cap
    EXPECT_EQ(b.getNextRequiredCoins(MAXF_70), MAXF_70 * 1.01f);
    EXPECT_EQ(b.getNextRequiredCoins(MAXF_50), 1.2f * MAXF_50);
}

struct EarnedCase {
    int unit;
    float coins;
    Side side;
    bool isPlayerWin;
    int trial;
    float expected;
};

TEST_F(GameSceneTest, CoinsTakenHomeAddTheDearerCostAndBoostTheLoser)
{
    GameBalance b;
    // The two costs passed in are 600 and 720, so 720 is the dearer. Coins below it are added to
    // it, 719 giving 1439, while 1000 stands alone. The amount is scaled by the stored unit, so
    // 100000 at unit 3 counts as 100. The losing side's sum is multiplied by 0.3 * trial + 1,
    // which is 1.3 on the first trial and 1.6 on the second.
    const EarnedCase cases[] = {
        {0, 100, Side::Friend, false, 1, (720.0f + 100.0f) * 1.3f},
        {0, 1000, Side::Friend, false, 1, 1000.0f * 1.3f},
        {0, 719, Side::Friend, false, 1, (720.0f + 719.0f) * 1.3f},
        {0, 720, Side::Friend, false, 1, 720.0f * 1.3f},
        {12, 5000, Side::Friend, false, 1, 720.0f * 1.3f},   // above exponent 9 only the dearer cost counts
        {3, 100000, Side::Friend, true, 1, 720.0f + 100.0f},   // level 1: no bonus draw
        {0, 100, Side::Enemy, true, 2, (720.0f + 100.0f) * (0.3f * 2.0f + 1.0f)},   // the enemy lost
        {0, 100, Side::Enemy, false, 2, 720.0f + 100.0f},   // the enemy won: unchanged
    };
    for (const auto& c : cases) {
        store().SetInt("PlayerUnit", c.unit);
        EXPECT_FLOAT_EQ(b.AdjustLevelEarnedCoins(c.coins, 600, 720, c.side, c.isPlayerWin, c.trial), c.expected)
            << c.coins << " unit " << c.unit;
    }
    EXPECT_EQ(b.AdjustLevelEarnedCoins(100, 600, 720, Side::Friend, false, 1), 1066.0f);
}

TEST_F(GameSceneTest, LevelBonusIsDrawnOnlyForThePlayersWinFromLevelFour)
{
    GameBalance b;
    // A chance of 1 makes the draw certain and 0 makes it impossible, so nothing here depends on
    // luck. The bonus multiplies by the default 10: 820 becomes 8200.
    store().SetFloat("LevelBonusChance", 1.0f);
    store().SetInt("CurrentLevel", 3);
    b.hasLevelBonus = false;
    EXPECT_FLOAT_EQ(b.AdjustLevelEarnedCoins(100, 600, 720, Side::Friend, true, 1), 820.0f);
    EXPECT_FALSE(b.hasLevelBonus);
    store().SetInt("CurrentLevel", 4);
    EXPECT_FLOAT_EQ(b.AdjustLevelEarnedCoins(100, 600, 720, Side::Friend, true, 1), 8200.0f);
    EXPECT_TRUE(b.hasLevelBonus);
    store().SetFloat("LevelBonusChance", 0.0f);
    EXPECT_FLOAT_EQ(b.AdjustLevelEarnedCoins(100, 600, 720, Side::Enemy, true, 1), 820.0f * 1.3f);
    // With the chance at 0, a draw would have cleared the flag, so its staying true proves that
    // none was made.
    EXPECT_TRUE(b.hasLevelBonus);   // the enemy's call draws nothing
}

struct RescaleCase {
    float coins;
    float storedAfter;
    int unitAfter;
};

TEST_F(GameSceneTest, RescalingDividesEveryAmountByAThousandOnce)
{
    // Scaling starts at 100000, so 99999 stays as it is. Each amount is divided by 1000, has 0.5
    // added and is then rounded half to even: 123456 gives 123.956 and so 124, while 100000 gives
    // 100.5, a tie that goes to 100.
    const RescaleCase cases[] = {{99999, 99999, 0}, {100000, 100, 3}, {123456, 124, 3}, {5e9f, 5000000, 3}};
    for (const auto& c : cases) {
        // Without this the unit 3 stored by one case would carry over into the next.
        store().DeleteAll();
        store().SetFloat("PlayerCoins", c.coins);
        store().SetFloat("EnemyCoins", 2500);
        GameManager gm;
        gm.AdjustPlayerUnit();
        EXPECT_EQ(store().GetFloat("PlayerCoins"), c.storedAfter) << c.coins;
        EXPECT_EQ(store().GetInt("PlayerUnit"), c.unitAfter) << c.coins;
        if (c.unitAfter == 3) {
            EXPECT_EQ(store().GetFloat("EnemyCoins"), 3.0f);                  // 2.5 + 0.5
            EXPECT_EQ(store().GetFloat("NextAttackerRequireCoins"), 1.0f);    // the absent 500: 0.5 + 0.5
            EXPECT_EQ(store().GetFloat("NextShooterRequireCoins_Enemy"), 1.0f);   // 0.1 + 0.5 rounds up
        }
    }
}

TEST_F(GameSceneTest, ModeOneSetsTheFirstCostsFromTheLevel)
{
    store().SetInt("EnemyHealthMode", 1);
    store().SetInt("tutoCheckPoint", 3);
    LoadGameScene(5);
    // The default cost grows by 1.2 for each level after the first: 500 * 1.2^4 = 1036.8 gives
    // 1037 at level 5, and the shooter's 100 gives 207. At level 10 the power is 9, giving 2580
    // and 516.
    EXPECT_EQ(store().GetFloat("NextAttackerRequireCoins"), 1037.0f);
    EXPECT_EQ(store().GetFloat("NextShooterRequireCoins"), 207.0f);
    // The fallback of -1 comes back just when the key is absent, so this shows that nothing was
    // written for the enemy.
    EXPECT_EQ(store().GetFloat("NextAttackerRequireCoins_Enemy", -1), -1.0f);   // the enemy's stay
    store().SetInt("CurrentLevel", 10);
    manager().ApplyModeOneFirstCosts();
    EXPECT_EQ(store().GetFloat("NextAttackerRequireCoins"), 2580.0f);
    EXPECT_EQ(store().GetFloat("NextShooterRequireCoins"), 516.0f);
}

}  // namespace
}  // namespace TovikKestrel::testing
