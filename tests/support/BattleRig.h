#pragma once
// The game as the binary runs it, set up for a full-board battle: level 40 (the 6 × 4 board), both
// halves filled through the automation script's spawn command (shooters in the back rows,
// attackers in front), units too tough to die during a measurement. Headless, or in the window.
// The benchmarks measure with it; the allocation test runs its battle frame.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/AutomationScript.h"
#include "game/board/Board.h"
#include "game/board/Grid.h"
#include "game/board/Player.h"
#include "game/match/GameManager.h"

namespace kestrel::testing {

class BattleRig {
public:
    explicit BattleRig(bool windowed = false)
        : dataDir(std::filesystem::temp_directory_path() / ("kestrel-battle-rig-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(dataDir);
        // No ads: a full-screen one would cover the battle that is measured.
        std::vector<std::string> args{"--seed", "1", "--data-dir", dataDir.string(), "--ad-network", "fill=0"};
        if (!windowed)
            args.insert(args.begin(), "--headless");
        app = std::make_unique<app::App>(app::CommandLine::Parse(args));
        if (auto error = app->SetUp())
            throw std::runtime_error(*error);
        if (windowed)
            if (std::string error = app->OpenWindow(); !error.empty())
                throw std::runtime_error(error);
        script = std::make_unique<app::AutomationScript>(*app);
        Must("pref set CurrentLevel int 40");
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

    // A fresh level with both halves full, the battle started and run until the armies have closed in.
    void StartBattle()
    {
        FillBoard();
        Engine::Scope scope(app->engine());
        TovikKestrel::GameManager* gm = Manager();
        for (auto* roster : {&gm->friends, &gm->enemies})
            for (auto& p : *roster)
                p->SetCurrentHealth(1000000);
        gm->OnStartGame();
        while (gm->state == TovikKestrel::GameManager::State::StartWait)
            app->StepFrame();
        for (int i = 0; i < 120; ++i)   // two seconds: the armies close in
            app->StepFrame();
    }

    // A fresh level in preparation with both halves full and the units started.
    void FillBoard()
    {
        Engine& e = app->engine();
        Must("pref set PlayerPositions string ");   // both armies come from the spawns below
        Must("pref set EnemyPositions string ");
        e.scenes().LoadScene(e.scenes().ActiveSceneName());
        app->StepFrame();
        Must("press PopupFreeCharacterClose");   // a set-up popup would cover the battle
        Must("press PopupExtraCoinsClose");
        Engine::Scope scope(e);
        TovikKestrel::GameManager* gm = Manager();
        const int cells = gm->board->CellCount();
        for (TovikKestrel::Side side : TovikKestrel::BOTH_SIDES)
            for (int cell = 0; cell < cells; ++cell) {
                if (gm->board->GridAt(cell, side)->player)
                    continue;
                const bool isEnemy = side == TovikKestrel::Side::Enemy;
                const int id = cell < cells / 2 ? 251 + cell % 3 : 201 + cell % 3;
                Must(std::string("spawn ") + (isEnemy ? "enemy " : "friend ") + std::to_string(id) + " " +
                     std::to_string(cell));
            }
        app->StepFrame();   // start-up of the units
    }

    bool Fighting()
    {
        Engine::Scope scope(app->engine());
        TovikKestrel::GameManager* gm = Manager();
        return gm && gm->state == TovikKestrel::GameManager::State::Playing;
    }
    int Units()
    {
        Engine::Scope scope(app->engine());
        TovikKestrel::GameManager* gm = Manager();
        return gm ? int(gm->friends.size() + gm->enemies.size()) : 0;
    }
    // The world positions of the units of both sides, friends first.
    std::vector<Vector3> UnitPositions(int& friends)
    {
        Engine::Scope scope(app->engine());
        TovikKestrel::GameManager* gm = Manager();
        std::vector<Vector3> out;
        for (auto& p : gm->friends)
            out.push_back(p->transform().position());
        friends = int(out.size());
        for (auto& p : gm->enemies)
            out.push_back(p->transform().position());
        return out;
    }
    int Projectiles()
    {
        int n = 0;
        app->engine().ForEachObject([&](GameObject* o) { n += o->name.ends_with(" Shot") && o->activeInHierarchy(); });
        return n;
    }
    void Frame() { app->StepFrame(); }
    app::App& Game() { return *app; }

private:
    TovikKestrel::GameManager* Manager() { return app->engine().Instance<TovikKestrel::GameManager>(); }
    void Must(const std::string& line)
    {
        if (std::string error = script->Execute(line); !error.empty())
            throw std::runtime_error(line + ": " + error);
    }
    std::filesystem::path dataDir;
    std::unique_ptr<app::App> app;
    std::unique_ptr<app::AutomationScript> script;
};

}  // namespace kestrel::testing
