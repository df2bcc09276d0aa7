// What one frame of the engine costs with a board's worth of objects and routines: 200 objects with
// a per-frame hook, 100 routines pulsing every 0.05 s of game time.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/routine/Routine.h"

namespace {

class Ticker : public kestrel::Behaviour<Ticker> {
public:
    int ticks = 0;
    void Update() override { ++ticks; }
};

kestrel::Routine Pulse(int* beats)
{
    for (;;) {
        co_await kestrel::WaitForSeconds(0.05f);
        ++*beats;
    }
}

void BM_Frame200Objects100Routines(benchmark::State& state)
{
    constexpr double FRAME = 1.0 / 60.0;
    kestrel::Engine engine;
    kestrel::Engine::Scope scope(engine);
    std::vector<Ticker*> tickers;
    for (int i = 0; i < 200; ++i)
        tickers.push_back(engine.CreateGameObject("unit" + std::to_string(i))->AddComponent<Ticker>());
    int beats = 0;
    for (int i = 0; i < 100; ++i)
        tickers[i]->StartRoutine(Pulse(&beats));
    engine.Step(FRAME);   // the Start hooks, outside the measurement

    for (auto _ : state)
        engine.Step(FRAME);

    benchmark::DoNotOptimize(beats);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["routines"] = double(engine.routines().RunningCount());
}
BENCHMARK(BM_Frame200Objects100Routines);

}  // namespace
