// GameManager: making the level's armies.
#include "game/match/GameManager.h"

namespace TovikKestrel {

// Places both armies. Until the generators exist the opponent is simply ready, as they leave it.
void GameManager::GenerateLevel() { enemyReady = true; }

}  // namespace TovikKestrel
