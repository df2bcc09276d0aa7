#include "game/board/Player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "game/balance/BalanceMath.h"
#include "game/balance/GameBalance.h"
#include "game/board/PlayerCanvas.h"
#include "game/board/ShootObject.h"
#include "game/board/UnitModel.h"
#include "game/match/GameManager.h"
#include "ui/SoundManager.h"

namespace TovikKestrel {

using kestrel::Vector3;

void Player::SetIsEnemy(bool value)
{
    isEnemy = value;
    if (PlayerCanvas* canvas = playerCanvas.Get())
        canvas->SetIsEnemy(value);
    gameObject()->layer = value ? ENEMY_LAYER : FRIEND_LAYER;
}

void Player::Awake()
{
    navMeshAgent = gameObject()->GetComponent<kestrel::NavMeshAgent>();
    if (kestrel::NavMeshAgent* agent = navMeshAgent.Get())
        agent->SetEnabled(false);
}

void Player::Start()
{
    // Enemies enter play with adjusted health, except on the first tutorial level.
    float factor = 1;
    GameBalance* balance = GameBalance::Instance();
    if (isEnemy && balance)
        factor = balance->EnemyHealthAdjustFactor();
    if (balance && balance->UseDetailTuto() && GameManager::CurrentLevel() <= 1)
        factor = 1;
    _adjustedHealth = RoundToInt32(factor * float(health));
    SetCurrentHealth(_adjustedHealth);
    state = State::ALIVE;
    if (GameManager* gm = GameManager::Instance())
        gm->standing.Changed();
    animator = gameObject()->GetComponent<kestrel::Animator>();
    Play("idle");
    SetCollider(false);
}

// The bar shows the health as of this update step; until the health changes again there is
// nothing to show, so the unit stops asking for the step (the change asks again, and the step
// reaches the unit at its usual place in the frame, as if it had been called every frame).
void Player::Update()
{
    if (PlayerCanvas* canvas = playerCanvas.Get())
        canvas->UpdateHealthBar(float(currentHealth), float(_adjustedHealth));
    AskForFrameHooks(AskedFrameHooks() & ~UPDATE);
}

void Player::SetCurrentHealth(int value)
{
    currentHealth = value;
    AskForBarUpdate();
}

void Player::Play(const char* stateName)
{
    if (kestrel::Animator* a = animator.Get())
        a->Play(stateName);
}

void Player::SetCollider(bool enabled)
{
    for (kestrel::Collider* c : gameObject()->GetComponents<kestrel::Collider>())
        c->SetEnabled(enabled);
}

void Player::StartGame()
{
    SetCollider(true);
    if (kestrel::NavMeshAgent* agent = navMeshAgent.Get())
        agent->SetEnabled(true);
    StartRoutine(AttackEnumerator());
    Play("run");
}

float Player::ContactDistance(const Player& target) const
{
    const float own = navMeshAgent ? navMeshAgent->radius : 0.5f;
    const float theirs = target.navMeshAgent ? target.navMeshAgent->radius : 0.5f;
    return own * transform().lossyScale().x + theirs * target.transform().lossyScale().x;
}

namespace {

// The nearest of the opponents offered in roster order. The distance is compared as the root of the
// square, and the root only for a square that is smaller: a smaller square can still round to the
// same root, which is a tie, and the first in roster order wins a tie.
class NearestOpponent {
public:
    explicit NearestOpponent(Vector3 from) : from(from) {}
    void Offer(Player* p, Vector3 at) { OfferSquare(p, (from - at).SqrMagnitude()); }
    // With the square of its distance, worked out as Offer does.
    void OfferSquare(Player* p, float sq)
    {
        if (nearest && !(sq < nearestSq))
            return;
        const float d = std::sqrt(sq);
        if (!nearest || d < nearestDistance) {
            nearest = p;
            nearestDistance = d;
            nearestSq = sq;
        }
    }
    // Once one is taken, only an opponent at a smaller square than this can be.
    float Bound() const { return nearestSq; }
    // Switch only to a clearly nearer opponent, so targets do not flicker.
    Player* Choice(Player* current) const
    {
        if (!current || !current->Standing())
            return nearest;
        const float currentDistance = Vector3::Distance(from, current->transform().position());
        if (nearest && nearestDistance < currentDistance / 1.1f)
            return nearest;
        return current;
    }

private:
    Vector3 from;
    Player* nearest = nullptr;
    float nearestDistance = 0, nearestSq = 0;
};

// Outside the routine, whose frame would otherwise hold the scan's running values. The squares are
// worked out a batch at a time first (the same arithmetic as Offer's, in a loop the compiler can
// vectorise), then offered in roster order.
Player* NearestAmong(const StandingUnits::Lineup& opponents, Vector3 from, Player* current)
{
    NearestOpponent scan(from);
    constexpr size_t BATCH = 32;
    float sq[BATCH];
    const size_t n = opponents.size();
    for (size_t start = 0; start < n; start += BATCH) {
        const size_t count = std::min(BATCH, n - start);
        const float* xs = opponents.x.data() + start;
        const float* ys = opponents.y.data() + start;
        const float* zs = opponents.z.data() + start;
        for (size_t k = 0; k < count; ++k) {
            const float dx = from.x - xs[k], dy = from.y - ys[k], dz = from.z - zs[k];
            sq[k] = dx * dx + dy * dy + dz * dz;
        }
        Player* const* units = opponents.units.data() + start;
        size_t k = 0;
        if (start == 0)
            scan.OfferSquare(units[k++], sq[0]);   // the first is taken as it is
        for (; k < count; ++k)
            if (sq[k] < scan.Bound())   // the others only for a smaller square
                scan.OfferSquare(units[k], sq[k]);
    }
    return scan.Choice(current);
}

// Every standing opponent of the roster, read as it is now.
Player* NearestIn(const std::vector<kestrel::Ref<Player>>& roster, Vector3 from, Player* current)
{
    NearestOpponent scan(from);
    for (const auto& ref : roster)
        if (Player* p = ref.Get(); p && p->Standing())
            scan.Offer(p, p->transform().position());
    return scan.Choice(current);
}

// Below this many opponents, taking the table costs more than the looks it saves.
constexpr size_t TABLE_FROM = 12;

}  // namespace

kestrel::Routine Player::AttackEnumerator()
{
    // The first look comes as the battle starts, while the other units are still being sent in:
    // it reads the opponents one by one. The later ones come in the routine step, where the
    // opponents' table of the frame serves every unit of this side (for an army of a few, reading
    // them one by one is cheaper still).
    bool inRoutineStep = false;
    for (;; inRoutineStep = true) {
        GameManager* gm = GameManager::Instance();
        if (!gm || gm->state != GameManager::State::Playing)
            co_return;
        if (state == State::DEAD) {
            currentTarget = nullptr;
            StopAgent();
            co_await kestrel::WaitForFrame();
            continue;
        }
        const Vector3 here = transform().position();
        const Side opponents = isEnemy ? Side::Friend : Side::Enemy;
        const auto& roster = gm->Roster(opponents);
        Player* choice = nullptr;
        if (inRoutineStep && roster.size() >= TABLE_FROM)
            choice = NearestAmong(gm->standing.Of(opponents, roster, engine().time().frameCount), here,
                                  currentTarget.Get());
        else
            choice = NearestIn(roster, here, currentTarget.Get());
        if (!choice || choice != currentTarget.Get())
            currentTarget = choice;
        Player* target = currentTarget.Get();
        if (!target) {
            kestrel::Animator* a = animator.Get();
            Play(a && a->HasState("win") ? "win" : "idle");
            co_await kestrel::WaitForFrame();
            continue;
        }
        kestrel::NavMeshAgent* agent = navMeshAgent.Get();
        const Vector3 targetPos = target->transform().position();
        if (agent)
            agent->SetDestination(targetPos);
        const float contact = ContactDistance(*target);
        const float stopping = ShootTemplate ? shootRange : contact;
        if (agent)
            agent->stoppingDistance = stopping;
        // Turning leaves the unit where it stands: its position is still the one read above.
        transform().LookAt({targetPos.x, here.y, targetPos.z});
        const float d = Vector3::Distance(here, targetPos) / 1.1f;
        if (stopping < d)
            Play("run");
        else if (ShootTemplate && d > contact)
            Play("shoot");
        else
            Play("attack");   // a ranged unit in contact strikes instead of shooting
        co_await kestrel::WaitForFrame();
    }
}

Player* Player::GetNearTarget(Player* current) const
{
    GameManager* gm = GameManager::Instance();
    if (!gm)
        return nullptr;
    return NearestIn(isEnemy ? gm->friends : gm->enemies, transform().position(), current);
}

void Player::OnAttack(int amount)
{
    SetCurrentHealth(currentHealth - amount);
    if (currentHealth < 0 && state == State::ALIVE) {
        SetCurrentHealth(0);
        Die();
    }
    if (GameManager* gm = GameManager::Instance())
        gm->AddEarnedCoins(amount, side());
    if (isEnemy)
        if (PlayerCanvas* canvas = playerCanvas.Get())
            canvas->ShowChangeText("+" + std::to_string(amount));
}

void Player::Die()
{
    state = State::DEAD;
    if (GameManager* gm = GameManager::Instance())
        gm->standing.Changed();
    Play("die");
    SetCollider(false);
    if (kestrel::NavMeshAgent* agent = navMeshAgent.Get()) {
        agent->avoidancePriority = 60;
        agent->speed = 0;
    }
    if (PlayerCanvas* canvas = playerCanvas.Get())
        canvas->gameObject()->SetActive(false);
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlayOneShot(sound->hitSound);
    ChangeDieMaterial();
}

void Player::ChangeDieMaterial()
{
    GameManager* gm = GameManager::Instance();
    if (!gm)
        return;
    std::vector<UnitModel*> models;
    gameObject()->GetComponentsInChildren(models, /*includeInactive=*/true);
    for (UnitModel* m : models) {
        m->hasDieMaterial = true;
        m->dieMaterial = isEnemy ? gm->DieMaterialEnemy : gm->DieMaterialFriend;
    }
}

void Player::AttackAnimEvent()
{
    Player* target = currentTarget.Get();
    if (!target)
        return;
    target->OnAttack(attack);
    if (target->state == State::DEAD)
        currentTarget = nullptr;
}

void Player::ShootAnimEvent()
{
    Player* target = currentTarget.Get();
    ShootObject* shootTemplate = ShootTemplate.Get();
    if (!target || !shootTemplate)
        return;
    kestrel::GameObject* shot = engine().Instantiate(shootTemplate->gameObject());
    const Vector3 from = ShootSpwanPoint ? ShootSpwanPoint->transform().position() : transform().position();
    shot->transform().SetPosition(from);
    const Vector3 to = target->transform().position() - from;
    const Vector3 forward = to.Magnitude() <= 0.00001f ? Vector3{} : to.Normalized();
    if (forward.SqrMagnitude() > 0)
        shot->transform().SetRotation(kestrel::Quaternion::LookRotation(forward));
    if (auto* mover = shot->GetComponent<ProjectileMover>())
        mover->Launch(target->gameObject());
    shot->transform().SetParent(nullptr, true);
    shot->transform().SetLocalScale(Vector3::One());
    auto* projectile = shot->GetComponent<ShootObject>();
    projectile->SetAttack(attack);
    projectile->SetTarget(target);
    shot->layer = isEnemy ? ENEMY_SHOOTOBJECT_LAYER : FRIEND_SHOOTOBJECT_LAYER;
}

void Player::StopAgent()
{
    kestrel::NavMeshAgent* agent = navMeshAgent.Get();
    if (agent && agent->isActiveAndEnabled())
        agent->isStopped = true;
}

void Player::SetOutline(bool enabled)
{
    if (auto* model = gameObject()->GetComponentInChildren<UnitModel>(true))
        model->outline = enabled;
}

void Player::OnAnimationEvent(const std::string& functionName)
{
    if (functionName == "AttackAnimEvent")
        AttackAnimEvent();
    else if (functionName == "ShootAnimEvent")
        ShootAnimEvent();
}

void Player::RemapReferences(const kestrel::CloneMap& map)
{
    map.Remap(animator);
    map.Remap(navMeshAgent);
    map.Remap(currentTarget);
    map.Remap(ShootTemplate);
    map.Remap(ShootSpwanPoint);
    map.Remap(playerCanvas);
}

}  // namespace TovikKestrel
