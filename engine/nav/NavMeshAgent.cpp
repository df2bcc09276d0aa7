#include "engine/nav/NavMeshAgent.h"

#include "engine/core/Engine.h"
#include "engine/nav/NavSystem.h"

namespace kestrel {

// Settings are copied; path, velocity and registration belong to the original [ours].
NavMeshAgent::NavMeshAgent(const NavMeshAgent& other)
    : Behaviour<NavMeshAgent>(other),
      speed(other.speed),
      acceleration(other.acceleration),
      angularSpeed(other.angularSpeed),
      stoppingDistance(other.stoppingDistance),
      radius(other.radius),
      avoidancePriority(other.avoidancePriority),
      isStopped(other.isStopped)
{
}

void NavMeshAgent::Awake()
{
    if (auto* nav = engine().System<NavSystem>())
        nav->Register(this);
}

bool NavMeshAgent::SetDestination(Vector3 wanted)
{
    if (!isActiveAndEnabled())
        return false;
    const auto* nav = engine().System<NavSystem>();
    target = nav ? nav->ClampToBoard(wanted, radius) : Vector3{wanted.x, 0, wanted.z};
    pathSet = true;
    Vector3 here = transform().position();
    remaining = Vector3::Distance({here.x, 0, here.z}, target);
    return true;
}

void NavMeshAgent::ResetPath()
{
    pathSet = false;
    remaining = 0;
}

// A disabled agent leaves the board: it stops dead and forgets its path [ours].
void NavMeshAgent::OnDisable()
{
    currentVelocity = {};
    ResetPath();
}

}  // namespace kestrel
