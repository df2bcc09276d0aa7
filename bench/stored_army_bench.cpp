// What loading a level costs with a stored army of many records stacked on one cell (a damaged or
// hostile store): the cost must grow in step with the records, never faster. One iteration loads
// the game scene with the list in the store and steps the frame that places it.
#include <benchmark/benchmark.h>

#include <string>

#include "app/AutomationScript.h"
#include "tests/support/BattleRig.h"

namespace {

using kestrel::testing::BattleRig;

void BM_LoadStackedArmy(benchmark::State& state)
{
    BattleRig rig;
    std::string army;
    for (long i = 0; i < state.range(0); ++i)
        army += "{\"playerId\":201,\"row\":0,\"col\":0}|";
    kestrel::Engine& e = rig.Game().engine();
    for (auto _ : state) {
        state.PauseTiming();
        e.prefs().SetString("PlayerPositions", army);
        state.ResumeTiming();
        e.scenes().LoadScene(e.scenes().ActiveSceneName());
        rig.Game().StepFrame();
    }
    state.SetComplexityN(state.range(0));
    state.counters["records"] = double(state.range(0));
}
BENCHMARK(BM_LoadStackedArmy)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
