// What one battle frame costs with both halves of the large board full: 24 units a side, shooters
// firing, agents avoiding each other, projectiles in flight. The game runs as the binary runs it
// headless; the armies are set up through the automation script's spawn command.
#include <benchmark/benchmark.h>

#include "bench/BattleRig.h"

namespace {

using kestrel::bench::BattleRig;

// One iteration is the first ten seconds of a battle (600 frames at the default speed x2, after the
// two seconds in which the armies close in); "frame" is the CPU time of one of those frames.
void BM_BattleFrame24v24(benchmark::State& state)
{
    constexpr int FRAMES = 600;
    BattleRig rig;
    int units = 0, projectiles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rig.StartBattle();
        units = rig.Units();
        state.ResumeTiming();
        for (int i = 0; i < FRAMES && rig.Fighting(); ++i)
            rig.Frame();
        state.PauseTiming();
        projectiles = rig.Projectiles();
        state.ResumeTiming();
    }
    state.counters["frame"] = benchmark::Counter(double(FRAMES), benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
    state.counters["units"] = units;
    state.counters["projectiles_in_flight"] = projectiles;
}
BENCHMARK(BM_BattleFrame24v24)->Unit(benchmark::kMillisecond);

}  // namespace
