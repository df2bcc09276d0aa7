#pragma once
// A unit that walks the board plane (y = 0) to a destination, turning to face where it goes and
// steering around other agents. NavSystem moves every enabled agent in the frame's animation step,
// after the updates, by scaled time.
#include "engine/core/Component.h"
#include <limits>

#include "engine/core/Math.h"

namespace kestrel {

class NavMeshAgent : public Behaviour<NavMeshAgent> {
public:
    NavMeshAgent() = default;
    NavMeshAgent(const NavMeshAgent& other);   // a copy is a new agent: registers on its own Awake

    float speed = 3.5f;            // top speed along the path, m/s
    float acceleration = 8;        // m/s²; braking for the destination uses it too
    float angularSpeed = 720;      // deg/s toward the direction of travel
    float stoppingDistance = 0;    // the agent halts once this close to the destination
    float radius = 0.5f;           // for avoidance and for keeping off the board's edge
    int avoidancePriority = 50;    // 0..99, 0 the most important
    bool isStopped = false;        // brakes to a halt and keeps the path until cleared

    // Computes the path at once: a straight line to the target, clamped into the board [ours].
    // Fails, changing nothing, when the component is disabled or its object inactive [obs].
    bool SetDestination(Vector3 target);
    void ResetPath();

    Vector3 destination() const { return target; }
    Vector3 velocity() const { return currentVelocity; }
    // Straight-line distance left on the path; 0 without one [ours].
    float remainingDistance() const { return remaining; }
    // Stays true after arrival until ResetPath or a disable [ours].
    bool hasPath() const { return pathSet; }

    void Awake() override;
    void OnDisable() override;

private:
    friend class NavSystem;
    Vector3 target;
    Vector3 currentVelocity;
    float remaining = 0;
    bool pathSet = false;
    bool registered = false;       // in the NavSystem's list; guards against a second entry
    // Squared distance of the farthest neighbour avoidance kept last frame (infinite until known):
    // where this frame's search starts looking. Speeds the search up, never changes its outcome.
    float neighbourReachSq = std::numeric_limits<float>::infinity();
};

}  // namespace kestrel
