#include "engine/nav/NavSystem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "engine/nav/Float4.h"

namespace kestrel {
namespace {

constexpr float EPSILON = 1e-5f;
constexpr float ARRIVED = 1e-3f;            // closer than this to the stopping point counts as there
constexpr float TURN_MIN_SPEED = 0.05f;     // slower than this the agent keeps its heading
constexpr float EQUAL_SHARE_TILT = 0.1f;   // see Avoid
constexpr float SIDESTEP_LEAN = 0.6f;      // sideways lean at full closeness, relative to the heading
constexpr float DEGREES = 180.0f / 3.14159265358979f;

}  // namespace

// Small 2D helpers on the board plane: x stays x, the world's z plays y.
using Vec2 = NavSystem::Vec2;
static Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.z + b.z}; }
static Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.z - b.z}; }
static Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.z * s}; }
static float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.z * b.z; }
static float Det(Vec2 a, Vec2 b) { return a.x * b.z - a.z * b.x; }
static float LengthSq(Vec2 a) { return Dot(a, a); }
static Vec2 Normalized(Vec2 a)
{
    float l = std::sqrt(LengthSq(a));
    return l > EPSILON ? a * (1.0f / l) : Vec2{};
}
static Vec2 MoveTowards(Vec2 from, Vec2 to, float maxStep)
{
    Vec2 d = to - from;
    float l = std::sqrt(LengthSq(d));
    return l <= maxStep || l < EPSILON ? to : from + d * (maxStep / l);
}

NavSystem::NavSystem(Engine& engine) : engine(engine)
{
    engine.ForEachObject([this](GameObject* o) {
        for (NavMeshAgent* a : o->GetComponents<NavMeshAgent>())
            if (a->HasAwoken())
                Register(a);
    });
}

void NavSystem::SetBounds(float x0, float z0, float x1, float z1)
{
    bounded = true;
    minX = std::min(x0, x1);
    maxX = std::max(x0, x1);
    minZ = std::min(z0, z1);
    maxZ = std::max(z0, z1);
}

void NavSystem::Register(NavMeshAgent* agent)
{
    if (!agent || agent->registered)
        return;
    agent->registered = true;
    agents.emplace_back(agent);
}

void NavSystem::Animate()
{
    std::erase_if(agents, [](const Ref<NavMeshAgent>& a) { return !a; });
    const float dt = engine.time().deltaTime;
    if (dt <= 0)
        return;   // frozen at time scale 0

    // Every velocity is chosen from last frame's velocities before anyone moves, so the outcome
    // does not depend on the order of the agents.
    movers.clear();
    for (const auto& ref : agents) {
        NavMeshAgent* a = ref.Get();
        if (!a->isActiveAndEnabled())
            continue;   // a disabled agent takes no part in movement or avoidance [obs]
        Vector3 p = a->transform().position();
        movers.push_back({a, {p.x, p.z}, {a->currentVelocity.x, a->currentVelocity.z}, {}, {}, a->avoidancePriority,
                          a->radius, a->speed, 0, false});
    }
    for (Mover& m : movers)
        m.preferred = PreferredVelocity(*m.agent, m.position, dt);
    const size_t n = movers.size();
    // Whom each agent yields to, a bit per mover: everyone else of equal or higher importance.
    const size_t words = WordsFor(n);
    yieldMasks.assign(n * words, 0);
    bool onePriority = true;
    for (const Mover& m : movers)
        onePriority &= m.priority == movers[0].priority;
    for (size_t i = 0; i < n; ++i) {
        uint64_t* mask = &yieldMasks[i * words];
        if (onePriority) {
            for (size_t w = 0; w < words; ++w)
                mask[w] = n - w * 64 >= 64 ? ~uint64_t(0) : (uint64_t(1) << (n - w * 64)) - 1;
            mask[i / 64] &= ~(uint64_t(1) << (i % 64));
            continue;
        }
        for (size_t j = 0; j < n; ++j)
            if (j != i && movers[j].priority <= movers[i].priority)
                mask[j / 64] |= uint64_t(1) << (j % 64);
    }
    MeasurePairs();
    pickLeft.resize(words);
    // Hints only: a stale one (the movers changed) costs time, not the outcome. Each is below the
    // mover count it was taken with.
    if (lastFound.size() != n) {
        lastFound.assign(n, 0);
        lastNeighbours.resize(n * MAX_NEIGHBOURS);
    }
    for (size_t i = 0; i < movers.size(); ++i)
        movers[i].chosen = Avoid(i, dt);
    for (Mover& m : movers)
        Place(m, dt);
}

// Every row in full: b - a is exactly -(a - b), so both agents of a pair see the same bits, the bits
// Avoid would get from the pair's own difference. Four distances at a time; the padding columns
// are measured too and masked off (nobody yields to them).
void NavSystem::MeasurePairs()
{
    const size_t n = movers.size();
    const size_t words = WordsFor(n);
    rowStride = (n + 3) & ~size_t(3);
    posX.assign(rowStride, 0);
    posZ.assign(rowStride, 0);
    for (size_t i = 0; i < n; ++i) {
        posX[i] = movers[i].position.x;
        posZ[i] = movers[i].position.z;
    }
    pairDistSq.resize(n * rowStride);
    nearMasks.resize(n * words);
    for (size_t i = 0; i < n; ++i) {
        Mover& m = movers[i];
        float* row = &pairDistSq[i * rowStride];
        const uint64_t* yields = &yieldMasks[i * words];
        uint64_t* near = &nearMasks[i * words];
        const float reachSq = m.agent->neighbourReachSq * 1.25f;
        m.within = 0;
        m.unordered = false;
        bool anyNaN = false;   // in the whole row, the padding and the agent's own column included
        for (size_t w = 0; w < words; ++w) {
            const size_t first = w * 64, last = std::min(rowStride, first + 64);
            uint64_t inReach = 0;
#if defined(__SSE2__)
            const __m128 xi = _mm_set1_ps(posX[i]), zi = _mm_set1_ps(posZ[i]), reach = _mm_set1_ps(reachSq);
            __m128 nan = _mm_setzero_ps();
            for (size_t j = first; j < last; j += 4) {
                const __m128 dx = _mm_sub_ps(_mm_loadu_ps(&posX[j]), xi);
                const __m128 dz = _mm_sub_ps(_mm_loadu_ps(&posZ[j]), zi);
                const __m128 d = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dz, dz));
                _mm_storeu_ps(&row[j], d);
                inReach |= uint64_t(_mm_movemask_ps(_mm_cmple_ps(d, reach))) << (j - first);
                nan = _mm_or_ps(nan, _mm_cmpunord_ps(d, d));
            }
            anyNaN |= _mm_movemask_ps(nan) != 0;
#else
            for (size_t j = first; j < last; ++j) {
                const float dx = posX[j] - posX[i], dz = posZ[j] - posZ[i];
                const float d = dx * dx + dz * dz;
                row[j] = d;
                inReach |= uint64_t(d <= reachSq) << (j - first);
                anyNaN |= d != d;
            }
#endif
            near[w] = inReach & yields[w];
            m.within += size_t(std::popcount(near[w]));
        }
        if (anyNaN)   // rare: then look at the agents it yields to one by one
            for (size_t j = 0; j < n; ++j)
                m.unordered |= row[j] != row[j] && (yields[j / 64] >> (j % 64) & 1);
        row[i] = 0;
    }
}

// Toward the destination at up to the agent's speed, gaining speed at its acceleration and braking
// so that it halts at the stopping distance. Braking is never limited, so it cannot overshoot.
NavSystem::Vec2 NavSystem::PreferredVelocity(const NavMeshAgent& agent, Vec2 position, float dt) const
{
    Vec2 velocity{agent.currentVelocity.x, agent.currentVelocity.z};
    const float accelStep = std::max(0.0f, agent.acceleration) * dt;
    if (!agent.pathSet || agent.isStopped)
        return MoveTowards(velocity, {}, accelStep);

    Vec2 toTarget = Vec2{agent.target.x, agent.target.z} - position;
    float distance = std::sqrt(LengthSq(toTarget));
    float left = distance - agent.stoppingDistance;
    if (left <= ARRIVED)
        return {};
    float wanted = std::min({std::max(0.0f, agent.speed), std::sqrt(2 * std::max(0.0f, agent.acceleration) * left),
                             left / dt});
    float current = std::sqrt(LengthSq(velocity));
    float maxChange = wanted < current ? std::max(accelStep, current - wanted) : accelStep;
    return MoveTowards(velocity, toTarget * (wanted / distance), maxChange);
}

// Optimal reciprocal collision avoidance: each neighbour that could be met within the time horizon
// forbids a half-plane of velocities; the agent takes the allowed velocity nearest its preferred one.
// It yields to agents of equal or higher importance (priority <= its own) and ignores less important
// ones [doc]: with an equal the avoidance is shared half and half, with a more important one it is
// all its own.
NavSystem::Vec2 NavSystem::Avoid(size_t self, float dt)
{
    const Mover& a = movers[self];
    const float maxSpeed = std::max(0.0f, a.speed);
    const float invHorizon = 1.0f / std::max(timeHorizon, EPSILON);
    const float prefSpeed = std::sqrt(LengthSq(a.preferred));
    const Vec2 heading = Normalized(a.preferred);
    const Vec2 right{heading.z, -heading.x};
    float sidestep = 0;   // signed, toward the agent's right; from the nearest agent blocking its line
    float nearestBlocker = 1e30f;
    Line* lines = lineScratch;   // its constraints
    size_t lineCount = 0;
    // The neighbours it yields to, nearest first (ties by agent order), at most MAX_NEIGHBOURS of
    // them: a crowd is avoided by its front rank, and the constraints stay few.
    // Kept sorted while gathering: one insertion per candidate nearer than the tenth, no full sort.
    constexpr size_t SLOTS = (MAX_NEIGHBOURS + 3) / 4 * 4;   // whole groups of four, for the constraints below
    size_t nearIndex[MAX_NEIGHBOURS];
    alignas(16) float dsq[SLOTS];   // their squared distances, LengthSq(relPos) bit for bit: see MeasurePairs
    size_t found = 0;
    const size_t count = movers.size();
    const size_t words = WordsFor(count);
    const float* distances = &pairDistSq[self * rowStride];
    const uint64_t* yields = &yieldMasks[self * words];
    if (!a.unordered) {
        // First the candidates within last frame's reach. When at least MAX_NEIGHBOURS lie there,
        // the nearest ones are all among them (anyone farther has that many nearer than itself), so
        // only those are sorted in. The order (distance, then index) is total without NaN, so the
        // choice does not depend on which candidates are looked at; a distance is never negative,
        // so its bits above the index order a key as the pair does.
        uint64_t nearest[MAX_NEIGHBOURS];
        auto consider = [&](size_t j) {
            const uint64_t key = uint64_t(std::bit_cast<uint32_t>(distances[j])) << 32 | j;
            if (found == MAX_NEIGHBOURS && key >= nearest[found - 1])
                return;
            size_t at = found < MAX_NEIGHBOURS ? found++ : found - 1;
            for (; at > 0 && key < nearest[at - 1]; --at)
                nearest[at] = nearest[at - 1];
            nearest[at] = key;
        };
        const uint64_t* pick = a.within >= MAX_NEIGHBOURS ? &nearMasks[self * words] : yields;
        uint64_t* left = &pickLeft[0];
        std::copy(pick, pick + words, left);
        // Last frame's ten first, nearest first: they are mostly this frame's too, in nearly the same
        // order, so most go in at the end. The order of insertion does not change what comes out.
        const uint32_t* hints = &lastNeighbours[self * MAX_NEIGHBOURS];
        const size_t hinted = lastFound[self];
        for (size_t k = 0; k < hinted; ++k) {
            const size_t j = hints[k];
            const uint64_t bit = uint64_t(1) << (j % 64);
            if (left[j / 64] & bit) {
                left[j / 64] ^= bit;
                consider(j);
            }
        }
        for (size_t w = 0; w < words; ++w)
            for (uint64_t bits = left[w]; bits; bits &= bits - 1)
                consider(w * 64 + size_t(std::countr_zero(bits)));
        for (size_t k = 0; k < found; ++k) {
            nearIndex[k] = size_t(nearest[k] & 0xffffffffu);
            dsq[k] = std::bit_cast<float>(uint32_t(nearest[k] >> 32));
        }
        a.agent->neighbourReachSq =
            found == MAX_NEIGHBOURS ? dsq[found - 1] : std::numeric_limits<float>::infinity();
    } else {
        // A NaN distance has no place in that order: every candidate is looked at, kept sorted by
        // insertion as they come in index order.
        struct Near {
            float distSq;
            size_t index;
            bool operator<(const Near& o) const { return distSq < o.distSq || (distSq == o.distSq && index < o.index); }
        };
        Near nearest[MAX_NEIGHBOURS];
        for (size_t w = 0; w < words; ++w)
            for (uint64_t bits = yields[w]; bits; bits &= bits - 1) {
                const size_t j = w * 64 + size_t(std::countr_zero(bits));
                const Near candidate{distances[j], j};
                if (found == MAX_NEIGHBOURS && !(candidate < nearest[found - 1]))
                    continue;
                size_t at = found < MAX_NEIGHBOURS ? found++ : found - 1;
                for (; at > 0 && candidate < nearest[at - 1]; --at)
                    nearest[at] = nearest[at - 1];
                nearest[at] = candidate;
            }
        for (size_t k = 0; k < found; ++k) {
            nearIndex[k] = nearest[k].index;
            dsq[k] = nearest[k].distSq;
        }
        a.agent->neighbourReachSq = std::numeric_limits<float>::infinity();
    }
    lastFound[self] = uint8_t(found);
    for (size_t k = 0; k < found; ++k)
        lastNeighbours[self * MAX_NEIGHBOURS + k] = uint32_t(nearIndex[k]);

    // The constraint against each chosen neighbour. The common case, outside the cone's cut-off,
    // is worked out four neighbours at a time with the operations and operands of the
    // one-neighbour form, so a lane's bits are that form's; the rest (onto a leg, overlapping) one
    // at a time after it.
    alignas(16) float px[SLOTS], pz[SLOTS], vx[SLOTS], vz[SLOTS], rs[SLOTS], speeds[SLOTS];
    if (const size_t tail = found / 4 * 4; tail < found) {   // the empty lanes are worked out on zeros and dropped
        for (float* lanes : {px, pz, vx, vz, rs, speeds})
            Store4(lanes + tail, Splat4(0));
        for (size_t k = found; k < tail + 4; ++k)
            dsq[k] = 0;
    }
    float shares[MAX_NEIGHBOURS];
    // Between equals the earlier agent takes a little less of the avoidance, so that mirror-image
    // meetings (two units crossing at right angles from equal distances) do not freeze [ours].
    constexpr float equalShares[2] = {0.5f - EQUAL_SHARE_TILT, 0.5f + EQUAL_SHARE_TILT};   // the earlier, the later
    for (size_t k = 0; k < found; ++k) {
        const size_t j = nearIndex[k];
        const Mover& b = movers[j];
        px[k] = b.position.x - a.position.x;   // relPos
        pz[k] = b.position.z - a.position.z;
        vx[k] = a.velocity.x - b.velocity.x;   // relVel
        vz[k] = a.velocity.z - b.velocity.z;
        rs[k] = a.radius + b.radius;
        speeds[k] = std::max(0.0f, b.speed);
        shares[k] = b.priority < a.priority ? 1.0f : equalShares[self > j];
    }
    alignas(16) float aheads[SLOTS], besides[SLOTS], dists[SLOTS], dirX[SLOTS], dirZ[SLOTS], uX[SLOTS], uZ[SLOTS];
    unsigned inHorizon = 0, cutOff = 0;
    const Float4 invH = Splat4(invHorizon);
    for (size_t k = 0; k < found; k += 4) {
        const Float4 relX = Load4(px + k), relZ = Load4(pz + k), r = Load4(rs + k), distSq = Load4(dsq + k);
        const Float4 reach = (Splat4(maxSpeed) + Load4(speeds + k)) * Splat4(timeHorizon) + r;
        inHorizon |= (~Bits4(distSq > reach * reach) & 15u) << k;   // farther cannot meet within the horizon
        Store4(aheads + k, relX * Splat4(heading.x) + relZ * Splat4(heading.z));
        Store4(besides + k, relX * Splat4(right.x) + relZ * Splat4(right.z));
        Store4(dists + k, Sqrt4(distSq));
        // Apart, the forbidden region is a truncated cone; push the relative velocity to its nearest edge.
        const Float4 rSq = r * r;
        const Float4 wX = Load4(vx + k) - relX * invH, wZ = Load4(vz + k) - relZ * invH;
        const Float4 wLengthSq = wX * wX + wZ * wZ;
        const Float4 dotWP = wX * relX + wZ * relZ;
        cutOff |= Bits4((distSq > rSq) & (dotWP < Splat4(0)) & (dotWP * dotWP > rSq * wLengthSq)) << k;
        const Float4 wLength = Sqrt4(wLengthSq);
        const Float4 unitX = wX * (Splat4(1) / wLength), unitZ = wZ * (Splat4(1) / wLength);
        const Float4 scale = r * invH - wLength;
        Store4(dirX + k, unitZ);
        Store4(dirZ + k, -unitX);
        Store4(uX + k, unitX * scale);
        Store4(uZ + k, unitZ * scale);
    }
    inHorizon &= (1u << found) - 1;
    for (unsigned rest = inHorizon & ~cutOff; rest; rest &= rest - 1) {
        const size_t k = size_t(std::countr_zero(rest)), j = nearIndex[k];
        const Vec2 relPos{px[k], pz[k]}, relVel{vx[k], vz[k]};
        const float distSq = dsq[k], r = rs[k];
        Vec2 direction, u;
        if (distSq > r * r) {
            // Onto a leg. Exactly head-on (det 0) both sides take their right leg, so they pass each other.
            const Vec2 w = relVel - relPos * invHorizon;
            const float leg = std::sqrt(distSq - r * r);
            if (Det(relPos, w) > 0)
                direction = Vec2{relPos.x * leg - relPos.z * r, relPos.x * r + relPos.z * leg} * (1.0f / distSq);
            else
                direction = Vec2{relPos.x * leg + relPos.z * r, -relPos.x * r + relPos.z * leg} * (-1.0f / distSq);
            u = direction * Dot(relVel, direction) - relVel;
        } else {
            // Already overlapping: separate within this frame.
            const float invDt = 1.0f / dt;
            Vec2 w = relVel - relPos * invDt;
            float wLength = std::sqrt(LengthSq(w));
            Vec2 unitW;
            if (wLength > EPSILON) {
                unitW = w * (1.0f / wLength);
            } else {
                // Same place, same velocity (two units spawned on one cell): part along x, the earlier
                // agent to the left, so both pick opposite sides.
                unitW = {self < j ? 1.0f : -1.0f, 0};
                wLength = 0;
            }
            direction = {unitW.z, -unitW.x};
            u = unitW * (r * invDt - wLength);
        }
        dirX[k] = direction.x;
        dirZ[k] = direction.z;
        uX[k] = u.x;
        uZ[k] = u.z;
    }
    for (size_t k = 0; k < found; ++k) {
        if (!(inHorizon >> k & 1))
            continue;
        // Velocity obstacles alone stall when two agents meet exactly in line (head-on, or one
        // standing on the other's path): both only slow down. So an agent with someone ahead on its
        // line also leans to the side away from them, to its right when dead ahead; two agents
        // meeting head-on thus pass each other on their right.
        const float ahead = aheads[k], beside = besides[k], dist = dists[k], r = rs[k];
        if (prefSpeed > EPSILON && ahead > 0 && std::fabs(beside) < r && dist < nearestBlocker) {
            const float lookAhead = maxSpeed * timeHorizon;
            const float closeness = std::clamp(1.0f - (dist - r) / std::max(lookAhead, EPSILON), 0.0f, 1.0f);
            nearestBlocker = dist;
            sidestep = (beside > 1e-4f ? -1.0f : 1.0f) * closeness * (1.0f - std::fabs(beside) / r);
        }
        lines[lineCount++] = {a.velocity + Vec2{uX[k], uZ[k]} * shares[k], {dirX[k], dirZ[k]}};
    }

    Vec2 preferred = a.preferred;
    if (sidestep != 0)
        preferred = Normalized(heading + right * (SIDESTEP_LEAN * sidestep)) * prefSpeed;
    Vec2 result;
    const std::span<const Line> constraints(lines, lineCount);
    size_t failed = SolveWithin(constraints, maxSpeed, preferred, false, result);
    if (failed < lineCount)
        SolveLeastViolation(constraints, failed, maxSpeed, result);
    return result;
}

bool NavSystem::SolveOnLine(std::span<const Line> lines, size_t lineNo, float maxSpeed, Vec2 preferred,
                            bool direction, Vec2& result)
{
    const Line& line = lines[lineNo];
    const float dotPD = Dot(line.point, line.direction);
    const float discriminant = dotPD * dotPD + maxSpeed * maxSpeed - LengthSq(line.point);
    if (discriminant < 0)
        return false;   // the speed circle misses this line altogether
    const float root = std::sqrt(discriminant);
    float tLeft = -dotPD - root;
    float tRight = -dotPD + root;
    for (size_t i = 0; i < lineNo; ++i) {
        const float denominator = Det(line.direction, lines[i].direction);
        const float numerator = Det(lines[i].direction, line.point - lines[i].point);
        if (std::fabs(denominator) <= EPSILON) {
            if (numerator < 0)
                return false;   // parallel and wholly outside the earlier half-plane
            continue;
        }
        const float t = numerator / denominator;
        if (denominator >= 0)
            tRight = std::min(tRight, t);
        else
            tLeft = std::max(tLeft, t);
        if (tLeft > tRight)
            return false;
    }
    float t;
    if (direction)
        t = Dot(preferred, line.direction) > 0 ? tRight : tLeft;
    else
        t = std::clamp(Dot(line.direction, preferred - line.point), tLeft, tRight);
    result = line.point + line.direction * t;
    return true;
}

size_t NavSystem::SolveWithin(std::span<const Line> lines, float maxSpeed, Vec2 preferred, bool direction,
                              Vec2& result)
{
    if (direction)
        result = preferred * maxSpeed;
    else if (LengthSq(preferred) > maxSpeed * maxSpeed)
        result = Normalized(preferred) * maxSpeed;
    else
        result = preferred;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (Det(lines[i].direction, lines[i].point - result) > 0) {
            const Vec2 kept = result;
            if (!SolveOnLine(lines, i, maxSpeed, preferred, direction, result)) {
                result = kept;
                return i;
            }
        }
    }
    return lines.size();
}

void NavSystem::SolveLeastViolation(std::span<const Line> lines, size_t firstFailed, float maxSpeed, Vec2& result)
{
    float distance = 0;
    for (size_t i = firstFailed; i < lines.size(); ++i) {
        const Line& li = lines[i];
        if (Det(li.direction, li.point - result) <= distance)
            continue;
        projected.clear();
        for (size_t j = 0; j < i; ++j) {
            const Line& lj = lines[j];
            Line l;
            const float determinant = Det(li.direction, lj.direction);
            if (std::fabs(determinant) <= EPSILON) {
                if (Dot(li.direction, lj.direction) > 0)
                    continue;   // same direction: the stricter one is already in
                l.point = (li.point + lj.point) * 0.5f;
            } else {
                l.point = li.point + li.direction * (Det(lj.direction, li.point - lj.point) / determinant);
            }
            l.direction = Normalized(lj.direction - li.direction);
            projected.push_back(l);
        }
        const Vec2 kept = result;
        if (SolveWithin(projected, maxSpeed, {-li.direction.z, li.direction.x}, true, result) < projected.size())
            result = kept;   // numerical trouble; in principle it cannot fail
        distance = Det(li.direction, li.point - result);
    }
}

// Moves the agent by its chosen velocity, keeps it on the board and turns it toward where it goes.
void NavSystem::Place(Mover& m, float dt)
{
    NavMeshAgent& a = *m.agent;
    Vec2 v = m.chosen;
    const Vec2 free = m.position + v * dt;
    const Vector3 placed = ClampToBoard({free.x, 0, free.z}, a.radius);
    if (placed.x != free.x)
        v.x = 0;   // pressed against an edge: no speed into it
    if (placed.z != free.z)
        v.z = 0;
    a.currentVelocity = {v.x, 0, v.z};

    Transform& t = a.transform();
    t.SetPosition(placed);
    a.remaining = a.pathSet ? Vector3::Distance(placed, a.target) : 0;

    if (LengthSq(v) > TURN_MIN_SPEED * TURN_MIN_SPEED) {
        const float want = std::atan2(v.x, v.z) * DEGREES;
        const Vector3 f = t.forward();
        const float have = f.x * f.x + f.z * f.z > EPSILON ? std::atan2(f.x, f.z) * DEGREES : want;
        float turn = std::remainder(want - have, 360.0f);
        const float step = std::max(0.0f, a.angularSpeed) * dt;
        turn = std::clamp(turn, -step, step);
        t.SetRotation(Quaternion::Euler(0, have + turn, 0));
    }
}

}  // namespace kestrel
