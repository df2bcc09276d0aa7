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
#include <unordered_set>

#include "tests/support/BattleRig.h"
#include "engine/sdl/SdlFonts.h"
#include "engine/sdl/SoftwareFrame.h"
#include "view/GameView.h"

namespace {

using kestrel::testing::BattleRig;

double ResidentMiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// Counts what it is given and draws nothing: the view's CPU cost alone. Keeping pictures as the
// window does, it counts a shown picture as its quad and a picture's shapes when it is first drawn.
class CountingPainter : public kestrel::Painter {
public:
    explicit CountingPainter(float scale = 0.5f, bool keeps = false) : scale(scale), keeps(keeps) {}
    void Triangles(const kestrel::PaintVertex*, int count) override { vertices += count; }
    void DrawText(std::string_view, const kestrel::Rect&, const kestrel::TextStyle&) override { ++texts; }
    float PixelScale() const override { return scale; }
    bool KeepsPictures() const override { return keeps; }
    bool ShowPicture(uint64_t key, const kestrel::PicturePlace&) override
    {
        if (!kept.contains(key))
            return false;
        vertices += 6;
        return true;
    }
    void BeginPicture(uint64_t key) override { kept.insert(key), ++pictures; }
    long vertices = 0, texts = 0, pictures = 0;

private:
    float scale;
    bool keeps;
    std::unordered_set<uint64_t> kept;
};

// A full-board battle in progress.
struct DrawRig : BattleRig {
    explicit DrawRig(bool windowed) : BattleRig(windowed) { StartBattle(); }
};

// Steps the battle outside the timing and draws each frame into the counting painter.
void DrawFrames(benchmark::State& state, DrawRig& rig, TovikKestrel::view::GameView& view, CountingPainter& painter)
{
    for (auto _ : state) {
        state.PauseTiming();
        rig.Game().StepFrame();
        state.ResumeTiming();
        view.Draw(painter);
    }
    state.counters["vertices_per_frame"] = double(painter.vertices) / double(state.iterations());
    if (painter.KeepsPictures())
        state.counters["pictures_drawn"] = double(painter.pictures);
    state.counters["texts_per_frame"] = double(painter.texts) / double(state.iterations());
}

void BM_ViewDrawBattle24v24(benchmark::State& state)
{
    DrawRig rig(false);
    TovikKestrel::view::GameView view(rig.Game().engine());
    CountingPainter painter;
    DrawFrames(state, rig, view, painter);
    state.counters["rss_MiB"] = ResidentMiB();
}
BENCHMARK(BM_ViewDrawBattle24v24)->Unit(benchmark::kMillisecond);

// The same, with the window's edges and kept pictures at the size xvfb-run's screen gives it (921 px
// high): what the GL driver is sent, whose main-thread cost goes with the vertex count. The
// background layer is counted although the window keeps it as a picture; the store of pictures
// has no bound here (the window's is 4 MiB).
void BM_ViewDrawBattle24v24AsWindow(benchmark::State& state)
{
    DrawRig rig(false);
    TovikKestrel::view::GameView view(rig.Game().engine());
    CountingPainter painter(921.0f / 1920.0f, true);
    painter.SetSmoothEdgesFrom(10);
    painter.SetSteppedEdges(true);
    DrawFrames(state, rig, view, painter);
}
BENCHMARK(BM_ViewDrawBattle24v24AsWindow)->Unit(benchmark::kMillisecond);

void BM_SoftwareFrameBattle24v24(benchmark::State& state)
{
    DrawRig rig(false);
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
    DrawRig rig(true);
    for (auto _ : state)
        rig.Game().StepFrame();
    state.counters["rss_MiB"] = ResidentMiB();
}
BENCHMARK(BM_WindowFrameBattle24v24)->Unit(benchmark::kMillisecond)->Iterations(600);   // the main thread
BENCHMARK(BM_WindowFrameBattle24v24)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(600);

}  // namespace
