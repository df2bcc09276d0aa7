#pragma once
// The single holder of the numbers that shape play. Each parameter is read, at every call, either
// from remote configuration or from the local store (with its default), as the remote switch
// "UseLocalGameBalance" says. The first instance survives scene loads and builds the unit templates.
#include <vector>

#include "engine/core/Component.h"
#include "game/balance/GameData.h"

namespace TovikKestrel {

class Player;

// The values of a parameter with which the game can still be played. Any other value, read from
// either source, is refused with a warning and the local default is used in its place.
enum class BalanceRange {
    Finite,    // any number
    Positive,  // above 0: a health, attack or cost, or a factor that scales one
    Chance,    // 0 to 1
    Level,     // 1 or more
};

// One balance parameter: its key (remote and local), its local default, whether its setter saves,
// and the values it can take.
template <class T>
struct BalanceParam {
    const char* key;
    T localDefault;
    bool savedAtOnce;
    BalanceRange range = BalanceRange::Finite;
};

class GameBalance : public kestrel::Behaviour<GameBalance> {
public:
    static GameBalance* Instance();

    const GameDataAsset* gameData = nullptr;          // designer data, set by the scene builder
    bool isInit = false;
    std::vector<kestrel::Ref<Player>> playerTemplates;   // built by Init, one per catalogue entry
    float enemyHealth_by_compare_player_health = 0;
    bool hasLevelBonus = false;

    void Awake() override;
    void Init();
    kestrel::GameObject* TemplateHolder() const { return holder.Get(); }

    // The remote switch: true only when the remote text is exactly "1".
    static bool UseLocalGameBalance();

#define KESTREL_BALANCE_INT(Name) int Name() const; void Set##Name(int v);
#define KESTREL_BALANCE_FLOAT(Name) float Name() const; void Set##Name(float v);
    bool UseDetailTuto() const;
    void SetUseDetailTuto(bool v);
    KESTREL_BALANCE_INT(DefaultFastForwardSpeed)
    KESTREL_BALANCE_INT(TargetFrameRate)
    KESTREL_BALANCE_INT(FirstRateUsLevel)
    KESTREL_BALANCE_INT(FirstInterstitialLevel)
    KESTREL_BALANCE_FLOAT(ExtraCoinPopupChance)
    KESTREL_BALANCE_FLOAT(TryNewCharacterPopupChance)
    KESTREL_BALANCE_FLOAT(BuyFreeCharacterChance)
    KESTREL_BALANCE_FLOAT(LevelVideoBonusChance)
    KESTREL_BALANCE_FLOAT(NextRequireFactor)
    KESTREL_BALANCE_FLOAT(NextPlayerFactor)
    KESTREL_BALANCE_INT(EnemyHealthMode)
    KESTREL_BALANCE_FLOAT(NextLevelEnemyHealthFactor)
    KESTREL_BALANCE_FLOAT(NextLevelEnemyHealthVariant)
    KESTREL_BALANCE_FLOAT(EnemyHealthAdjustFactor)
    KESTREL_BALANCE_FLOAT(LevelBonusMultiply)
    KESTREL_BALANCE_FLOAT(LevelBonusChance)
    KESTREL_BALANCE_INT(DefaultShooterHealth)
    KESTREL_BALANCE_INT(DefaultShooterAttack)
    KESTREL_BALANCE_INT(DefaultShooterCoin)
    KESTREL_BALANCE_INT(DefaultAttackerHealth)
    KESTREL_BALANCE_INT(DefaultAttackerAttack)
    KESTREL_BALANCE_INT(DefaultAttackerCoin)
    KESTREL_BALANCE_INT(LargeBoardLevel)
#undef KESTREL_BALANCE_INT
#undef KESTREL_BALANCE_FLOAT

    // Formulas.
    int GetPlayerHealth(int level, UnitType type) const;
    int GetPlayerAttack(int level, UnitType type) const;
    float GetLevelEnemyHealth(int CurrentLevel);
    float getNextRequiredCoins(float currentRequiredCoins) const;
    float AdjustLevelEarnedCoins(float coins, float NextAttackerRequireCoins, float NextShooterRequireCoins,
                                 bool isEnemy, bool isPlayerWin, int trialNumber);

    static int Read(const BalanceParam<int>& p);
    static float Read(const BalanceParam<float>& p);
    static void Write(const BalanceParam<int>& p, int v);
    static void Write(const BalanceParam<float>& p, float v);

private:
    float GetLevelEnemyHealth_v1_original(int CurrentLevel) const;
    float GetLevelEnemyHealth_v2_simply_pow(int CurrentLevel) const;
    float GetLevelEnemyHealth_v3_by_compare_player_health(int CurrentLevel);
    float GetLevelEnemyHealth_v4_by_compare_player_health(int CurrentLevel);
    int FriendRosterHealth() const;
    kestrel::Ref<kestrel::GameObject> holder;   // inactive parent of the working templates
};

}  // namespace TovikKestrel
