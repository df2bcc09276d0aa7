#include "game/opponent/EnemyAI.h"

#include "engine/core/Engine.h"
#include "game/match/GameManager.h"

namespace TovikKestrel {

kestrel::Routine EnemyAI::SimulateBuyAndMoveEnumerator()
{
    if (GameManager* gm = GameManager::Instance())
        gm->enemyReady = true;
    co_return;
}

void EnemyAI::SimulateBuyAndMove() { StartRoutine(SimulateBuyAndMoveEnumerator()); }
bool EnemyAI::CanBuyAttacker(float) { return false; }
bool EnemyAI::CanBuyShooter(float) { return false; }
int EnemyAI::GetMergePlayerId(float) { return 0; }
bool EnemyAI::isRandomChance(float randomChance) { return randomChance > engine().random().Value(); }

}  // namespace TovikKestrel
