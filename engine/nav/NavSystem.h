#pragma once
// Moves the path agents on the board plane in the animation step, after the updates, by scaled
// time. Agents steer toward their destination under speed and acceleration limits, then avoidance
// (reciprocal velocity obstacles) bends each velocity so that units go around each other instead
// of through.
// Cost: O(n²) distance checks over the enabled agents per frame, but only the few nearest of each
// agent's neighbours are sorted and turned into constraints; no allocation once the scratch arrays
// have grown.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/nav/NavMeshAgent.h"

namespace kestrel {

class NavSystem : public EngineSystem {
public:
    // Adopts the agents that woke before the system was added.
    explicit NavSystem(Engine& engine);

    // The walkable rectangle; agents keep their radius inside it. Unbounded until set.
    void SetBounds(float minX, float minZ, float maxX, float maxZ);
    // The point on the board nearest to p for an agent of that radius, at y = 0.
    Vector3 ClampToBoard(Vector3 p, float radius) const
    {
        if (!bounded)
            return {p.x, 0, p.z};
        return {ClampAxis(p.x, minX + radius, maxX - radius), 0, ClampAxis(p.z, minZ + radius, maxZ - radius)};
    }

    void Animate() override;

    // Called by an agent's Awake; a second call for the same agent does nothing.
    void Register(NavMeshAgent* agent);
    int AgentCount() const { return int(agents.size()); }

    float timeHorizon = 2;   // seconds ahead that avoidance looks for collisions with other agents

    // Avoidance geometry on the plane, for the solver in NavSystem.cpp.
    struct Vec2 {
        float x = 0, z = 0;
    };
    struct Line {            // a half-plane of allowed velocities: left of direction through point
        Vec2 point, direction;
    };

private:
    struct Mover {
        NavMeshAgent* agent;
        Vec2 position, velocity, preferred, chosen;
        // The agent's settings, copied once a frame: the neighbour scans read them for every pair.
        int priority;
        float radius, speed;
        // Of the agents it yields to: how many lie within its last reach, and whether any distance
        // to one is NaN (worked out with the frame's distance rows).
        size_t within;
        bool unordered;
    };
    static float ClampAxis(float v, float lo, float hi)
    {
        return lo > hi ? (lo + hi) * 0.5f : std::clamp(v, lo, hi);   // board narrower than the agent
    }
    Vec2 PreferredVelocity(const NavMeshAgent& agent, Vec2 position, float dt) const;
    Vec2 Avoid(size_t self, float dt);
    void Place(Mover& m, float dt);
    // The velocity inside the speed circle, within every half-plane, nearest to the preferred one
    // (or furthest along it when direction is set). Returns the index of the first line it could
    // not meet, lines.size() on success.
    static size_t SolveWithin(std::span<const Line> lines, float maxSpeed, Vec2 preferred, bool direction,
                              Vec2& result);
    static bool SolveOnLine(std::span<const Line> lines, size_t lineNo, float maxSpeed, Vec2 preferred,
                            bool direction, Vec2& result);
    // When the half-planes leave no room: the velocity that violates them the least.
    void SolveLeastViolation(std::span<const Line> lines, size_t firstFailed, float maxSpeed, Vec2& result);

    Engine& engine;
    bool bounded = false;
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
    std::vector<Ref<NavMeshAgent>> agents;   // registration order; dead entries dropped each frame
    std::vector<Mover> movers;               // scratch: this frame's enabled agents
    // Fills the distance rows and each mover's neighbours within its last reach.
    void MeasurePairs();
    std::vector<float> posX, posZ;           // scratch: the movers' positions, padded to whole groups of four
    size_t rowStride = 0;                    // the padded mover count: the length of a distance row
    std::vector<float> pairDistSq;           // scratch: squared distance of every pair of movers, row by row
    static size_t WordsFor(size_t movers) { return (movers + 63) / 64; }
    std::vector<uint64_t> yieldMasks;        // scratch: per mover, a bit for each mover it yields to
    std::vector<uint64_t> nearMasks;         // scratch: per mover, the ones it yields to within its last reach
    static constexpr size_t MAX_NEIGHBOURS = 10;
    Line lineScratch[MAX_NEIGHBOURS];        // scratch: one agent's avoidance constraints
    std::vector<uint64_t> pickLeft;          // scratch: one agent's candidates not yet sorted in
    std::vector<uint32_t> lastNeighbours;    // per mover, the neighbours avoidance chose last frame, nearest first
    std::vector<uint8_t> lastFound;          // per mover, how many of them
    std::vector<Line> projected;             // scratch: the fallback program's constraints
};

}  // namespace kestrel
