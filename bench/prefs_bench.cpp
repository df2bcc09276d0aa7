// What a save costs (it fsyncs, so it belongs off the per-frame path) and what a read costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/sqlite/SqlitePrefsStore.h"

namespace {
namespace fs = std::filesystem;

// The process id in the name keeps benchmarks running at the same time apart; clearing the path
// first drops what an earlier process with the same id left behind.
struct BenchDir {
    fs::path path = fs::temp_directory_path() / ("kestrel-prefs-bench-" + std::to_string(getpid()));
    BenchDir() { fs::remove_all(path); }
    ~BenchDir() { fs::remove_all(path); }
};

void BM_PrefsSaveFewKeys(benchmark::State& state)
{
    // Declared before the store, so it is destroyed after it and the directory goes last.
    BenchDir dir;
    auto store = kestrel::SqlitePrefsStore::Open(dir.path);
    int32_t i = 0;
    for (auto _ : state) {
        // New values each round, so every save has changes to write: round 3 stores 3, 1.5 and
        // "3".
        ++i;
        store->SetInt("music_volume", i);
        store->SetFloat("sensitivity", float(i) * 0.5f);
        store->SetString("last_deck", std::to_string(i));
        benchmark::DoNotOptimize(store->Save());
    }
}
BENCHMARK(BM_PrefsSaveFewKeys);

void BM_PrefsSaveNoChange(benchmark::State& state)
{
    BenchDir dir;
    auto store = kestrel::SqlitePrefsStore::Open(dir.path);
    store->SetInt("music_volume", 3);
    // Saves the pending value before timing starts, so the timed saves find nothing changed.
    store->Save();
    for (auto _ : state)
        benchmark::DoNotOptimize(store->Save());
}
BENCHMARK(BM_PrefsSaveNoChange);

void BM_PrefsGetInt(benchmark::State& state)
{
    kestrel::MemoryPrefsStore store;
    for (int k = 0; k < 100; ++k)
        store.SetInt("key" + std::to_string(k), k);
    // Built once outside the loop, so the timing covers the lookup among 100 keys.
    const std::string key = "key42";
    for (auto _ : state)
        benchmark::DoNotOptimize(store.GetInt(key));
}
BENCHMARK(BM_PrefsGetInt);

}  // namespace
