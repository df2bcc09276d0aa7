// GameManager: the enemy AI's buys and merges on the enemy half.
#include "game/match/GameManager.h"

namespace TovikKestrel {

void GameManager::EnemyAiBuyAttacker() {}
void GameManager::EnemyAiBuyShooter() {}
void GameManager::EnemyAiMergePlayer(int) {}
kestrel::Routine GameManager::EnemyAiMovePlayerAnimation(kestrel::Ref<Player>, int, float, std::function<void()>)
{
    co_return;
}
void GameManager::EnemyAiMergePlayerAnimationFinished() {}

}  // namespace TovikKestrel
