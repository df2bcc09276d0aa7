// What one battle frame costs with both halves of the large board full: 24 units a side, shooters
// firing, agents avoiding each other, projectiles in flight; and what a frame costs when nothing
// moves (the same board in preparation). The game runs as the binary runs it headless; the armies
// are set up through the automation script's spawn command.
//
// Each figure comes with a reference measured in the same run: a bare loop that moves the same 48
// points toward their nearest enemy, so that a loaded machine still gives a ratio that means something.
#include <benchmark/benchmark.h>

#include <time.h>

#include <limits>
#include <vector>

#include "tests/support/BattleRig.h"
#include "tests/support/CountingAllocator.h"   // every allocation counts: the figures say how many a frame makes

namespace {

using kestrel::Vector3;
using kestrel::testing::BattleRig;

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One frame of the bare loop: every point steps toward the nearest point of the other side.
void BareFrame(std::vector<Vector3>& points, int friends, float step)
{
    const int n = int(points.size());
    for (int i = 0; i < n; ++i) {
        const bool isFriend = i < friends;
        float best = std::numeric_limits<float>::max();
        Vector3 target = points[i];
        for (int j = isFriend ? friends : 0; j < (isFriend ? n : friends); ++j) {
            const float d = (points[j] - points[i]).SqrMagnitude();
            if (d < best) {
                best = d;
                target = points[j];
            }
        }
        const Vector3 d = target - points[i];
        const float length = d.Magnitude();
        points[i] = length <= step ? target : points[i] + d * (step / length);
    }
}

// CPU seconds per frame of the bare loop over these points.
double BareFrameSeconds(std::vector<Vector3> points, int friends)
{
    constexpr int FRAMES = 20000;
    const double start = ThreadCpuSeconds();
    for (int f = 0; f < FRAMES; ++f) {
        BareFrame(points, friends, 3.5f * 2.0f / 60.0f);
        benchmark::DoNotOptimize(points.data());
        benchmark::ClobberMemory();
    }
    return (ThreadCpuSeconds() - start) / FRAMES;
}

void Report(benchmark::State& state, double frameSeconds, double bareSeconds)
{
    state.counters["frame_us"] = frameSeconds * 1e6;
    state.counters["bare_loop_us"] = bareSeconds * 1e6;
    state.counters["x_bare_loop"] = bareSeconds > 0 ? frameSeconds / bareSeconds : 0;
}

// One iteration is the first ten seconds of a battle (600 frames at the default speed x2, after the
// two seconds in which the armies close in); "frame_us" is the CPU time of one of those frames.
void BM_BattleFrame24v24(benchmark::State& state)
{
    constexpr int FRAMES = 600;
    BattleRig rig;
    int units = 0, projectiles = 0, friends = 0, frames = 0;
    double cpu = 0;
    long allocated = 0;
    std::vector<Vector3> points;
    for (auto _ : state) {
        state.PauseTiming();
        rig.StartBattle();
        units = rig.Units();
        points = rig.UnitPositions(friends);
        state.ResumeTiming();
        const long allocatedBefore = kestrel::testing::AllocationCount();
        const double start = ThreadCpuSeconds();
        for (int i = 0; i < FRAMES && rig.Fighting(); ++i, ++frames)
            rig.Frame();
        cpu += ThreadCpuSeconds() - start;
        allocated += kestrel::testing::AllocationCount() - allocatedBefore;
        state.PauseTiming();
        projectiles = rig.Projectiles();
        state.ResumeTiming();
    }
    Report(state, frames ? cpu / frames : 0, BareFrameSeconds(points, friends));
    state.counters["allocations_per_frame"] = frames ? double(allocated) / frames : 0;
    state.counters["units"] = units;
    state.counters["projectiles_in_flight"] = projectiles;
}
BENCHMARK(BM_BattleFrame24v24)->Unit(benchmark::kMillisecond);

// The same full board before the battle: nobody moves, and no routine is due in most frames.
void BM_PreparationFrame24v24(benchmark::State& state)
{
    BattleRig rig;
    rig.FillBoard();
    for (int i = 0; i < 60; ++i)   // past the units' start-up
        rig.Frame();
    int friends = 0;
    std::vector<Vector3> points = rig.UnitPositions(friends);
    long frames = 0;
    const long allocatedBefore = kestrel::testing::AllocationCount();
    const double start = ThreadCpuSeconds();
    for (auto _ : state) {
        rig.Frame();
        ++frames;
    }
    const double cpu = ThreadCpuSeconds() - start;
    const long allocated = kestrel::testing::AllocationCount() - allocatedBefore;
    Report(state, frames ? cpu / double(frames) : 0, BareFrameSeconds(points, friends));
    state.counters["allocations_per_frame"] = frames ? double(allocated) / double(frames) : 0;
    state.counters["units"] = rig.Units();
}
BENCHMARK(BM_PreparationFrame24v24)->Unit(benchmark::kMicrosecond);

}  // namespace
