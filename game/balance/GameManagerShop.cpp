// GameManager: the balance steps the controller owns (coin rescaling, mode-1 first costs) and the shop.
#include <cmath>

#include "engine/core/Engine.h"
#include "game/balance/BalanceMath.h"
#include "game/balance/GameBalance.h"
#include "game/match/GameManager.h"

namespace TovikKestrel {

void GameManager::AdjustPlayerUnit()
{
    if (PlayerCoins() < 100000)
        return;
    // Each amount: V / 1000 + 0.5 in single precision, rounded half to even in single precision.
    auto rescale = [](float v) { return RoundHalfEvenFloat(v / 1000.0f + 0.5f); };
    SetPlayerCoins(rescale(PlayerCoins()));
    SetNextAttackerRequireCoins(rescale(NextAttackerRequireCoins()));
    SetNextShooterRequireCoins(rescale(NextShooterRequireCoins()));
    SetEnemyCoins(rescale(EnemyCoins()));
    SetNextAttackerRequireCoins_Enemy(rescale(NextAttackerRequireCoins_Enemy()));
    SetNextShooterRequireCoins_Enemy(rescale(NextShooterRequireCoins_Enemy()));
    SetPlayerUnit(PlayerUnit() + 3);
}

void GameManager::ApplyModeOneFirstCosts()
{
    GameBalance* balance = GameBalance::Instance();
    if (!balance || balance->EnemyHealthMode() != 1)
        return;
    const float exponent = float(CurrentLevel() - 1);
    SetNextAttackerRequireCoins(
        float(RoundToInt32(std::pow(balance->NextRequireFactor(), exponent) * float(balance->DefaultAttackerCoin()))));
    SetNextShooterRequireCoins(
        float(RoundToInt32(std::pow(balance->NextRequireFactor(), exponent) * float(balance->DefaultShooterCoin()))));
}

void GameManager::UpdateBuyButtons() {}
void GameManager::OnAttackerButtonCoin() {}
void GameManager::OnShooterButtonCoin() {}
void GameManager::OnAttackerButtonVideo() {}
void GameManager::OnShooterButtonVideo() {}
void GameManager::OnAttackerButtonVideoRewarded() {}
void GameManager::OnShooterButtonVideoRewarded() {}
kestrel::Routine GameManager::AttackerVideoRewardedRoutine() { co_return; }
kestrel::Routine GameManager::ShooterVideoRewardedRoutine() { co_return; }

}  // namespace TovikKestrel
