// The balance parameters: keys, local defaults and which setters save at once, and the two sources.
#include <cmath>
#include <sstream>
#include <string>
#include <type_traits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/balance/GameBalance.h"
#include "services/StatManager.h"

namespace TovikKestrel {
namespace {

// Decimal defaults are the single-precision values nearest to the decimals written.
using enum BalanceRange;
constexpr BalanceParam<int> USE_DETAIL_TUTO{"UseDetailTuto", 1, true};
constexpr BalanceParam<int> DEFAULT_FAST_FORWARD_SPEED{"DefaultFastForwardSpeed", 2, true};
constexpr BalanceParam<int> TARGET_FRAME_RATE{"TargetFrameRate", -1, true};
constexpr BalanceParam<int> FIRST_RATE_US_LEVEL{"FirstRateUsLevel", 4, false};
constexpr BalanceParam<int> FIRST_INTERSTITIAL_LEVEL{"FirstInterstitialLevel", 5, false};
constexpr BalanceParam<float> EXTRA_COIN_POPUP_CHANCE{"ExtraCoinPopupChance", 0.2f, false, Chance};
constexpr BalanceParam<float> TRY_NEW_CHARACTER_POPUP_CHANCE{"TryNewCharacterPopupChance", 0.2f, false, Chance};
constexpr BalanceParam<float> BUY_FREE_CHARACTER_CHANCE{"BuyFreeCharacterChance", 0.2f, false, Chance};
constexpr BalanceParam<float> LEVEL_VIDEO_BONUS_CHANCE{"LevelVideoBonusChance", 0.3f, false, Chance};
constexpr BalanceParam<float> NEXT_REQUIRE_FACTOR{"NextRequireFactor", 1.2f, false, Positive};
constexpr BalanceParam<float> NEXT_PLAYER_FACTOR{"NextPlayerFactor", 2.2f, false, Positive};
constexpr BalanceParam<int> ENEMY_HEALTH_MODE{"EnemyHealthMode", 5, false};
constexpr BalanceParam<float> NEXT_LEVEL_ENEMY_HEALTH_FACTOR{"NextLevelEnemyHealthFactor", 0.3f, false};
constexpr BalanceParam<float> NEXT_LEVEL_ENEMY_HEALTH_VARIANT{"NextLevelEnemyHealthVariant", 0.15f, false};
constexpr BalanceParam<float> ENEMY_HEALTH_ADJUST_FACTOR{"EnemyHealthAdjustFactor", 0.8f, false, Positive};
constexpr BalanceParam<float> LEVEL_BONUS_MULTIPLY{"LevelBonusMultiply", 10.0f, false, Positive};
constexpr BalanceParam<float> LEVEL_BONUS_CHANCE{"LevelBonusChance", 0.1f, false, Chance};
constexpr BalanceParam<int> DEFAULT_SHOOTER_HEALTH{"DefaultShooterHealth", 100, false, Positive};
constexpr BalanceParam<int> DEFAULT_SHOOTER_ATTACK{"DefaultShooterAttack", 20, false, Positive};
constexpr BalanceParam<int> DEFAULT_SHOOTER_COIN{"DefaultShooterCoin", 100, false, Positive};
constexpr BalanceParam<int> DEFAULT_ATTACKER_HEALTH{"DefaultAttackerHealth", 500, false, Positive};
constexpr BalanceParam<int> DEFAULT_ATTACKER_ATTACK{"DefaultAttackerAttack", 100, false, Positive};
constexpr BalanceParam<int> DEFAULT_ATTACKER_COIN{"DefaultAttackerCoin", 500, false, Positive};
constexpr BalanceParam<int> LARGE_BOARD_LEVEL{"LargeBoardLevel", 30, false, Level};

kestrel::PrefsStore& Store() { return kestrel::Engine::Current().prefs(); }

bool InRange(BalanceRange range, double value)
{
    switch (range) {
    case Finite: return std::isfinite(value);
    case Positive: return std::isfinite(value) && value > 0;
    case Chance: return value >= 0 && value <= 1;
    case Level: return value >= 1;
    }
    return false;
}

// The value when the game can be played with it; otherwise a warning (once a scene for each key)
// and the local default. shown is the value as its source holds it.
template <class T>
T Playable(const BalanceParam<T>& p, T value, const std::string& shown)
{
    if (InRange(p.range, double(value)))
        return value;
    std::ostringstream fallback;
    fallback << p.localDefault;
    kestrel::Log::RepeatedWarning(std::string("balance value ") + p.key,
        std::string("GameBalance: refusing ") + p.key + " = " + shown +
            ": the game cannot be played with it; using the local default " + fallback.str());
    return p.localDefault;
}

template <class T>
T ReadFrom(const BalanceParam<T>& p, bool local)
{
    if (local) {
        T value = std::is_same_v<T, int> ? T(Store().GetInt(p.key, int(p.localDefault)))
                                         : T(Store().GetFloat(p.key, float(p.localDefault)));
        std::ostringstream shown;
        shown << value;
        return Playable(p, value, shown.str() + " (stored)");
    }
    std::string text = TovikSDK::StatManager::GetValueStr(p.key);
    T value = std::is_same_v<T, int> ? T(TovikSDK::StatManager::GetValueInt(p.key))
                                     : T(TovikSDK::StatManager::GetValueFloat(p.key));
    return Playable(p, value, text.empty() ? std::string("(no remote value)") : "'" + text + "' (remote)");
}

}  // namespace

bool GameBalance::UseLocalGameBalance() { return TovikSDK::StatManager::GetValueBoolean("UseLocalGameBalance"); }

int GameBalance::Read(const BalanceParam<int>& p) { return ReadFrom(p, UseLocalGameBalance()); }

float GameBalance::Read(const BalanceParam<float>& p) { return ReadFrom(p, UseLocalGameBalance()); }

void GameBalance::Write(const BalanceParam<int>& p, int v)
{
    Store().SetInt(p.key, v);
    if (p.savedAtOnce)
        Store().Save();
}

void GameBalance::Write(const BalanceParam<float>& p, float v)
{
    Store().SetFloat(p.key, v);
    if (p.savedAtOnce)
        Store().Save();
}

bool GameBalance::UseDetailTuto() const
{
    if (UseLocalGameBalance())
        return Store().GetInt(USE_DETAIL_TUTO.key, USE_DETAIL_TUTO.localDefault) == 1;
    return TovikSDK::StatManager::GetValueBoolean(USE_DETAIL_TUTO.key);
}

void GameBalance::SetUseDetailTuto(bool v) { Write(USE_DETAIL_TUTO, v ? 1 : 0); }

#define KESTREL_BALANCE(Type, Name, PARAM)                  \
    Type GameBalance::Name() const { return Read(PARAM); } \
    void GameBalance::Set##Name(Type v) { Write(PARAM, v); }

KESTREL_BALANCE(int, DefaultFastForwardSpeed, DEFAULT_FAST_FORWARD_SPEED)
KESTREL_BALANCE(int, TargetFrameRate, TARGET_FRAME_RATE)
KESTREL_BALANCE(int, FirstRateUsLevel, FIRST_RATE_US_LEVEL)
KESTREL_BALANCE(int, FirstInterstitialLevel, FIRST_INTERSTITIAL_LEVEL)
KESTREL_BALANCE(float, ExtraCoinPopupChance, EXTRA_COIN_POPUP_CHANCE)
KESTREL_BALANCE(float, TryNewCharacterPopupChance, TRY_NEW_CHARACTER_POPUP_CHANCE)
KESTREL_BALANCE(float, BuyFreeCharacterChance, BUY_FREE_CHARACTER_CHANCE)
KESTREL_BALANCE(float, LevelVideoBonusChance, LEVEL_VIDEO_BONUS_CHANCE)
KESTREL_BALANCE(float, NextRequireFactor, NEXT_REQUIRE_FACTOR)
KESTREL_BALANCE(float, NextPlayerFactor, NEXT_PLAYER_FACTOR)
KESTREL_BALANCE(int, EnemyHealthMode, ENEMY_HEALTH_MODE)
KESTREL_BALANCE(float, NextLevelEnemyHealthFactor, NEXT_LEVEL_ENEMY_HEALTH_FACTOR)
KESTREL_BALANCE(float, NextLevelEnemyHealthVariant, NEXT_LEVEL_ENEMY_HEALTH_VARIANT)
KESTREL_BALANCE(float, EnemyHealthAdjustFactor, ENEMY_HEALTH_ADJUST_FACTOR)
KESTREL_BALANCE(float, LevelBonusMultiply, LEVEL_BONUS_MULTIPLY)
KESTREL_BALANCE(float, LevelBonusChance, LEVEL_BONUS_CHANCE)
KESTREL_BALANCE(int, DefaultShooterHealth, DEFAULT_SHOOTER_HEALTH)
KESTREL_BALANCE(int, DefaultShooterAttack, DEFAULT_SHOOTER_ATTACK)
KESTREL_BALANCE(int, DefaultShooterCoin, DEFAULT_SHOOTER_COIN)
KESTREL_BALANCE(int, DefaultAttackerHealth, DEFAULT_ATTACKER_HEALTH)
KESTREL_BALANCE(int, DefaultAttackerAttack, DEFAULT_ATTACKER_ATTACK)
KESTREL_BALANCE(int, DefaultAttackerCoin, DEFAULT_ATTACKER_COIN)
KESTREL_BALANCE(int, LargeBoardLevel, LARGE_BOARD_LEVEL)
#undef KESTREL_BALANCE

}  // namespace TovikKestrel
