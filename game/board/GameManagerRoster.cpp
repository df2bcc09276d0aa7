// GameManager: the board and the rosters' places.
#include "game/match/GameManager.h"

namespace TovikKestrel {

void GameManager::SetupBoard() {}

void GameManager::UpdatePlayerPositions() {}

void GameManager::UpdateEnemyPositions() {}

}  // namespace TovikKestrel
