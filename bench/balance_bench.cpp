// What one balance parameter read costs: every getter looks at the remote switch and then reads its
// value, from the local store or from the remote values, on every call.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "game/balance/GameBalance.h"
#include "sdk/remote_config/RemoteValueSource.h"

namespace {

void ReadParameter(benchmark::State& state, const char* useLocal)
{
    kestrel::Engine engine;
    kestrel::Engine::Scope scope(engine);
    kestrel::sdk::FixedRemoteValues remote;
    remote.values["UseLocalGameBalance"] = useLocal;
    remote.values["EnemyHealthAdjustFactor"] = "1.25";
    engine.SetService<kestrel::sdk::RemoteValueSource>(&remote);
    auto* balance = engine.CreateGameObject("GameBalance")->AddComponent<TovikKestrel::GameBalance>();
    balance->SetEnemyHealthAdjustFactor(0.75f);   // the local value
    float sum = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sum += balance->EnemyHealthAdjustFactor());
}

void BM_BalanceReadLocal(benchmark::State& state) { ReadParameter(state, "1"); }
void BM_BalanceReadRemote(benchmark::State& state) { ReadParameter(state, "0"); }
BENCHMARK(BM_BalanceReadLocal);
BENCHMARK(BM_BalanceReadRemote);

}  // namespace
