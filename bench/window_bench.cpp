// What drawing costs during a full-board battle (24 units a side on the large board, shooters
// firing): the view's own work onto a painter that keeps nothing, a whole 1080 x 1920 frame through
// SDL's software renderer (the screenshot path), and, where there is a display (xvfb-run -a), the
// game's real window: events, the frame step, drawing and presenting. Process CPU time per frame,
// and the memory the process holds.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/App.h"
#include "app/AutomationScript.h"
#include "engine/sdl/SdlFonts.h"
#include "engine/sdl/SoftwareFrame.h"
#include "game/board/Board.h"
#include "game/board/Grid.h"
#include "game/board/Player.h"
#include "game/match/GameManager.h"
#include "view/GameView.h"

namespace {

using kestrel::app::App;
using kestrel::app::AutomationScript;
using TovikKestrel::GameManager;

double ResidentMiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// Counts what it is given and draws nothing: the view's CPU cost alone.
class CountingPainter : public kestrel::Painter {
public:
    void Triangles(const kestrel::PaintVertex*, int count) override { vertices += count; }
    void DrawText(std::string_view, const kestrel::Rect&, const kestrel::TextStyle&) override { ++texts; }
    float PixelScale() const override { return 0.5f; }
    long vertices = 0, texts = 0;
};

class BattleRig {
public:
    explicit BattleRig(bool windowed)
        : dataDir(std::filesystem::temp_directory_path() / ("kestrel-window-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(dataDir);
        std::vector<std::string> args{"--seed", "1", "--data-dir", dataDir.string()};
        if (!windowed)
            args.insert(args.begin(), "--headless");
        app = std::make_unique<App>(kestrel::app::CommandLine::Parse(args));
        if (auto error = app->SetUp())
            throw std::runtime_error(*error);
        if (windowed)
            if (std::string error = app->OpenWindow(); !error.empty())
                throw std::runtime_error(error);
        script = std::make_unique<AutomationScript>(*app);
        Must("pref set CurrentLevel int 40");   // the 6 × 4 board
        Must("pref set tutoCheckPoint int 3");
        Must("until scene LumoMyLevel");
        Must("press PopupFreeCharacterClose");
        Must("press PopupExtraCoinsClose");
        kestrel::Engine& e = app->engine();
        {
            kestrel::Engine::Scope scope(e);
            GameManager* gm = e.Instance<GameManager>();
            const int cells = gm->board->CellCount();
            for (bool isEnemy : {false, true})
                for (int cell = 0; cell < cells; ++cell) {
                    if (gm->board->GridAt(cell, isEnemy)->player)
                        continue;
                    const int id = cell < cells / 2 ? 251 + cell % 3 : 201 + cell % 3;
                    Must(std::string("spawn ") + (isEnemy ? "enemy " : "friend ") + std::to_string(id) + " " +
                         std::to_string(cell));
                }
        }
        app->StepFrame();
        {
            kestrel::Engine::Scope scope(e);
            GameManager* gm = e.Instance<GameManager>();
            for (auto* roster : {&gm->friends, &gm->enemies})
                for (auto& p : *roster)
                    p->SetCurrentHealth(1000000);   // a battle that lasts the measurement
            gm->OnStartGame();
        }
        for (int i = 0; i < 150; ++i)   // the armies close in
            app->StepFrame();
    }
    ~BattleRig()
    {
        script.reset();
        app.reset();
        std::filesystem::remove_all(dataDir);
    }
    App& Game() { return *app; }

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

void BM_ViewDrawBattle24v24(benchmark::State& state)
{
    BattleRig rig(false);
    TovikKestrel::view::GameView view(rig.Game().engine());
    CountingPainter painter;
    for (auto _ : state) {
        state.PauseTiming();
        rig.Game().StepFrame();
        state.ResumeTiming();
        view.Draw(painter);
    }
    state.counters["vertices_per_frame"] = double(painter.vertices) / double(state.iterations());
    state.counters["texts_per_frame"] = double(painter.texts) / double(state.iterations());
    state.counters["rss_MiB"] = ResidentMiB();
}
BENCHMARK(BM_ViewDrawBattle24v24)->Unit(benchmark::kMillisecond);

void BM_SoftwareFrameBattle24v24(benchmark::State& state)
{
    BattleRig rig(false);
    std::string error;
    auto fonts = kestrel::SdlFonts::Open(error);
    auto frame = fonts ? kestrel::SoftwareFrame::Create(*fonts, error) : nullptr;
    if (!frame) {
        state.SkipWithError(error.c_str());
        return;
    }
    TovikKestrel::view::GameView view(rig.Game().engine());
    for (auto _ : state) {
        state.PauseTiming();
        rig.Game().StepFrame();
        state.ResumeTiming();
        view.Draw(frame->Begin());
        frame->End();
    }
    state.counters["rss_MiB"] = ResidentMiB();
}
BENCHMARK(BM_SoftwareFrameBattle24v24)->Unit(benchmark::kMillisecond);

// The whole windowed frame, paced by the window (60 a second): the main thread's CPU time, and the
// process's, in which the threads of a software GL driver count too.
void BM_WindowFrameBattle24v24(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return;
    }
    BattleRig rig(true);
    for (auto _ : state)
        rig.Game().StepFrame();
    state.counters["rss_MiB"] = ResidentMiB();
}
BENCHMARK(BM_WindowFrameBattle24v24)->Unit(benchmark::kMillisecond)->Iterations(600);   // the main thread
BENCHMARK(BM_WindowFrameBattle24v24)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(600);

}  // namespace
