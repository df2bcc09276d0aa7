// Path agents on the board plane: arrival under speed and acceleration, the stopped flag, disabled
// agents, time scale, the board's edge, turning, and avoidance between agents by priority.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSystem.h"

namespace kestrel {
namespace {

constexpr double FRAME = 1.0 / 60.0;

// Fixture with one engine and one navigation system. Tests place agents with MakeAgent, advance
// time only through Run, and read results back through At and Arrived.
class NavTest : public ::testing::Test {
protected:
    // The position is set before the component is added, so the agent first exists where the test
    // wants it. The position is local: it equals the world position here because the one parent
    // passed in stays at the origin.
    NavMeshAgent* MakeAgent(const std::string& name, Vector3 at, GameObject* parent = nullptr)
    {
        GameObject* o = engine.CreateGameObject(name, parent);
        o->transform().SetLocalPosition(at);
        return o->AddComponent<NavMeshAgent>();
    }
    // Steps frames for the given seconds, calling watch after each.
    void Run(double seconds, const std::function<void()>& watch = {})
    {
        // Rounded, not truncated: 3 * FRAME / FRAME could come out just under 3 and lose a frame.
        // Run(0.25) steps 15 frames.
        for (long i = std::lround(seconds / FRAME); i > 0; --i) {
            engine.Step(FRAME);
            // The default watch is an empty std::function, and calling one throws, so it is tested
            // first.
            if (watch)
                watch();
        }
    }
    static Vector3 At(const NavMeshAgent* a) { return a->transform().position(); }
    // Needs both nearness and rest. Distance alone would count an agent that is still moving
    // through the stopping point; speed alone would count one that has not set off yet.
    static bool Arrived(const NavMeshAgent* a)
    {
        return a->remainingDistance() <= a->stoppingDistance + 0.01f && a->velocity().Magnitude() < 0.01f;
    }

    // Declaration order matters: scope and nav are built from engine, and members are destroyed in
    // reverse, so the scope ends while its engine still exists.
    Engine engine{EngineOptions{.seed = 7}};
    Engine::Scope scope{engine};
    NavSystem& nav = engine.AddSystem<NavSystem>(engine);
};

struct ArrivalCase {
    const char* label;
    float distance, speed, acceleration, stoppingDistance;
};
// GoogleTest finds this by argument-dependent lookup and prints the label for a failed case;
// without it the report would show the raw bytes of the struct.
void PrintTo(const ArrivalCase& c, std::ostream* os) { *os << c.label; }

class NavArrivalTest : public NavTest, public ::testing::WithParamInterface<ArrivalCase> {};

// Speed up at the acceleration, cruise, brake at the same rate: the time of a trapezoid (or a
// triangle when the trip is too short to reach top speed).
TEST_P(NavArrivalTest, ReachesTheStoppingPointInTheTimeSpeedAndAccelerationAllow)
{
    const ArrivalCase c = GetParam();
    NavMeshAgent* agent = MakeAgent("unit", {0, 0, 0});
    agent->speed = c.speed;
    agent->acceleration = c.acceleration;
    agent->stoppingDistance = c.stoppingDistance;
    ASSERT_TRUE(agent->SetDestination({c.distance, 0, 0}));
    EXPECT_FLOAT_EQ(agent->remainingDistance(), c.distance);   // the path exists at once

    // The agent halts at the edge of the stopping distance, so the trip is shorter than the path:
    // 10 with a stopping distance of 2 is 8 travelled.
    const float travel = c.distance - c.stoppingDistance;
    // Reaching speed v at rate a covers v²/(2a), and braking covers the same again, hence v²/a.
    // For speed 3.5 and acceleration 8 that is 12.25 / 8, about 1.53.
    const float rampDistance = c.speed * c.speed / c.acceleration;   // up to speed and back down
    // Defaults: travel 10 exceeds 1.53, so 10 / 3.5 + 3.5 / 8 is about 3.29 s.
    // TooShortForTopSpeed: travel 1 does not, so 2 * sqrt(1 / 8) is about 0.71 s.
    // FastUnitSlowToAccelerate takes the second branch too, since its ramps need 36 / 3 = 12 and
    // it travels 11: about 3.83 s.
    const float expected = travel >= rampDistance ? travel / c.speed + c.speed / c.acceleration
                                                  : 2 * std::sqrt(travel / c.acceleration);
    double arrivedAt = -1, elapsed = 0;
    float topSpeed = 0;
    // Three seconds beyond the expected time, so a late agent fails on its measured time and one
    // that overshoots or drifts after arriving fails on its final position.
    Run(expected + 3, [&] {
        elapsed += FRAME;
        topSpeed = std::max(topSpeed, agent->velocity().Magnitude());
        // The negative start value means not yet arrived, so only the first arriving frame is
        // recorded.
        if (arrivedAt < 0 && Arrived(agent))
            arrivedAt = elapsed;
    });
    ASSERT_GT(arrivedAt, 0) << "never arrived; stands at x = " << At(agent).x;
    // Slack for whole frames and for the last approach: a fixed 0.1 s plus 3 percent, about 0.2 s
    // on the 3.29 s trip.
    EXPECT_NEAR(arrivedAt, expected, 0.1 + 0.03 * expected);
    EXPECT_LE(topSpeed, c.speed + 1e-3f);
    EXPECT_NEAR(At(agent).x, travel, 0.02f);   // within the stopping distance, not short of it
    EXPECT_NEAR(At(agent).z, 0, 1e-5f);
    EXPECT_TRUE(agent->hasPath());              // kept after arrival [ours]
}

INSTANTIATE_TEST_SUITE_P(Trips, NavArrivalTest, ::testing::Values(
    ArrivalCase{"Defaults", 10, 3.5f, 8, 0},
    ArrivalCase{"StoppingDistance", 10, 3.5f, 8, 2},
    ArrivalCase{"TooShortForTopSpeed", 1, 3.5f, 8, 0},
    ArrivalCase{"FastUnitSlowToAccelerate", 12, 6, 3, 1}));

TEST_F(NavTest, StoppedAgentHaltsAndKeepsItsPathUntilReleased)
{
    NavMeshAgent* agent = MakeAgent("unit", {0, 0, 0});
    agent->SetDestination({10, 0, 0});
    Run(1);
    agent->isStopped = true;
    Run(1);   // brakes to a halt
    // Sampled after a full second of braking, so the exact comparison half a second later catches
    // even a slow creep.
    const Vector3 halted = At(agent);
    Run(0.5);
    EXPECT_EQ(At(agent), halted);
    EXPECT_EQ(agent->velocity(), Vector3{});
    EXPECT_TRUE(agent->hasPath());
    EXPECT_EQ(agent->destination(), (Vector3{10, 0, 0}));
    EXPECT_NEAR(agent->remainingDistance(), 10 - halted.x, 1e-4f);
    // Shows that the halt happened on the way; an agent already at its goal would satisfy the
    // checks on rest and path without having obeyed the flag.
    EXPECT_GT(agent->remainingDistance(), 1);

    // No new destination is given: the agent can reach x = 10 only by resuming the path it kept.
    agent->isStopped = false;
    Run(4);
    EXPECT_TRUE(Arrived(agent));
    EXPECT_NEAR(At(agent).x, 10, 0.01f);
}

// [obs] A disabled agent, or one on an inactive object, refuses a destination and does not move.
TEST_F(NavTest, SetDestinationFailsOnADisabledAgentOrInactiveObject)
{
    // Three ways to be out of action: the component disabled, its own object inactive, and an
    // ancestor inactive while the object itself is not.
    GameObject* hiddenParent = engine.CreateGameObject("hidden");
    hiddenParent->SetActive(false);
    NavMeshAgent* disabled = MakeAgent("disabled", {0, 0, 0});
    disabled->SetEnabled(false);
    NavMeshAgent* inactive = MakeAgent("inactive", {0, 0, 3});
    inactive->gameObject()->SetActive(false);
    NavMeshAgent* underInactive = MakeAgent("underInactive", {0, 0, 6}, hiddenParent);

    for (NavMeshAgent* agent : {disabled, inactive, underInactive}) {
        SCOPED_TRACE(agent->name());
        const Vector3 start = At(agent);
        EXPECT_FALSE(agent->SetDestination({8, 0, 0}));
        EXPECT_FALSE(agent->hasPath());
        // All three switches are turned on whichever one was off, so the agent is fully able to
        // move. Standing still then proves that the refused destination was dropped and not stored
        // for later.
        agent->SetEnabled(true);
        agent->gameObject()->SetActive(true);
        hiddenParent->SetActive(true);
        Run(0.5);
        EXPECT_EQ(At(agent), start) << "moved without a destination";
        // Put back for the next pass. Left active, the parent would make underInactive a working
        // agent by its turn, and its SetDestination would no longer be refused.
        hiddenParent->SetActive(false);
    }
}

// [obs] A disabled agent is no obstacle: another walks straight through where it stands.
TEST_F(NavTest, DisabledAgentTakesNoPartInAvoidance)
{
    NavMeshAgent* walker = MakeAgent("walker", {-5, 0, 0});
    // Parked in the middle of the walker's line along z = 0, so any sidestep shows up as drift in
    // z.
    NavMeshAgent* parked = MakeAgent("parked", {0, 0, 0});
    parked->SetEnabled(false);
    walker->SetDestination({5, 0, 0});
    float drift = 0;
    Run(5, [&] { drift = std::max(drift, std::fabs(At(walker).z)); });
    EXPECT_LT(drift, 1e-5f);
    EXPECT_TRUE(Arrived(walker));
    EXPECT_EQ(At(parked), (Vector3{0, 0, 0}));
}

TEST_F(NavTest, FrozenAtTimeScaleZero)
{
    NavMeshAgent* agent = MakeAgent("unit", {0, 0, 0});
    agent->SetDestination({10, 0, 0});
    Run(0.5);
    const Vector3 before = At(agent);
    // Taken in mid-trip. The velocity must survive the freeze unchanged rather than read zero,
    // while the position must not change at all over 60 frames.
    const Vector3 moving = agent->velocity();
    engine.time().timeScale = 0;
    Run(1);
    EXPECT_EQ(At(agent), before);
    EXPECT_EQ(agent->velocity(), moving);
    engine.time().timeScale = 1;
    Run(4);
    EXPECT_TRUE(Arrived(agent));
}

TEST_F(NavTest, DestinationAndMovementStayOnTheBoardInsideTheAgentRadius)
{
    nav.SetBounds(-5, -5, 5, 5);
    NavMeshAgent* agent = MakeAgent("unit", {0, 0, 0});
    ASSERT_TRUE(agent->SetDestination({20, 0, -9}));
    // The destination is clamped as it is set, before any frame: each axis is pulled to the
    // board's edge and then in by a 0.5 margin, so 20 becomes 4.5 and -9 becomes -4.5.
    EXPECT_EQ(agent->destination(), (Vector3{4.5f, 0, -4.5f}));
    Run(4);
    EXPECT_TRUE(Arrived(agent));
    EXPECT_NEAR(At(agent).x, 4.5f, 0.01f);
    EXPECT_NEAR(At(agent).z, -4.5f, 0.01f);
}

TEST_F(NavTest, TurnsToFaceItsVelocityAtTheAngularSpeed)
{
    NavMeshAgent* agent = MakeAgent("unit", {0, 0, 0});   // facing +z
    agent->SetDestination({10, 0, 0});
    Run(3 * FRAME);   // moving from the first frame, so turning at 12 degrees a frame
    const Vector3 f = agent->transform().forward();
    // atan2 takes x first here, which measures the angle from +z towards +x. Three frames of 12
    // degrees give 36.
    EXPECT_NEAR(std::atan2(f.x, f.z) * 180 / 3.14159265f, 36, 0.5f);
    // The remaining 54 degrees need 5 more frames; 15 are run, so the turn must end on +x without
    // swinging past it.
    Run(0.25);
    EXPECT_NEAR(agent->transform().forward().x, 1, 1e-4f);
}

struct CrossingCase {
    const char* label;
    Vector3 fromA, toA, fromB, toB;
    float radiusA, radiusB;
};
void PrintTo(const CrossingCase& c, std::ostream* os) { *os << c.label; }

class NavCrossingTest : public NavTest, public ::testing::WithParamInterface<CrossingCase> {};

// Equal priority: both yield, so both leave the straight line, never overlap, and both arrive.
TEST_P(NavCrossingTest, EqualAgentsGoAroundEachOtherAndBothArrive)
{
    const CrossingCase c = GetParam();
    NavMeshAgent* a = MakeAgent("a", c.fromA);
    NavMeshAgent* b = MakeAgent("b", c.fromB);
    a->radius = c.radiusA;
    b->radius = c.radiusB;
    a->SetDestination(c.toA);
    b->SetDestination(c.toB);
    float closest = 1e9f;
    Run(10, [&] { closest = std::min(closest, Vector3::Distance(At(a), At(b))); });
    // Distances are between centres, so the radii sum is the touching distance and the limit is 80
    // percent of it: 0.8 for two radii of 0.5, 1.04 for 0.4 and 0.9.
    EXPECT_GE(closest, 0.8f * (c.radiusA + c.radiusB));
    EXPECT_TRUE(Arrived(a)) << "a at " << At(a).x << ", " << At(a).z;
    EXPECT_TRUE(Arrived(b)) << "b at " << At(b).x << ", " << At(b).z;
}

// In RightAngle both agents are 6 from the crossing point and would meet there at the same moment.
// In Overtaking both have the same speed settings and b's goal lies on a's line, so a has to get
// round b after b has stopped at x = 3.
INSTANTIATE_TEST_SUITE_P(Crossings, NavCrossingTest, ::testing::Values(
    CrossingCase{"HeadOn", {-6, 0, 0}, {6, 0, 0}, {6, 0, 0}, {-6, 0, 0}, 0.5f, 0.5f},
    CrossingCase{"HeadOnSlightlyOffset", {-6, 0, 0.1f}, {6, 0, 0.1f}, {6, 0, 0}, {-6, 0, 0}, 0.5f, 0.5f},
    CrossingCase{"HeadOnUnequalSizes", {-6, 0, 0}, {6, 0, 0}, {6, 0, 0}, {-6, 0, 0}, 0.4f, 0.9f},
    CrossingCase{"RightAngle", {-6, 0, 0}, {6, 0, 0}, {0, 0, -6}, {0, 0, 6}, 0.5f, 0.5f},
    CrossingCase{"Overtaking", {-6, 0, 0}, {6, 0, 0}, {-3, 0, 0}, {3, 0, 0}, 0.5f, 0.5f}));

TEST_F(NavTest, HeadOnEqualAgentsShareTheDetour)
{
    NavMeshAgent* a = MakeAgent("a", {-6, 0, 0});
    NavMeshAgent* b = MakeAgent("b", {6, 0, 0});
    a->SetDestination({6, 0, 0});
    b->SetDestination({-6, 0, 0});
    float driftA = 0, driftB = 0;
    Run(10, [&] {
        driftA = std::max(driftA, std::fabs(At(a).z));
        driftB = std::max(driftB, std::fabs(At(b).z));
    });
    // Both drifts are checked because the crossing test would also pass if one agent did all the
    // avoiding and the other walked straight.
    EXPECT_GT(driftA, 0.2f);
    EXPECT_GT(driftB, 0.2f);
}

// [doc] An agent ignores less important ones; the less important one does all the avoiding.
// Run with either agent made first, so registration order cannot decide it.
TEST_F(NavTest, LessImportantAgentYieldsAndTheImportantOneKeepsItsLine)
{
    for (bool importantFirst : {true, false}) {
        SCOPED_TRACE(importantFirst ? "important made first" : "important made second");
        // Each pass gets a new engine and navigation system, so no agent is left over from the
        // other order. MakeAgent and Run work on the fixture's engine, which is why this test has
        // its own make and its own loop.
        Engine local{EngineOptions{.seed = 7}};
        Engine::Scope localScope{local};
        local.AddSystem<NavSystem>(local);
        auto make = [&](const char* name, Vector3 at, int priority) {
            GameObject* o = local.CreateGameObject(name);
            o->transform().SetLocalPosition(at);
            auto* agent = o->AddComponent<NavMeshAgent>();
            // The lower number is the more important: 10 keeps its line and 60 yields.
            agent->avoidancePriority = priority;
            return agent;
        };
        NavMeshAgent* important = nullptr;
        NavMeshAgent* minor = nullptr;
        if (importantFirst) {
            important = make("important", {-6, 0, 0}, 10);
            minor = make("minor", {6, 0, 0}, 60);
        } else {
            minor = make("minor", {6, 0, 0}, 60);
            important = make("important", {-6, 0, 0}, 10);
        }
        important->SetDestination({6, 0, 0});
        minor->SetDestination({-6, 0, 0});
        float importantDrift = 0, minorDrift = 0, closest = 1e9f;
        // 600 frames are 10 seconds, as in the equal-priority tests.
        for (int i = 0; i < 600; ++i) {
            local.Step(FRAME);
            importantDrift = std::max(importantDrift, std::fabs(At(important).z));
            minorDrift = std::max(minorDrift, std::fabs(At(minor).z));
            closest = std::min(closest, Vector3::Distance(At(important), At(minor)));
        }
        EXPECT_LT(importantDrift, 1e-5f);
        EXPECT_GT(minorDrift, 0.5f);
        EXPECT_GE(closest, 0.8f);
        EXPECT_TRUE(Arrived(important));
        EXPECT_TRUE(Arrived(minor));
    }
}

// Two ranks of six swap sides on a bounded board: nobody overlaps, everyone gets through.
TEST_F(NavTest, TwoRanksSwapSidesWithoutOverlapping)
{
    nav.SetBounds(-8, -8, 8, 8);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 6; ++i) {
        const float x = -5 + 2.0f * float(i);
        agents.push_back(MakeAgent("south", {x, 0, -5}));
        agents.back()->SetDestination({x, 0, 5});
        // Half a unit beside the facing lane. That is closer than the 0.8 demanded below, so
        // facing agents cannot simply walk straight past each other.
        agents.push_back(MakeAgent("north", {x + 0.5f, 0, 5}));
        agents.back()->SetDestination({x + 0.5f, 0, -5});
    }
    float closest = 1e9f;
    Run(20, [&] {
        // Each pair once, 66 for twelve agents. Starting j after i also keeps an agent from being
        // compared with itself, which would make the minimum 0.
        for (size_t i = 0; i < agents.size(); ++i)
            for (size_t j = i + 1; j < agents.size(); ++j)
                closest = std::min(closest, Vector3::Distance(At(agents[i]), At(agents[j])));
    });
    EXPECT_GE(closest, 0.8f);
    for (NavMeshAgent* a : agents)
        EXPECT_TRUE(Arrived(a)) << a->name() << " at " << At(a).x << ", " << At(a).z;
}

// Seventy agents, more than one word of the neighbour masks, some of them less important: two
// blocks swap sides and nobody walks through anybody.
TEST_F(NavTest, ACrowdOfSeventySwapsSidesWithoutWalkingThroughEachOther)
{
    nav.SetBounds(-12, -12, 12, 12);
    std::vector<NavMeshAgent*> agents;
    for (int row = 0; row < 5; ++row)
        for (int i = 0; i < 7; ++i) {
            const float x = -9 + 3.0f * float(i), z = 4 + 1.5f * float(row);
            for (float side : {1.0f, -1.0f}) {
                // The northern block starts 0.7 to the side of its goals, so facing agents begin
                // slightly out of line. Columns are 3 apart and rows 1.5, with z from 4 to 10 on
                // either side, inside the bounds of 12.
                agents.push_back(MakeAgent(side > 0 ? "north" : "south", {x + (side > 0 ? 0.7f : 0.0f), 0, side * z}));
                // Every third diagonal is less important: 12 of the 35 places, so 24 agents have
                // priority 60 and 46 have 50, mixed through both blocks.
                agents.back()->avoidancePriority = (row + i) % 3 == 0 ? 60 : 50;
                agents.back()->SetDestination({x, 0, -side * z});
            }
        }
    // 5 rows by 7 columns by 2 sides. Stops the test if the crowd is not the size it is meant to
    // cover.
    ASSERT_EQ(nav.AgentCount(), 70);
    float closest = 1e9f;
    Run(30, [&] {
        for (size_t i = 0; i < agents.size(); ++i)
            for (size_t j = i + 1; j < agents.size(); ++j)
                closest = std::min(closest, Vector3::Distance(At(agents[i]), At(agents[j])));
    });
    // A little looser than the 0.8 of the smaller tests. Spacing is what this test checks; it does
    // not ask that the whole crowd has arrived.
    EXPECT_GE(closest, 0.7f);
}

}  // namespace
}  // namespace kestrel
