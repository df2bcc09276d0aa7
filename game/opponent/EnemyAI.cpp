#include "game/opponent/EnemyAI.h"

#include "engine/core/Engine.h"
#include "game/board/Board.h"
#include "game/board/Player.h"
#include "game/match/GameManager.h"

namespace TovikKestrel {

using kestrel::Routine;
using kestrel::WaitForFrame;
using kestrel::WaitForSeconds;
using kestrel::WaitUntil;

Routine EnemyAI::SimulateBuyAndMoveEnumerator()
{
    kestrel::Ref<GameManager> gm(GameManager::Instance());
    // Waits are named locals: g++ 12 destroys some temporaries of a co_await expression twice when a
    // suspended routine is destroyed (a scene load).
    WaitUntil untilPreparation([gm] { return !gm || gm->state == GameManager::State::StartWait; });
    co_await untilPreparation;
    if (!gm)
        co_return;
    // After a lost round the player meets the same stored army again.
    if (!GameManager::IsLastRoundWin()) {
        gm->enemyReady = true;
        co_return;
    }
    co_await WaitForSeconds(waitTime);
    co_await MergePhase(gm);
    if (!gm)
        co_return;
    if (engine().random().Value() < 0.5f) {
        co_await BuyAttackers();
        co_await BuyShooters();
    } else {
        co_await BuyShooters();
        co_await BuyAttackers();
    }
    co_await MergePhase(gm);
    if (!gm)
        co_return;
    gm->enemyReady = true;
    co_await WaitForFrame();
}

// Each merge is followed by the pause and, should the slide take longer, by the merge's end: the
// next choice must see the merged unit, and two merges never run at once.
Routine EnemyAI::MergePhase(kestrel::Ref<GameManager> gm)
{
    while (gm && GetMergePlayerId(_mergeChance) != 0) {
        gm->EnemyAiMergePlayer(GetMergePlayerId(1));
        co_await WaitForSeconds(waitTime);
        WaitUntil untilMerged([gm] { return !gm || !gm->enemyAiMerging; });
        co_await untilMerged;
    }
}

Routine EnemyAI::BuyAttackers()
{
    while (CanBuyAttacker(_buyAttackerChance)) {
        GameManager::Instance()->EnemyAiBuyAttacker();
        co_await WaitForSeconds(waitTime);
    }
}

Routine EnemyAI::BuyShooters()
{
    while (CanBuyShooter(_buyShooterChance)) {
        GameManager::Instance()->EnemyAiBuyShooter();
        co_await WaitForSeconds(waitTime);
    }
}

void EnemyAI::SimulateBuyAndMove() { StartRoutine(SimulateBuyAndMoveEnumerator()); }

// The chance first, then the coins, then room on the enemy half.
static bool CanBuy(EnemyAI& ai, float randomChance, float price)
{
    GameManager* gm = GameManager::Instance();
    return ai.isRandomChance(randomChance) && GameManager::EnemyCoins() >= price && gm && gm->board &&
           int(gm->enemies.size()) < gm->board->Capacity();
}

bool EnemyAI::CanBuyAttacker(float randomChance)
{
    return CanBuy(*this, randomChance, GameManager::NextAttackerRequireCoins_Enemy());
}

bool EnemyAI::CanBuyShooter(float randomChance)
{
    return CanBuy(*this, randomChance, GameManager::NextShooterRequireCoins_Enemy());
}

// The first unit, in roster order, with a twin and a next level.
int EnemyAI::GetMergePlayerId(float mergeChance)
{
    if (!isRandomChance(mergeChance))
        return 0;
    GameManager* gm = GameManager::Instance();
    return gm ? gm->GetMergeablePlayerId(Side::Enemy) : 0;
}

bool EnemyAI::isRandomChance(float randomChance) { return randomChance > engine().random().Value(); }

}  // namespace TovikKestrel
