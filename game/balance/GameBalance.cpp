#include "game/balance/GameBalance.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/balance/BalanceMath.h"
#include "game/board/Player.h"
#include "game/board/UnitFactory.h"
#include "game/match/GameManager.h"

namespace TovikKestrel {

GameBalance* GameBalance::Instance() { return kestrel::Engine::Current().Instance<GameBalance>(); }

void GameBalance::Awake()
{
    kestrel::Engine& e = engine();
    if (e.Instance<GameBalance>()) {
        e.Destroy(gameObject());   // the first balance object of the run stays the one
        return;
    }
    e.SetInstance<GameBalance>(this);
    e.DontDestroyOnLoad(gameObject());
    Init();
}

void GameBalance::Init()
{
    kestrel::Engine& e = engine();
    kestrel::GameObject* h = e.CreateGameObject("PlayerTemplates", gameObject());
    h->SetActive(false);   // templates take no part in play; copies made from them come out active
    holder = h;
    playerTemplates.clear();
    if (!gameData) {
        kestrel::Log::Error("GameBalance: no game data; no unit templates were built");
        isInit = true;
        return;
    }
    for (const UnitTemplateData& data : gameData->playerTemplates) {
        kestrel::GameObject* copy = UnitFactory::BuildTemplate(e, data, h);
        auto* p = copy->GetComponent<Player>();
        p->health = GetPlayerHealth(p->level, UnitType(int(p->type)));
        p->SetCurrentHealth(p->health);
        p->attack = GetPlayerAttack(p->level, UnitType(int(p->type)));
        playerTemplates.emplace_back(p);
    }
    isInit = true;
}

int GameBalance::GetPlayerHealth(int level, UnitType type) const
{
    int base = type == UnitType::ATTACKER ? DefaultAttackerHealth() : DefaultShooterHealth();
    float growth = std::pow(NextPlayerFactor(), float(level - 1));
    return RoundToInt32(growth * float(base));
}

int GameBalance::GetPlayerAttack(int level, UnitType type) const
{
    int base = type == UnitType::ATTACKER ? DefaultAttackerAttack() : DefaultShooterAttack();
    float growth = std::pow(NextPlayerFactor(), float(level - 1));
    return RoundToInt32(growth * float(base));
}

float GameBalance::GetLevelEnemyHealth(int CurrentLevel)
{
    switch (EnemyHealthMode()) {
    case 2: return GetLevelEnemyHealth_v2_simply_pow(CurrentLevel);
    case 3: return GetLevelEnemyHealth_v3_by_compare_player_health(CurrentLevel);
    case 4: return GetLevelEnemyHealth_v4_by_compare_player_health(CurrentLevel);
    default: return GetLevelEnemyHealth_v1_original(CurrentLevel);
    }
}

float GameBalance::GetLevelEnemyHealth_v1_original(int CurrentLevel) const
{
    float h = float(DefaultAttackerHealth());
    for (int i = 0; i < CurrentLevel; ++i) {
        float f = i < 20 ? 1.2f : i < 25 ? 1.13f : i < 30 ? 1.08f : i < 35 ? 1.05f : i < 40 ? 1.02f : 1.01f;
        h = h * f;
    }
    return h;
}

float GameBalance::GetLevelEnemyHealth_v2_simply_pow(int CurrentLevel) const
{
    float h = float(DefaultAttackerHealth());
    for (int i = 0; i < CurrentLevel; ++i)
        h = NextLevelEnemyHealthFactor() * h;
    return h;
}

int GameBalance::FriendRosterHealth() const
{
    // 32-bit sum; wraps like the integer arithmetic it stands for.
    uint32_t sum = 0;
    if (GameManager* gm = GameManager::Instance())
        for (const auto& unit : gm->friends)
            if (Player* p = unit.Get())
                sum += uint32_t(p->health);
    return int32_t(sum);
}

float GameBalance::GetLevelEnemyHealth_v3_by_compare_player_health(int CurrentLevel)
{
    if (!GameManager::IsLastRoundWin() && enemyHealth_by_compare_player_health != 0)
        return enemyHealth_by_compare_player_health;   // a retry after a loss keeps its budget
    float f = NextLevelEnemyHealthFactor();
    float v = NextLevelEnemyHealthVariant();
    int s = FriendRosterHealth();
    float r = kestrel::Engine::Current().random().Range(-v, v);
    float h = (f + r) * float(s);
    enemyHealth_by_compare_player_health = h;
    return h;
}

float GameBalance::GetLevelEnemyHealth_v4_by_compare_player_health(int CurrentLevel)
{
    if (!GameManager::IsLastRoundWin() && enemyHealth_by_compare_player_health != 0)
        return enemyHealth_by_compare_player_health;
    float f = NextLevelEnemyHealthFactor();
    float v = NextLevelEnemyHealthVariant();
    int s = FriendRosterHealth();
    // With a price of 0 the quotient is not finite; no attacker count can come of it, so K is 0.
    float quotient = GameManager::PlayerCoins() / GameManager::NextAttackerRequireCoins();
    int k = std::isfinite(quotient) ? RoundToInt32(quotient) : 0;
    int t = int32_t(uint32_t(s) + uint32_t(k) * uint32_t(DefaultAttackerHealth()));
    float r = kestrel::Engine::Current().random().Range(-v, v);
    float h = (f + r) * float(t);
    enemyHealth_by_compare_player_health = h;
    return h;
}

float GameBalance::getNextRequiredCoins(float c) const
{
    // The product overflows to infinity just below MAXF in single precision; the cap is meant to keep
    // a cost finite however often it grows, so it saturates at MAXF.
    if (c > MAXF_80)
        return std::min(c * 1.000001f, MAXF);
    if (c > MAXF_70)
        return c * 1.0001f;
    if (c > MAXF_50)
        return c * 1.01f;
    return NextRequireFactor() * c;
}

float GameBalance::AdjustLevelEarnedCoins(float coins, float NextAttackerRequireCoins, float NextShooterRequireCoins,
                                          Side side, bool isPlayerWin, int trialNumber)
{
    const bool isEnemy = side == Side::Enemy;
    // The dearer of the two costs.
    float m = NextAttackerRequireCoins > NextShooterRequireCoins ? NextAttackerRequireCoins : NextShooterRequireCoins;
    int u = GameManager::PlayerUnit();
    float result;
    if (u <= 9) {
        float x = coins / std::pow(10.0f, float(u));   // raw coins into the stored scale
        result = x < m ? m + x : x;
    } else {
        result = m;
    }
    // The side that lost gets the trial boost.
    if (!isEnemy && !isPlayerWin)
        result = result * (NextLevelEnemyHealthFactor() * float(trialNumber) + 1.0f);
    // The player's win from level 4 on may get the level bonus.
    if (isPlayerWin && !isEnemy && GameManager::CurrentLevel() >= 4) {
        float p = kestrel::Engine::Current().random().Value();
        hasLevelBonus = p < LevelBonusChance();
        if (hasLevelBonus)
            result = result * LevelBonusMultiply();
    }
    if (isEnemy && isPlayerWin)
        result = result * (NextLevelEnemyHealthFactor() * float(trialNumber) + 1.0f);
    return result;
}

}  // namespace TovikKestrel
