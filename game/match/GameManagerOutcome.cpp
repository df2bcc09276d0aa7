// GameManager: what a level pays, the result screens' buttons and the set-up popups.
#include "engine/core/Engine.h"
#include "game/match/GameManager.h"

namespace TovikKestrel {

void GameManager::AddEarnedCoins(int amount, bool isEnemy)
{
    if (isEnemy)
        levelEarnCoinsEnemy += float(amount);
    else
        levelEarnCoins += float(amount);
}

void GameManager::ComputeWinCoins() {}
void GameManager::ComputeLoseCoins() {}
void GameManager::UpdateWinTimes() {}
void GameManager::DecideWinScreen() {}
void GameManager::CheckShowPopups() {}

void GameManager::OnWinNextButton() { WinNextLevel(); }

void GameManager::WinNextLevel() { ReloadScene(); }

void GameManager::OnLoseNextButton() { ReloadScene(); }

void GameManager::SetTutoCheckPoint(int checkpoint) { SetTutoCheckPointValue(checkpoint); }

}  // namespace TovikKestrel
