#pragma once
// The single holder of the numbers that shape play. Each parameter is read, at every call, either
// from remote configuration or from the local store (with its default), as the remote switch
// "UseLocalGameBalance" says. The first instance survives scene loads and builds the unit templates.
#include <vector>

#include "engine/core/Component.h"
#include "game/balance/GameData.h"
#include "game/board/Side.h"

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

// When a setter's value reaches the disk: at once (the store saves right after the change), or
// with the store's next save.
enum class BalanceSave { AtOnce, WithNextSave };

// The balance parameters, one row each:
//   X(type, Name, local default, save, range, reported as)
// Name is the getter, SetName the setter, and "Name" both the remote and the local key. A row
// reported as a name (not nullptr) is also a row of the simulator's settings panel, labelled Name,
// and a field of its report under that name, in the order of this table. Decimal defaults are the
// single-precision values nearest to the decimals written.
#define KESTREL_BALANCE_PARAMETERS(X)                                                                  \
    X(bool, UseDetailTuto, true, AtOnce, Finite, nullptr)                                              \
    X(int, DefaultFastForwardSpeed, 2, AtOnce, Finite, nullptr)                                        \
    X(int, TargetFrameRate, -1, AtOnce, Finite, nullptr)                                               \
    X(int, FirstRateUsLevel, 4, WithNextSave, Finite, nullptr)                                         \
    X(int, FirstInterstitialLevel, 5, WithNextSave, Finite, nullptr)                                   \
    X(float, ExtraCoinPopupChance, 0.2f, WithNextSave, Chance, nullptr)                                \
    X(float, TryNewCharacterPopupChance, 0.2f, WithNextSave, Chance, nullptr)                          \
    X(float, BuyFreeCharacterChance, 0.2f, WithNextSave, Chance, nullptr)                              \
    X(float, LevelVideoBonusChance, 0.3f, WithNextSave, Chance, nullptr)                               \
    X(float, NextRequireFactor, 1.2f, WithNextSave, Positive, "NextRequireFactor")                     \
    X(float, NextPlayerFactor, 2.2f, WithNextSave, Positive, "NextPlayerFactor")                       \
    X(int, EnemyHealthMode, 5, WithNextSave, Finite, "EnemyHealthMode")                                \
    X(float, NextLevelEnemyHealthFactor, 0.3f, WithNextSave, Finite, "NextLevelEnemyHealthFactor")     \
    X(float, NextLevelEnemyHealthVariant, 0.15f, WithNextSave, Finite, "NextLevelEnemyHealthVariant")  \
    X(float, EnemyHealthAdjustFactor, 0.8f, WithNextSave, Positive, "EnemyHealthAdjustFactor")         \
    X(float, LevelBonusChance, 0.1f, WithNextSave, Chance, "LevelBonusChance")                         \
    X(float, LevelBonusMultiply, 10.0f, WithNextSave, Positive, "levelBonusMultiply")                  \
    X(int, DefaultShooterHealth, 100, WithNextSave, Positive, "DefaultShooterHealth")                  \
    X(int, DefaultShooterAttack, 20, WithNextSave, Positive, "DefaultShooterAttack")                   \
    X(int, DefaultShooterCoin, 100, WithNextSave, Positive, "DefaultShooterCoin")                      \
    X(int, DefaultAttackerHealth, 500, WithNextSave, Positive, "DefaultAttackerHealth")                \
    X(int, DefaultAttackerAttack, 100, WithNextSave, Positive, "DefaultAttackerAttack")                \
    X(int, DefaultAttackerCoin, 500, WithNextSave, Positive, "DefaultAttackerCoin")                    \
    X(int, LargeBoardLevel, 30, WithNextSave, Level, nullptr)

// One balance parameter, a row of the table above.
template <class T>
struct BalanceParam {
    const char* key;
    T localDefault;
    BalanceSave save;
    BalanceRange range;
    const char* reportedAs;   // its field in the simulator's report; nullptr: not on its panel
};

// The rows by name: BalanceParameter::LargeBoardLevel.localDefault is what the game plays with
// when no balance object can be asked.
namespace BalanceParameter {
#define KESTREL_BALANCE_ROW(Type, Name, localDefault, save, range, reportedAs) \
    inline constexpr BalanceParam<Type> Name{#Name, localDefault, BalanceSave::save, BalanceRange::range, reportedAs};
KESTREL_BALANCE_PARAMETERS(KESTREL_BALANCE_ROW)
#undef KESTREL_BALANCE_ROW
}  // namespace BalanceParameter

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

    // Every parameter of the table: Name() reads it from the source in force, at every call;
    // SetName(v) stores it locally (as 1 or 0 for a flag).
#define KESTREL_BALANCE_ACCESSORS(Type, Name, ...) \
    Type Name() const;                            \
    void Set##Name(Type v);
    KESTREL_BALANCE_PARAMETERS(KESTREL_BALANCE_ACCESSORS)
#undef KESTREL_BALANCE_ACCESSORS

    // Formulas.
    int GetPlayerHealth(int level, UnitType type) const;
    int GetPlayerAttack(int level, UnitType type) const;
    float GetLevelEnemyHealth(int CurrentLevel);
    float getNextRequiredCoins(float currentRequiredCoins) const;
    float AdjustLevelEarnedCoins(float coins, float NextAttackerRequireCoins, float NextShooterRequireCoins,
                                 Side side, bool isPlayerWin, int trialNumber);

    // A parameter from the source in force, and a parameter stored locally.
    static bool Read(const BalanceParam<bool>& p);
    static int Read(const BalanceParam<int>& p);
    static float Read(const BalanceParam<float>& p);
    static void Write(const BalanceParam<bool>& p, bool v);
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
