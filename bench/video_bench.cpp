// What the cross-promotion panel's video costs per frame: decoding (the player's update on the main
// thread, a 320 x 180 video at 30 pictures a second scaled to the panel's largest size, in a 60 Hz
// frame loop) and showing (one new picture copied and drawn into a 1080 x 1920 software frame,
// against the same frame without it). Process CPU time per frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/sdl/SdlFonts.h"
#include "engine/sdl/SoftwareFrame.h"
#include "engine/video/VideoPlayer.h"
#include "engine/video/ffmpeg/FfmpegVideoDecoder.h"
#include "tests/support/DrainUntil.h"
#include "tests/support/video/TestVideo.h"

namespace {

namespace fs = std::filesystem;

fs::path BenchVideo()
{
    static const fs::path path = [] {
        fs::path p = fs::temp_directory_path() / ("kestrel-bench-video-" + std::to_string(::getpid()) + ".mp4");
        kestrel::testing::WriteTestVideo(p, {.frames = 90, .width = 320, .height = 180, .fps = 30});
        return p;
    }();
    return path;
}

void BM_VideoPlayerFrame(benchmark::State& state)
{
    kestrel::Engine engine;
    kestrel::Engine::Scope scope(engine);
    kestrel::FfmpegVideoBackend backend;
    engine.SetService<kestrel::VideoBackend>(&backend);
    auto* player = engine.CreateGameObject("Video")->AddComponent<kestrel::VideoPlayer>();
    player->url = "file://" + BenchVideo().string();
    player->isLooping = true;
    player->maxWidth = 560;   // the panel's surface, twice over
    player->maxHeight = 292;
    player->Play();
    if (!kestrel::testing::DrainUntil(engine.mainThread(), [&] { return player->isPlaying(); })) {
        state.SkipWithError("the video did not prepare");
        return;
    }
    const int64_t before = player->decodedFrames();
    for (auto _ : state)
        engine.Step(1.0 / 60.0);
    state.counters["pictures_per_frame"] = double(player->decodedFrames() - before) / double(state.iterations());
    state.counters["width"] = player->texture()->width;
    state.counters["height"] = player->texture()->height;
}
BENCHMARK(BM_VideoPlayerFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// arg 0: the frame alone; arg 1: with a new 519 x 292 picture drawn over 260 x 146 reference pixels.
void BM_SoftwareFrameVideoPicture(benchmark::State& state)
{
    std::string error;
    auto fonts = kestrel::SdlFonts::Open(error);
    auto frame = fonts ? kestrel::SoftwareFrame::Create(*fonts, error) : nullptr;
    if (!frame) {
        state.SkipWithError(error.c_str());
        return;
    }
    kestrel::PixelImage picture;
    picture.width = 519;
    picture.height = 292;
    picture.rgba.assign(size_t(picture.width) * size_t(picture.height) * 4, 200);
    for (auto _ : state) {
        kestrel::Painter& painter = frame->Begin();
        if (state.range(0)) {
            ++picture.serial;   // a new picture every frame: copied in, then drawn
            painter.DrawPixels({50, 300, 260, 146}, picture, {1, 1, 1, 1});
        }
        frame->End();
    }
}
BENCHMARK(BM_SoftwareFrameVideoPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
