// GameManager: the enemy AI's buys and merges on the enemy half. A merge slides one unit onto its
// twin and completes on the frame the slide ends.
#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/balance/GameBalance.h"
#include "game/board/Board.h"
#include "game/board/Grid.h"
#include "game/board/Player.h"
#include "game/match/GameManager.h"
#include "ui/SoundManager.h"

namespace TovikKestrel {
namespace {

float NextEnemyCost(float cost)
{
    if (GameBalance* balance = GameBalance::Instance())
        return balance->getNextRequiredCoins(cost);
    kestrel::Log::Warning("GameManager: no balance object; the enemy unit cost " + std::to_string(cost) + " stays");
    return cost;
}

void PlaySound(const kestrel::AudioClip* SoundManager::*clip)
{
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlayOneShot(sound->*clip);
}

}  // namespace

// The saves rebuild both position lists from the board, so the new unit's cell is taken for the
// next buy.
// One first-level unit on a random free enemy cell, paid from the enemy's coins at the enemy's price,
// which then grows.
static void EnemyAiBuy(GameManager& gm, int id, float (*cost)(), void (*setCost)(float))
{
    const int cell = gm.GetEmptyPlayerGrid(Side::Enemy);
    if (cell == -1)
        return;
    kestrel::PrefsTransaction purchase(kestrel::Engine::Current().prefs());   // coins, price and army at once
    gm.AddPlayer(id, cell, Side::Enemy);
    const float price = cost();
    GameManager::SetEnemyCoins(GameManager::EnemyCoins() - price);
    setCost(NextEnemyCost(price));
    gm.SavePlayerPositions();
    PlaySound(&SoundManager::newPlayerSound);
}

void GameManager::EnemyAiBuyAttacker()
{
    EnemyAiBuy(*this, default_attacker_id, &NextAttackerRequireCoins_Enemy, &SetNextAttackerRequireCoins_Enemy);
}

void GameManager::EnemyAiBuyShooter()
{
    EnemyAiBuy(*this, default_shooter_id, &NextShooterRequireCoins_Enemy, &SetNextShooterRequireCoins_Enemy);
}

// Of the enemy cells holding this id, in index order, the first is the destination and the last
// the source.
void GameManager::EnemyAiMergePlayer(int playerId)
{
    if (enemyAiMerging) {
        kestrel::Log::Warning("GameManager: enemy merge of " + std::to_string(playerId) +
                              " refused; another merge is still sliding");
        return;
    }
    int to = -1, from = -1;
    for (int i = 0; i < board->CellCount(); ++i) {
        Grid* g = board->GridAt(i, Side::Enemy);
        if (!g || !g->player || g->player->playerId != playerId)
            continue;
        if (to == -1)
            to = i;
        else
            from = i;
    }
    if (to == -1 || from == -1)
        return;
    _enemyAiFromGrid = board->GridAt(from, Side::Enemy);
    _enemyAiToGrid = board->GridAt(to, Side::Enemy);
    enemyAiMerging = true;
    StartRoutine(EnemyAiMovePlayerAnimation(_enemyAiFromGrid->player, board->getGridIndex(_enemyAiToGrid.Get(), Side::Enemy),
                                            10, [this] { EnemyAiMergePlayerAnimationFinished(); }));
}

// Each frame the unit covers the fraction speed x frame time of what is left, until it is within
// 0.1 of the cell it was sent to.
kestrel::Routine GameManager::EnemyAiMovePlayerAnimation(kestrel::Ref<Player> player, int toGrid, float speed,
                                                         std::function<void()> callback)
{
    const kestrel::Vector3 target = GetGridPos(toGrid, Side::Enemy);
    for (;;) {
        Player* unit = player.Get();
        if (!unit) {
            enemyAiMerging = false;   // the unit went away mid-slide; nothing is left to complete
            co_return;
        }
        const kestrel::Vector3 at = unit->transform().position();
        if (kestrel::Vector3::Distance(at, target) <= 0.1f)
            break;
        const float t = std::clamp(speed * engine().time().deltaTime, 0.0f, 1.0f);
        unit->transform().SetPosition(kestrel::Vector3::Lerp(at, target, t));
        standing.Changed();
        co_await kestrel::WaitForFrame();
    }
    if (callback)
        callback();
}

// Both units go and the next-level unit of their id takes the destination's cell. An enemy merge
// unlocks nothing and stores nothing; the places are stored with the next save.
void GameManager::EnemyAiMergePlayerAnimationFinished()
{
    enemyAiMerging = false;
    Grid* from = _enemyAiFromGrid.Get();
    Grid* to = _enemyAiToGrid.Get();
    if (!from || !to || !from->player || !to->player) {
        kestrel::Log::Warning("GameManager: enemy merge ended without both of its units; nothing merged");
        return;
    }
    const int id = from->player->playerId;
    RemovePlayer(to->player.Get(), Side::Enemy);
    RemovePlayer(from->player.Get(), Side::Enemy);
    to->player = nullptr;
    from->player = nullptr;
    int target = board->getGridIndex(to, Side::Enemy);
    if (target == -1)
        target = GetEmptyPlayerGrid(Side::Enemy);
    to->player = AddPlayer(getNextLevelPlayer(id), target, Side::Enemy);
    PlaySound(&SoundManager::mergePlayerSound);
}

}  // namespace TovikKestrel
