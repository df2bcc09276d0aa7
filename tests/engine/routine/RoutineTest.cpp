// Timed routines: how far a start runs, when each kind of wait resumes, and what kills a routine.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/routine/Routine.h"
#include "tests/engine/core/EngineFixture.h"

namespace kestrel::coretest {
namespace {

using Seq = std::vector<std::string>;

// Host gives each routine an owner, since a routine lives only as long as its host allows. The
// optional parent lets a test switch the owner off from above.
class RoutineTest : public EngineTest {
protected:
    RoutineHost* Host(const std::string& name = "host", GameObject* parent = nullptr)
    {
        return engine.CreateGameObject(name, parent)->AddComponent<RoutineHost>();
    }
};

// The coroutine keeps copies of these pointers, not of what they point to, so the trace, the frame
// number and the clock must outlive the routine.
Routine Script(Seq* trace, int* frameOut, const Time* time)
{
    trace->push_back("begin");
    co_await WaitForFrame();
    trace->push_back("after frame");
    *frameOut = time->frameCount;
}

TEST_F(RoutineTest, StartRunsTheBodyAtOnceUpToItsFirstWait)
{
    Seq trace;
    int resumedAt = -1;
    RoutineHandle h = Host()->StartRoutine(Script(&trace, &resumedAt, &engine.time()));
    EXPECT_EQ(trace, (Seq{"begin"}));
    EXPECT_TRUE(h.IsRunning());
    StepFrames(1);
    EXPECT_EQ(trace, (Seq{"begin", "after frame"}));
    EXPECT_TRUE(h.IsDone());
}

TEST_F(RoutineTest, StartOnAnInactiveObjectDoesNothing_Obs)
{
    RoutineHost* host = Host();
    host->gameObject()->SetActive(false);
    Seq trace;
    int resumedAt = -1;
    RoutineHandle h = host->StartRoutine(Script(&trace, &resumedAt, &engine.time()));
    // No handle comes back, and the trace stays empty although Script was called: calling a
    // routine function only creates it, and StartRoutine is what runs its first part.
    EXPECT_FALSE(h);
    EXPECT_TRUE(trace.empty());
}

Routine RecordFrames(std::vector<int>* frames, const Time* time, int count)
{
    for (int i = 0; i < count; ++i) {
        co_await WaitForFrame();
        frames->push_back(time->frameCount);
    }
}

// Starts RecordFrames from its Update in frame 3.
class FrameWaiter : public Behaviour<FrameWaiter> {
public:
    std::vector<int> frames;
    void Update() override
    {
        // The list is a member, so the routine may write to it for as long as this component
        // exists. The frame check makes the start happen once.
        if (engine().time().frameCount == 3)
            StartRoutine(RecordFrames(&frames, &engine().time(), 3));
    }
};

TEST_F(RoutineTest, FrameWaitNeverResumesInTheFrameThatYielded)
{
    auto* waiter = engine.CreateGameObject("waiter")->AddComponent<FrameWaiter>();
    StepFrames(8);
    // Yielded in Update of frame 3 (its routine step follows it), then from inside that step itself.
    EXPECT_EQ(waiter->frames, (std::vector<int>{4, 5, 6}));
}

Routine WaitGame(float seconds, int* resumedAt, const Time* time)
{
    co_await WaitForSeconds(seconds);
    *resumedAt = time->frameCount;
}

Routine WaitReal(float seconds, int* resumedAt, const Time* time)
{
    co_await WaitForSecondsRealtime(seconds);
    *resumedAt = time->frameCount;
}

enum class Timeline { Game, Real };

// The frame is counted from the one in which the wait began. For game time it is seconds /
// timeScale * 60, so 0.5 s at double speed gives 15; for real time the scale drops out and 0.5 s
// gives 30.
struct WaitCase {
    const char* name;
    Timeline clock;
    float timeScale;
    float seconds;
    int frame;   // the frame it resumes in at 60 frames a second; -1 for not within 10 s
};

class RoutineTimedWaitTest : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineTimedWaitTest, ResumesInTheFirstFrameWhoseClockReachesTheTarget)
{
    const WaitCase& c = GetParam();
    engine.time().timeScale = c.timeScale;
    StepFrames(1);   // yield at frame 1, not at time zero
    int resumedAt = -1;
    Routine r = c.clock == Timeline::Game ? WaitGame(c.seconds, &resumedAt, &engine.time())
                                       : WaitReal(c.seconds, &resumedAt, &engine.time());
    Host()->StartRoutine(std::move(r));
    // Ten seconds of frames, well beyond the longest finite case of 120, so a wait that has not
    // ended by now counts as frozen.
    StepFrames(600);
    // The wait begins in frame 1, so HalfSecond resumes in frame 31. A frozen wait leaves the
    // initial -1 untouched.
    EXPECT_EQ(resumedAt, c.frame < 0 ? -1 : 1 + c.frame);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, RoutineTimedWaitTest,
    ::testing::Values(WaitCase{"HalfSecond", Timeline::Game, 1, 0.5f, 30},
                      WaitCase{"TwoSeconds", Timeline::Game, 1, 2.0f, 120},
                      WaitCase{"DoubleSpeedHalvesTheFrames", Timeline::Game, 2, 0.5f, 15},
                      WaitCase{"HalfSpeed", Timeline::Game, 0.5f, 0.5f, 60},
                      WaitCase{"PausedFreezes", Timeline::Game, 0, 0.5f, -1},
                      WaitCase{"ZeroMeansNextFrame", Timeline::Game, 1, 0, 1},
                      WaitCase{"NegativeMeansNextFrame", Timeline::Game, 1, -1, 1},
                      WaitCase{"ZeroWhilePausedIsNextFrame", Timeline::Game, 0, 0, 1},
                      WaitCase{"RealIgnoresPause", Timeline::Real, 0, 0.5f, 30},
                      WaitCase{"RealIgnoresDoubleSpeed", Timeline::Real, 2, 0.5f, 30}),
    [](const auto& info) { return std::string(info.param.name); });

// Never returns by itself, so it ends only when something stops it or its owner goes. With seconds
// at 0 it counts once per frame, which the kill tests use as a sign of life.
Routine CountEvery(float seconds, int* count, Timeline clock)
{
    for (;;) {
        if (clock == Timeline::Game)
            co_await WaitForSeconds(seconds);
        else
            co_await WaitForSecondsRealtime(seconds);
        ++*count;
    }
}

// [ours] Game time is kept in double precision, so 10 000 waits of 0.1 s take exactly 1000 s.
TEST_F(RoutineTest, RepeatedTenthSecondWaitsOverAThousandSecondsDoNotDrift_Ours)
{
    int game = 0, real = 0;
    Host()->StartRoutine(CountEvery(0.1f, &game, Timeline::Game));
    Host()->StartRoutine(CountEvery(0.1f, &real, Timeline::Real));
    // Each wait has to take exactly 6 of these 60 000 frames, although 0.1f is slightly above 0.1.
    // One frame too many per wait would give about 8571 counts instead of 10 000.
    StepFrames(60 * 1000);
    EXPECT_EQ(game, 10000);
    EXPECT_EQ(real, 10000);
    EXPECT_NEAR(engine.time().time, 1000.0, 1e-6);
}

Routine WaitFlag(const bool* flag, int* resumedAt, const Time* time)
{
    // The condition is a local, so it lives in the coroutine's frame for the whole wait. It
    // captures the pointer, so it reads the flag's current value at each check.
    WaitUntil raised([flag] { return *flag; });
    co_await raised;
    *resumedAt = time->frameCount;
}

// Raises a flag from its Update in frame 4.
class FlagRaiser : public Behaviour<FlagRaiser> {
public:
    // Has to be set before frame 4, when Update writes through it.
    bool* flag = nullptr;
    void Update() override
    {
        if (engine().time().frameCount == 4)
            *flag = true;
    }
};

TEST_F(RoutineTest, WaitUntilGoesOnAtOnceWhenTrueAtTheYieldElseInThePumpAfterItTurnsTrue_Obs)
{
    bool alreadyTrue = true;
    int immediate = -1;
    StepFrames(1);
    Host()->StartRoutine(WaitFlag(&alreadyTrue, &immediate, &engine.time()));
    // One frame has been stepped, so 1 is the current frame; the value is written inside
    // StartRoutine, before any further step.
    EXPECT_EQ(immediate, 1) << "true at the yield: no wait at all";

    bool later = false;
    int resumedAt = -1;
    engine.CreateGameObject("raiser")->AddComponent<FlagRaiser>()->flag = &later;
    Host()->StartRoutine(WaitFlag(&later, &resumedAt, &engine.time()));
    StepFrames(6);
    EXPECT_EQ(resumedAt, 4) << "checked in the routine step after the Update that raised it";
}

// One entry of the order test below: its wait, then a note of the frame it resumed in.
struct Resumed {
    std::string name;
    int frame;
    bool operator==(const Resumed&) const = default;
};
// Makes a failed comparison of two lists readable, with entries such as A@31.
void PrintTo(const Resumed& r, std::ostream* out) { *out << r.name << "@" << r.frame; }

enum class Wait { Game, Real, FramesUntil, Until };

// Game and Real use only seconds, FramesUntil and Until use only flag, which must then not be
// null. The note is written before raise is set, so a routine released by that flag comes later in
// the list.
Routine WaitThenNote(Wait kind, float seconds, const bool* flag, bool* raise, const char* name,
                     std::vector<Resumed>* out, const Time* time)
{
    switch (kind) {
    case Wait::Game: co_await WaitForSeconds(seconds); break;
    case Wait::Real: co_await WaitForSecondsRealtime(seconds); break;
    case Wait::FramesUntil:
        // Tests the flag before the first wait and again on each resume, so it does by hand, one
        // frame at a time, what WaitUntil does with its condition.
        while (!*flag)
            co_await WaitForFrame();
        break;
    case Wait::Until: {
        WaitUntil raised([flag] { return *flag; });
        co_await raised;
        break;
    }
    }
    out->push_back({name, time->frameCount});
    if (raise)
        *raise = true;
}

// The step resumes the due routines in the order they started, whichever is due earliest by its
// clock, each looked at when its turn comes: a condition raised by one that resumed before it
// holds in the same step, one raised by a later routine holds in the next. A wait for a time that
// is not a number never holds.
TEST_F(RoutineTest, RoutinesDueInOneStepResumeInTheOrderTheyStarted)
{
    StepFrames(1);
    bool fromA = false, fromE = false;
    std::vector<Resumed> resumed;
    RoutineHost* host = Host();
    auto start = [&](Wait kind, float seconds, const bool* flag, bool* raise, const char* name) {
        return host->StartRoutine(WaitThenNote(kind, seconds, flag, raise, name, &resumed, &engine.time()));
    };
    start(Wait::Game, std::nanf(""), nullptr, nullptr, "never");   // holds up none of the others
    // Due 30 frames after frame 1, in frame 31. B (0.49 s, 29.4 frames) and E (0.495 s, 29.7
    // frames) round up to that same frame, though their targets are earlier; sorting by target
    // would put B and E before A.
    start(Wait::Game, 0.5f, nullptr, &fromA, "A");
    start(Wait::FramesUntil, 0, &fromA, nullptr, "F");
    start(Wait::Game, 0.49f, nullptr, nullptr, "B");
    // Due in frame 13 but stopped after frame 6, so it must not appear in the list, and its
    // removal must not upset the order of the others.
    RoutineHandle killed = start(Wait::Game, 0.2f, nullptr, nullptr, "K");
    start(Wait::Real, 0.49f, nullptr, nullptr, "G");
    // Started before E, which raises its flag. In frame 31 its turn has already passed when E
    // resumes, so it goes on in frame 32.
    start(Wait::Until, 0, &fromE, nullptr, "C");
    // Started after A, so its turn in frame 31 comes when fromA is already true and it resumes in
    // that same step.
    start(Wait::Until, 0, &fromA, nullptr, "D");
    start(Wait::Game, 0.495f, nullptr, &fromE, "E");
    StepFrames(5);
    host->StopRoutine(killed);
    StepFrames(40);
    const int x = 31;   // started in frame 1: the clock passes 0.5 s after it in frame 31
    EXPECT_EQ(resumed, (std::vector<Resumed>{{"A", x}, {"F", x}, {"B", x}, {"G", x}, {"D", x}, {"E", x}, {"C", x + 1}}));
    // The one left is "never", whose wait for a time that is not a number is still pending.
    EXPECT_EQ(engine.routines().RunningCount(), 1);
}

Routine Child(Seq* trace, bool waits)
{
    trace->push_back("child");
    if (waits)
        co_await WaitForFrame();
    trace->push_back("child end");
}

Routine Parent(Seq* trace, bool childWaits, int* resumedAt, const Time* time)
{
    trace->push_back("parent");
    // Awaiting a Routine runs the child as part of this one, without a StartRoutine call. The
    // parent goes on when the child's body ends.
    co_await Child(trace, childWaits);
    trace->push_back("parent again");
    *resumedAt = time->frameCount;
}

TEST_F(RoutineTest, ParentGoesOnAtOnceWhenItsChildEndsInItsFirstStep_Obs)
{
    Seq trace;
    int resumedAt = -1;
    Host()->StartRoutine(Parent(&trace, /*childWaits=*/false, &resumedAt, &engine.time()));
    EXPECT_EQ(trace, (Seq{"parent", "child", "child end", "parent again"}));
    // No frame has been stepped, so parent and child both ran to their ends inside StartRoutine.
    EXPECT_EQ(resumedAt, 0);
}

TEST_F(RoutineTest, ParentResumesInTheSamePumpAsItsChildEnds)
{
    Seq trace;
    int resumedAt = -1;
    Host()->StartRoutine(Parent(&trace, /*childWaits=*/true, &resumedAt, &engine.time()));
    EXPECT_EQ(trace, (Seq{"parent", "child"}));
    // A single step has to carry both the child's end and the parent's next part; a parent that
    // resumed a frame later would leave the trace without "parent again".
    StepFrames(1);
    EXPECT_EQ(trace, (Seq{"parent", "child", "child end", "parent again"}));
    EXPECT_EQ(resumedAt, 1);
}

Routine AwaitHandle(RoutineHandle h, bool* after)
{
    co_await h;
    *after = true;
}

TEST_F(RoutineTest, AwaitingAHandleResumesWhenThatRoutineEnds)
{
    RoutineHost* host = Host();
    int childFrame = -1;
    // Started in frame 0, so 0.5 s ends in frame 30. The checks after 29 and 30 frames stand on
    // either side of that moment, and the waiting routine must go on within the same step.
    RoutineHandle child = host->StartRoutine(WaitGame(0.5f, &childFrame, &engine.time()));
    bool afterRunning = false, afterFinished = false;
    host->StartRoutine(AwaitHandle(child, &afterRunning));
    StepFrames(29);
    EXPECT_FALSE(afterRunning);
    StepFrames(1);
    EXPECT_EQ(childFrame, 30);
    EXPECT_TRUE(afterRunning);

    host->StartRoutine(AwaitHandle(child, &afterFinished));
    EXPECT_TRUE(afterFinished) << "an ended routine is no wait";
}

// Covers the ways a routine can lose its owner, together with the one action that must leave it
// running, DisableComponent.
enum class KillBy { DeactivateObject, DeactivateParent, DisableComponent, DestroyObject, DestroyComponent, StopAll };

struct KillCase {
    const char* name;
    KillBy action;
    // A routine that lives through everything reaches 2 + 6 = 8 and one killed at once stays at 2.
    // A deferred destroy allows one more resume and gives 3.
    int ticks;   // after 2 frames, the action, and 6 more frames
};

class RoutineKillTest : public RoutineTest, public ::testing::WithParamInterface<KillCase> {};

// Deactivation kills for good; disabling only the component does not; destruction kills.
TEST_P(RoutineKillTest, RoutineRunsOnOnlyWhenItsOwnerStaysActive)
{
    const KillCase& c = GetParam();
    GameObject* parent = engine.CreateGameObject("parent");
    RoutineHost* host = Host("host", parent);
    int ticks = 0;
    RoutineHandle h = host->StartRoutine(CountEvery(0, &ticks, Timeline::Game));
    StepFrames(2);
    ASSERT_EQ(ticks, 2);

    switch (c.action) {
    case KillBy::DeactivateObject: host->gameObject()->SetActive(false); break;
    case KillBy::DeactivateParent: parent->SetActive(false); break;
    case KillBy::DisableComponent: host->SetEnabled(false); break;
    case KillBy::DestroyObject: engine.Destroy(host->gameObject()); break;
    case KillBy::DestroyComponent: engine.Destroy(host); break;
    case KillBy::StopAll: host->StopAllRoutines(); break;
    }
    // These frames also carry out a pending destroy. From here on host is used only in the
    // DeactivateObject case, because the destroy cases may have freed it; the handle h can still
    // be asked.
    StepFrames(3);
    // Coming back does not bring the routine back.
    if (c.action == KillBy::DeactivateObject)
        host->gameObject()->SetActive(true);
    if (c.action == KillBy::DeactivateParent)
        parent->SetActive(true);
    StepFrames(3);

    EXPECT_EQ(ticks, c.ticks);
    // Only the full count of 8 goes with a routine that is still running, so the handle has to
    // agree with the ticks.
    EXPECT_EQ(h.IsRunning(), c.ticks == 8);
}

INSTANTIATE_TEST_SUITE_P(Actions, RoutineKillTest,
                         // A destroy waits for the next routine step, which resumes routines before destroying.
                         ::testing::Values(KillCase{"DeactivateObject", KillBy::DeactivateObject, 2},
                                           KillCase{"DeactivateParent", KillBy::DeactivateParent, 2},
                                           KillCase{"DisableComponent", KillBy::DisableComponent, 8},
                                           KillCase{"DestroyObject", KillBy::DestroyObject, 3},
                                           KillCase{"DestroyComponent", KillBy::DestroyComponent, 3},
                                           KillCase{"StopAll", KillBy::StopAll, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, SceneLoadKillsTheRoutinesOfTheObjectsItDestroysButNotOfSurvivors)
{
    RoutineHost* doomed = nullptr;
    // The lambda fills doomed when the scene is built, so the pointer is null until the load has
    // been carried out by the step below.
    engine.scenes().Register("Arena", [&](Engine& e) { doomed = e.CreateGameObject("arena")->AddComponent<RoutineHost>(); });
    engine.scenes().Register("Shop", [](Engine& e) { e.CreateGameObject("shop"); });
    engine.scenes().LoadScene("Arena");
    StepFrames(1);
    RoutineHost* survivor = Host("survivor");
    // Marks the object before the second load; without this it would go with the Arena scene and
    // its routine would stop too.
    engine.DontDestroyOnLoad(survivor->gameObject());
    int sceneTicks = 0, survivorTicks = 0;
    RoutineHandle sceneRoutine = doomed->StartRoutine(CountEvery(0, &sceneTicks, Timeline::Game));
    RoutineHandle survivorRoutine = survivor->StartRoutine(CountEvery(0, &survivorTicks, Timeline::Game));
    StepFrames(2);

    engine.scenes().LoadScene("Shop");
    StepFrames(3);
    // The old scene's objects are gone before the next routine step, so there is no third tick.
    // The survivor counts on through the load: 2 + 3 = 5.
    EXPECT_EQ(sceneTicks, 2);
    EXPECT_FALSE(sceneRoutine.IsRunning());
    EXPECT_EQ(survivorTicks, 5);
    EXPECT_TRUE(survivorRoutine.IsRunning());
}

// Starts a farewell routine from its own destroy hook; the routine touches the component later.
class Farewell : public Behaviour<Farewell> {
public:
    int* steps = nullptr;
    void OnDestroy() override { StartRoutine(Wave()); }
private:
    // A member coroutine holds the this pointer, not a copy of the component. Every line after the
    // wait therefore depends on the component still existing, and the routine must be dropped
    // before it is freed.
    Routine Wave()
    {
        ++*steps;
        co_await WaitForFrame();
        ++*steps;
        name();   // would read a freed component
    }
};

TEST_F(RoutineTest, RoutineStartedByADestroyHookDiesWithItsComponent)
{
    int steps = 0;
    auto* farewell = engine.CreateGameObject("leaving")->AddComponent<Farewell>();
    farewell->steps = &steps;
    engine.Destroy(farewell->gameObject());
    // The destroy and its hook run within these frames, and the remaining ones would resume Wave
    // if it had been left in the list.
    StepFrames(3);
    EXPECT_EQ(steps, 1) << "it runs up to its first wait, as any start does";
    EXPECT_EQ(engine.routines().RunningCount(), 0);
}

// What a routine does after taking its own object out of the hierarchy.
enum class AfterDeactivating { WaitsAFrame, RunsAChild, AwaitsAHandle, Ends };

// Counts on its very first line, so a child that is started at all, even for one step, shows up in
// steps.
Routine ShortChild(int* steps)
{
    ++*steps;
    co_await WaitForFrame();
    ++*steps;
}

// Each step of the body that should run adds one: before and after the deactivation, 2 in all.
// Reaching the last line, or entering the child, would make it 3 or more.
Routine DeactivateSelf(Component* self, AfterDeactivating then, int* steps, RoutineHandle other)
{
    co_await WaitForFrame();
    ++*steps;
    // This kills the routine while its own body is executing, so its frame has to stay alive until
    // the body reaches its next wait or returns.
    self->gameObject()->SetActive(false);
    ++*steps;   // the body goes on to its next wait
    switch (then) {
    case AfterDeactivating::WaitsAFrame: co_await WaitForFrame(); break;
    case AfterDeactivating::RunsAChild: co_await ShortChild(steps); break;
    case AfterDeactivating::AwaitsAHandle: co_await other; break;
    case AfterDeactivating::Ends: co_return;
    }
    ++*steps;
}

class RoutineSelfDeactivationTest : public RoutineTest, public ::testing::WithParamInterface<AfterDeactivating> {};

// Run under the sanitizer build too: a killed routine's frame must never be touched again.
TEST_P(RoutineSelfDeactivationTest, RoutineThatDeactivatesItsOwnObjectStopsAtItsNextWait)
{
    RoutineHost* host = Host("self");
    RoutineHost* bystander = Host("bystander");
    int steps = 0, otherEnded = -1;
    // Belongs to another object, so the deactivation must not touch it. It ends in frame 30 of the
    // 40 stepped, when a dead routine still listed as waiting for it would be resumed.
    RoutineHandle other = bystander->StartRoutine(WaitGame(0.5f, &otherEnded, &engine.time()));
    host->StartRoutine(DeactivateSelf(host, GetParam(), &steps, other));
    StepFrames(4);
    // Switching the object on again must not revive the routine, even for the child or handle it
    // was about to wait on.
    host->gameObject()->SetActive(true);
    StepFrames(36);
    EXPECT_EQ(steps, 2) << "nothing of the routine runs past its next wait, nor a child it asks for";
    EXPECT_EQ(otherEnded, 30);
    // Both routines must have left the list: the bystander's by finishing, the other by being
    // killed or, in the Ends case, by returning.
    EXPECT_EQ(engine.routines().RunningCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Continuations, RoutineSelfDeactivationTest,
                         ::testing::Values(AfterDeactivating::WaitsAFrame, AfterDeactivating::RunsAChild,
                                           AfterDeactivating::AwaitsAHandle, AfterDeactivating::Ends));

}  // namespace
}  // namespace kestrel::coretest
