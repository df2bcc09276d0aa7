// The balance parameters' two sources, the refusal of values the game cannot be played with, and
// the accessors of the table in GameBalance.h.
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

using enum BalanceRange;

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
// and the local default. shown() is the value as its source holds it, written only for the warning.
template <class T, class Shown>
T Playable(const BalanceParam<T>& p, T value, const Shown& shown)
{
    if (InRange(p.range, double(value)))
        return value;
    std::ostringstream fallback;
    fallback << p.localDefault;
    kestrel::Log::RepeatedWarning(std::string("balance value ") + p.key,
        std::string("GameBalance: refusing ") + p.key + " = " + shown() +
            ": the game cannot be played with it; using the local default " + fallback.str());
    return p.localDefault;
}

template <class T>
T ReadFrom(const BalanceParam<T>& p, bool local)
{
    if (local) {
        T value = std::is_same_v<T, int> ? T(Store().GetInt(p.key, int(p.localDefault)))
                                         : T(Store().GetFloat(p.key, float(p.localDefault)));
        return Playable(p, value, [value] {
            std::ostringstream shown;
            shown << value;
            return shown.str() + " (stored)";
        });
    }
    std::string text = TovikSDK::StatManager::GetValueStr(p.key);
    T value = std::is_same_v<T, int> ? T(TovikSDK::StatManager::GetValueInt(p.key))
                                     : T(TovikSDK::StatManager::GetValueFloat(p.key));
    return Playable(p, value, [&text] { return text.empty() ? std::string("(no remote value)") : "'" + text + "' (remote)"; });
}

void SaveIfAtOnce(BalanceSave save)
{
    if (save == BalanceSave::AtOnce)
        Store().Save();
}

}  // namespace

// Asked at every balance read, in the battle too: the key is made once.
bool GameBalance::UseLocalGameBalance()
{
    static const std::string key = "UseLocalGameBalance";
    return TovikSDK::StatManager::GetValueBoolean(key);
}

// A flag is stored as an integer and is true exactly when that integer is 1; every value is playable.
bool GameBalance::Read(const BalanceParam<bool>& p)
{
    if (UseLocalGameBalance())
        return Store().GetInt(p.key, p.localDefault ? 1 : 0) == 1;
    return TovikSDK::StatManager::GetValueBoolean(p.key);
}

int GameBalance::Read(const BalanceParam<int>& p) { return ReadFrom(p, UseLocalGameBalance()); }

float GameBalance::Read(const BalanceParam<float>& p) { return ReadFrom(p, UseLocalGameBalance()); }

void GameBalance::Write(const BalanceParam<bool>& p, bool v)
{
    Store().SetInt(p.key, v ? 1 : 0);
    SaveIfAtOnce(p.save);
}

void GameBalance::Write(const BalanceParam<int>& p, int v)
{
    Store().SetInt(p.key, v);
    SaveIfAtOnce(p.save);
}

void GameBalance::Write(const BalanceParam<float>& p, float v)
{
    Store().SetFloat(p.key, v);
    SaveIfAtOnce(p.save);
}

#define KESTREL_BALANCE_ACCESSORS(Type, Name, ...)                                   \
    Type GameBalance::Name() const { return Read(BalanceParameter::Name); }          \
    void GameBalance::Set##Name(Type v) { Write(BalanceParameter::Name, v); }
KESTREL_BALANCE_PARAMETERS(KESTREL_BALANCE_ACCESSORS)
#undef KESTREL_BALANCE_ACCESSORS

}  // namespace TovikKestrel
