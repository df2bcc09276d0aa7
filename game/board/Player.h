#pragma once
// One unit on the board, friend or enemy; the catalogue's templates are units of the same kind.
// Before the battle it stands on its cell; in battle it walks to the nearest opponent and strikes or
// shoots at the moments its animation clips call back.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/board/Side.h"

namespace TovikKestrel {

class PlayerCanvas;
class ShootObject;

class Player : public kestrel::Behaviour<Player>, public kestrel::AnimationEventReceiver {
public:
    enum class Type { SHOOTER = 0, ATTACKER = 1 };
    enum class State { ALIVE = 0, DEAD = 1 };

    static constexpr int FRIEND_LAYER = 9;
    static constexpr int ENEMY_LAYER = 7;
    static constexpr int ENEMY_SHOOTOBJECT_LAYER = 8;
    static constexpr int FRIEND_SHOOTOBJECT_LAYER = 6;

    State state = State::ALIVE;
    kestrel::Ref<kestrel::Animator> animator;
    kestrel::Ref<kestrel::NavMeshAgent> navMeshAgent;
    int playerId = 0;
    bool isEnemy = false;
    int level = 1;
    Type type = Type::SHOOTER;
    int health = 100;            // template health, set by the balance
    int _adjustedHealth = 100;   // health the unit starts the battle with; full length of its bar
    int attack = 10;             // damage of one blow or projectile
    kestrel::Ref<Player> currentTarget;
    kestrel::Ref<ShootObject> ShootTemplate;   // a unit with one fights at range
    kestrel::Ref<kestrel::GameObject> ShootSpwanPoint;
    kestrel::Ref<PlayerCanvas> playerCanvas;
    std::string thumbnail;       // the portrait's look name, drawn in code
    std::string playerName;
    float shootRange = 100;      // stopping distance of a ranged unit

    void SetIsEnemy(bool value);
    bool GetIsEnemy() const { return isEnemy; }
    Side side() const { return isEnemy ? Side::Enemy : Side::Friend; }
    State getState() const { return state; }
    bool Standing() const { return state != State::DEAD; }   // a target for the other side
    int CurrentHealth() const { return currentHealth; }
    // Every change of the health goes through here, so the bar is brought up to date in the next
    // update step.
    void SetCurrentHealth(int value);

    void Awake() override;
    void Start() override;
    void Update() override;

    void SetCollider(bool enabled);
    // Enters the battle. Called for every friend, then every enemy, when both sides are ready.
    void StartGame();
    kestrel::Routine AttackEnumerator();
    // The opponent to go for: the nearest standing one, unless the current target still stands and
    // the nearest is not clearly nearer. Reads every opponent as it is now.
    Player* GetNearTarget(Player* current) const;
    void OnAttack(int amount);
    void Die();
    void ChangeDieMaterial();
    void AttackAnimEvent();
    void ShootAnimEvent();
    void StopAgent();
    void SetOutline(bool enabled);
    void OnAnimationEvent(const std::string& functionName) override;

    // Own agent radius × own x scale + the target's: the melee stopping distance.
    float ContactDistance(const Player& target) const;
    void RemapReferences(const kestrel::CloneMap& map) override;

private:
    void Play(const char* stateName);
    int currentHealth = 0;   // behind SetCurrentHealth: a change asks for the update that shows it
    void AskForBarUpdate() { AskForFrameHooks(AskedFrameHooks() | UPDATE); }
};

}  // namespace TovikKestrel
