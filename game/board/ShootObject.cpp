/*
 * Flies a projectile to its target and turns contact with a unit into damage. ProjectileMover
 * moves the object, while ShootObject waits for a collision or trigger callback, strikes the unit
 * it met, halts the mover and asks for a delayed destroy. Each keeps its own target: the mover's
 * steers the flight, ShootObject's only tells when the target has died.
 */
#include "game/board/ShootObject.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "game/board/Player.h"

namespace TovikKestrel {

void ShootObject::SetTarget(Player* player) { target = player; }

void ShootObject::RemapReferences(const kestrel::CloneMap& map) { map.Remap(target); }

void ShootObject::Update()
{
    if (Player* t = target.Get(); t && t->state == Player::State::DEAD)
        engine().Destroy(gameObject());
}

void ShootObject::Hit(kestrel::GameObject* other)
{
    Player* unit = other ? other->GetComponent<Player>() : nullptr;
    if (!unit)
        return;   // a collision with anything else does nothing here
    unit->OnAttack(attack);
    if (auto* mover = gameObject()->GetComponent<ProjectileMover>())
        mover->stopped = true;
    engine().Destroy(gameObject(), 2.0f);
}

void ShootObject::OnCollisionEnter(kestrel::Collision& collision) { Hit(collision.gameObject); }

void ShootObject::OnTriggerEnter(kestrel::Collider& other) { Hit(other.gameObject()); }

void ProjectileMover::Update()
{
    kestrel::GameObject* t = target.Get();
    if (stopped || !t)
        return;
    kestrel::Vector3 aim = t->transform().position() + kestrel::Vector3{0, aimHeight, 0};
    kestrel::Vector3 at = transform().position();
    kestrel::Vector3 to = aim - at;
    float step = speed * engine().time().deltaTime;
    float distance = to.Magnitude();
    // Lands on the aim point when one step would reach or pass it: at speed 10 and a 0.02 s frame
    // the step is 0.2, so from 0.15 away it snaps there. The tiny bound keeps the division below
    // away from a zero distance.
    if (distance <= step || distance < 1e-5f) {
        transform().SetPosition(aim);
        return;   // waits there for the contact of the next fixed step
    }
    kestrel::Vector3 dir = to / distance;
    transform().SetPosition(at + dir * step);
    transform().SetRotation(kestrel::Quaternion::LookRotation(dir));
}

}  // namespace TovikKestrel
