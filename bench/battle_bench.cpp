// What one battle frame costs with both halves of the large board full: 24 units a side, shooters
// firing, agents avoiding each other, projectiles in flight. The game runs as the binary runs it
// headless; the armies are set up through the automation script's spawn command.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/App.h"
#include "app/AutomationScript.h"
#include "game/board/Board.h"
#include "game/board/Grid.h"
#include "game/board/Player.h"
#include "game/match/GameManager.h"

namespace {

using kestrel::app::App;
using kestrel::app::AutomationScript;
using TovikKestrel::GameManager;

class BattleRig {
public:
    BattleRig() : dataDir(std::filesystem::temp_directory_path() / ("kestrel-battle-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(dataDir);
        auto options = kestrel::app::CommandLine::Parse({"--headless", "--seed", "1", "--data-dir", dataDir.string()});
        app = std::make_unique<App>(options);
        if (auto error = app->SetUp())
            throw std::runtime_error(*error);
        script = std::make_unique<AutomationScript>(*app);
        Must("pref set CurrentLevel int 40");   // the 6 × 4 board
        Must("pref set tutoCheckPoint int 3");
        Must("pref set IsLastRoundWin int 0");   // the opponent keeps its army and is ready at once
        Must("until scene LumoMyLevel");
    }
    ~BattleRig()
    {
        script.reset();
        app.reset();
        std::filesystem::remove_all(dataDir);
    }

    // Fills both halves (attackers in the front rows, shooters behind), starts the battle and runs it
    // until the armies have closed in.
    void StartBattle()
    {
        kestrel::Engine& e = app->engine();
        Must("pref set PlayerPositions string ");   // both armies come from the spawns below
        Must("pref set EnemyPositions string ");
        e.scenes().LoadScene(e.scenes().ActiveSceneName());   // a fresh level
        app->StepFrame();
        kestrel::Engine::Scope scope(e);
        GameManager* gm = e.Instance<GameManager>();
        const int cells = gm->board->CellCount();
        for (bool isEnemy : {false, true})
            for (int cell = 0; cell < cells; ++cell) {
                if (gm->board->GridAt(cell, isEnemy)->player)
                    continue;   // a unit the level placed itself
                const int id = cell < cells / 2 ? 251 + cell % 3 : 201 + cell % 3;   // shooters behind
                Must(std::string("spawn ") + (isEnemy ? "enemy " : "friend ") + std::to_string(id) + " " +
                     std::to_string(cell));
            }
        app->StepFrame();   // start-up of the units
        for (auto* roster : {&gm->friends, &gm->enemies})
            for (auto& p : *roster)
                p->SetCurrentHealth(1000000);   // long enough for any measurement
        gm->OnStartGame();
        while (gm->state == GameManager::State::StartWait)
            app->StepFrame();
        for (int i = 0; i < 120; ++i)   // two seconds: the armies close in
            app->StepFrame();
    }
    bool Fighting()
    {
        kestrel::Engine::Scope scope(app->engine());
        GameManager* gm = app->engine().Instance<GameManager>();
        return gm && gm->state == GameManager::State::Playing;
    }
    int Units()
    {
        kestrel::Engine::Scope scope(app->engine());
        GameManager* gm = app->engine().Instance<GameManager>();
        return int(gm->friends.size() + gm->enemies.size());
    }
    int Projectiles()
    {
        int n = 0;
        app->engine().ForEachObject([&](kestrel::GameObject* o) { n += o->name.ends_with(" Shot") && o->activeInHierarchy(); });
        return n;
    }
    void Frame() { app->StepFrame(); }

private:
    void Must(const std::string& line)
    {
        if (std::string error = script->Execute(line); !error.empty())
            throw std::runtime_error(line + ": " + error);
    }
    std::filesystem::path dataDir;
    std::unique_ptr<App> app;
    std::unique_ptr<AutomationScript> script;
};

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
