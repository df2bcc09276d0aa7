#pragma once
// One unit on the board, friend or enemy; the catalogue's templates are units of the same kind.
#include <string>

#include "engine/core/Component.h"

namespace TovikKestrel {

class Player : public kestrel::Behaviour<Player> {
public:
    enum class Type { SHOOTER = 0, ATTACKER = 1 };
    enum class State { ALIVE = 0, DEAD = 1 };

    static constexpr int FRIEND_LAYER = 9;
    static constexpr int ENEMY_LAYER = 7;
    static constexpr int ENEMY_SHOOTOBJECT_LAYER = 8;
    static constexpr int FRIEND_SHOOTOBJECT_LAYER = 6;

    State state = State::ALIVE;
    int currentHealth = 0;
    int playerId = 0;
    bool isEnemy = false;
    int level = 1;
    Type type = Type::SHOOTER;
    int health = 100;            // template health, set by the balance
    int _adjustedHealth = 100;   // health the unit starts the battle with
    int attack = 10;             // damage of one blow or projectile
    float shootRange = 100;
    std::string playerName;

    void SetIsEnemy(bool value);
    bool GetIsEnemy() const { return isEnemy; }
    State getState() const { return state; }
    void SetCurrentHealth(int value) { currentHealth = value; }

    // Enters the battle. Called for every friend, then every enemy, when both sides are ready.
    void StartGame();
    // Stops the path-finding agent where it is.
    void StopAgent();
};

}  // namespace TovikKestrel
