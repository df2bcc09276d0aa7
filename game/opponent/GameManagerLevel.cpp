// GameManager: making the level's armies.
#include "game/match/GameManager.h"

namespace TovikKestrel {

// Places both armies. Until the generators exist the opponent is simply ready, as they leave it.
void GameManager::GenerateLevel() { enemyReady = true; }
void GameManager::GenerateEnemiesForTuto(int) { enemyReady = true; }
void GameManager::GenerateEnemiesByFormula() { enemyReady = true; }
void GameManager::GenerateLevelHardCodePlayers() { enemyReady = true; }
void GameManager::GenerateLevelDebug() { enemyReady = true; }
void GameManager::SetupTuto(int) {}
void GameManager::SetupSimpleTuto() {}

}  // namespace TovikKestrel
