#pragma once
// The opponent of enemy health mode 5: before each battle it merges pairs of equal units, buys
// units with its own coins and merges again, one action at a time with a pause after each, then
// declares the enemy side ready. Level generation starts its routine; the actions themselves are
// the match controller's.
#include "engine/core/Component.h"

namespace TovikKestrel {

class GameManager;

class EnemyAI : public kestrel::Behaviour<EnemyAI> {
public:
    float _mergeChance = 0.9f;
    float _moveChance = 0.9f;        // the move step is never taken
    float _buyAttackerChance = 0.9f;
    float _buyShooterChance = 0.9f;
    float waitTime = 0.5f;           // seconds of game time after every action

    kestrel::Routine SimulateBuyAndMoveEnumerator();
    void SimulateBuyAndMove();
    bool CanBuyAttacker(float randomChance);
    bool CanBuyShooter(float randomChance);
    // A unit id with a pair that can level up, or 0 for none.
    int GetMergePlayerId(float mergeChance);
    // Passes when the chance is greater than a uniform draw from [0, 1]; draws every time.
    bool isRandomChance(float randomChance);

private:
    // Merges pairs one at a time until the chance fails or no pair is left.
    kestrel::Routine MergePhase(kestrel::Ref<GameManager> gm);
    kestrel::Routine BuyAttackers();
    kestrel::Routine BuyShooters();
};

}  // namespace TovikKestrel
