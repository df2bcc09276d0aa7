/*
 * Runs a video player against real files that are written to a temporary folder and decoded with
 * FFmpeg. Preparing happens on a worker, so its outcome has to be drained from the engine's
 * main-thread queue before anything is checked. After that, fixed engine steps stand in for real
 * time, and the picture on show is recognised by its colour. The fixture's counters collect what
 * the players' callbacks report. A last test checks the address rule alone, with no engine.
 */
#include "engine/video/VideoPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/video/ffmpeg/FfmpegVideoDecoder.h"
#include "tests/support/DrainUntil.h"
#include "tests/support/video/TestVideo.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using testing::TestColour;
constexpr double FRAME = 1.0 / 60.0;

// Judges a picture by its middle pixel, at four bytes a pixel: for 32 by 24 that is byte (12 * 32
// + 16) * 4 = 1600. The wide limits leave room for the colour shift of lossy compression. A colour
// that fits none fails the test and still returns Blue.
TestColour ColourOf(const PixelImage& image)
{
    const size_t centre = (size_t(image.height / 2) * size_t(image.width) + size_t(image.width / 2)) * 4;
    const uint8_t r = image.rgba[centre], g = image.rgba[centre + 1], b = image.rgba[centre + 2];
    if (r > 180 && g < 90 && b < 90)
        return TestColour::Red;
    if (g > 180 && r < 90 && b < 90)
        return TestColour::Green;
    EXPECT_TRUE(b > 180 && r < 90 && g < 90) << "not a test colour: " << int(r) << "," << int(g) << "," << int(b);
    return TestColour::Blue;
}

class VideoPlayerTest : public ::testing::Test {
protected:
    VideoPlayerTest()
    {
        engine.SetService<VideoBackend>(&backend);
        // The process id and test name keep runs side by side out of each other's folder.
        folder = fs::temp_directory_path() / ("kestrel-video-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    ~VideoPlayerTest() override { fs::remove_all(folder); }

    fs::path MakeVideo(const std::string& name, testing::TestVideoShape shape = {})
    {
        fs::path path = folder / name;
        EXPECT_EQ(testing::WriteTestVideo(path, shape), "");
        return path;
    }
    // The callbacks add to the fixture's counters, so with several players in a test the figures
    // are sums unless the test clears them.
    VideoPlayer* MakePlayer(const std::string& url)
    {
        auto* p = engine.CreateGameObject("Video")->AddComponent<VideoPlayer>();
        p->url = url;
        p->prepareCompleted.Add([this](VideoPlayer*) { ++prepared; });
        p->errorReceived.Add([this](VideoPlayer*, const std::string& message) { errors.push_back(message); });
        return p;
    }
    // Prepares and waits, as a headless frame loop does, for the worker's outcome.
    void PrepareAndWait(VideoPlayer* p)
    {
        p->Prepare();
        // A failed ASSERT leaves just this helper, not the calling test, so callers check the
        // status themselves.
        ASSERT_TRUE(kestrel::testing::DrainUntil(engine.mainThread(), [p] {
            return p->status() != VideoPlayer::Status::Preparing;
        }));
    }
    void StepSeconds(double seconds)
    {
        // The added half rounds to the nearest whole step: 1/30 s gives 2.5, cut to 2 steps, even
        // if the division lands just under 2.
        for (int i = 0; i < int(seconds / FRAME + 0.5); ++i)
            engine.Step(FRAME);
    }

    Engine engine;
    // Built from the engine, so it has to be declared after it.
    Engine::Scope scope{engine};
    FfmpegVideoBackend backend;
    fs::path folder;
    int prepared = 0;
    std::vector<std::string> errors;
};

TEST_F(VideoPlayerTest, PreparesOnAWorkerThenPlaysPicturesInTimeAndLoops)
{
    const fs::path file = MakeVideo("six.mp4", {.frames = 6, .width = 64, .height = 48, .fps = 30});
    VideoPlayer* player = MakePlayer("file://" + file.string());
    player->isLooping = true;
    player->maxWidth = 32;
    player->Prepare();
    EXPECT_EQ(prepared, 0);   // the outcome never arrives inside the call
    ASSERT_TRUE(kestrel::testing::DrainUntil(engine.mainThread(), [&] { return prepared == 1; }));
    ASSERT_TRUE(player->texture());
    // Held by reference on purpose: the later checks see new pictures because the player refills
    // this same image, and the serial tells one filling from the next.
    const PixelImage& picture = *player->texture();
    EXPECT_EQ(picture.width, 32);   // scaled to fit, shape kept
    EXPECT_EQ(picture.height, 24);
    EXPECT_EQ(ColourOf(picture), TestColour::Red);
    EXPECT_EQ(player->decodedFrames(), 1);

    player->Play();
    const uint64_t serial = picture.serial;
    StepSeconds(1.0 / 30.0);   // one picture's time later: the second picture
    EXPECT_EQ(ColourOf(picture), TestColour::Green);
    EXPECT_GT(picture.serial, serial);
    StepSeconds(1.0);          // 30 pictures at 30 a second over a 6-picture loop
    EXPECT_TRUE(player->isPlaying());
    // One picture from preparing, one after the first 1/30 s and 30 in the following second make
    // 32. The tolerance of one covers a picture that falls on the edge of a step.
    EXPECT_NEAR(double(player->decodedFrames()), 32.0, 1.0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(VideoPlayerTest, PlayingOnceStopsAtTheLastPicture)
{
    const fs::path file = MakeVideo("five.mp4", {.frames = 5});
    VideoPlayer* player = MakePlayer(file.string());   // a plain path works too
    PrepareAndWait(player);
    player->Play();
    StepSeconds(1.0);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->decodedFrames(), 5);
    // The pictures count from 0, so index 4 is the fifth, and it stays on show after playing ends.
    EXPECT_EQ(ColourOf(*player->texture()), testing::TestVideoColour(4));
}

TEST_F(VideoPlayerTest, AFileThatIsNoVideoReportsAnErrorOnTheMainThread)
{
    const fs::path file = folder / "notes.mp4";
    std::ofstream(file) << "this is a text, not a video";
    // In turn: a file that exists but holds text, a path with no file, a web address and an empty
    // address. All four must end the same way, with one error and no texture.
    struct Case { std::string url; } cases[] = {{"file://" + file.string()}, {(folder / "missing.mp4").string()},
                                                {"https://example.invalid/a.mp4"}, {""}};
    for (const Case& c : cases) {
        errors.clear();
        VideoPlayer* player = MakePlayer(c.url);
        PrepareAndWait(player);
        EXPECT_EQ(player->status(), VideoPlayer::Status::Failed) << c.url;
        EXPECT_EQ(errors.size(), 1u) << c.url;
        EXPECT_FALSE(player->texture()) << c.url;
        player->Play();   // nothing to play; asks again and fails again, without a crash
        PrepareAndWait(player);
        EXPECT_FALSE(player->isPlaying());
    }
    EXPECT_EQ(prepared, 0);
}

TEST_F(VideoPlayerTest, ACutFilePlaysWhatItHoldsOrReportsAnError)
{
    const fs::path whole = MakeVideo("whole.mp4", {.frames = 30, .width = 64, .height = 48, .fps = 30, .indexFirst = true});
    const fs::path indexLast = MakeVideo("last.mp4", {.frames = 30, .width = 64, .height = 48, .fps = 30, .indexFirst = false});
    auto cut = [&](const fs::path& from, const std::string& name) {
        fs::path to = folder / name;
        fs::copy_file(from, to);
        // Keeps the first six tenths of the bytes, so 10000 become 6000. The copy is cut and the
        // source stays whole.
        fs::resize_file(to, fs::file_size(from) * 6 / 10);
        return to;
    };
    // The index names every picture but the data stops part way: what is there plays, then it ends.
    VideoPlayer* headed = MakePlayer(cut(whole, "cut-index-first.mp4").string());
    PrepareAndWait(headed);
    ASSERT_EQ(headed->status(), VideoPlayer::Status::Prepared);
    headed->Play();
    // The whole video lasts one second, so two are enough to reach the end of whatever is left.
    StepSeconds(2.0);
    EXPECT_FALSE(headed->isPlaying());
    EXPECT_GE(headed->decodedFrames(), 5);
    EXPECT_LT(headed->decodedFrames(), 30);

    // The index was at the end, so nothing of it survives: an error, never a crash.
    errors.clear();
    VideoPlayer* tailless = MakePlayer(cut(indexLast, "cut-index-last.mp4").string());
    PrepareAndWait(tailless);
    EXPECT_EQ(tailless->status(), VideoPlayer::Status::Failed);
    EXPECT_EQ(errors.size(), 1u);
}

TEST(VideoAddressTest, TakesFileAddressesAndPlainPathsOnly)
{
    struct Case { const char* address; bool local; const char* path; } cases[] = {
        {"file:///data/promo.mp4", true, "/data/promo.mp4"},
        {"/data/promo.mp4", true, "/data/promo.mp4"},
        {"promo.mp4", true, "promo.mp4"},
        {"file://", false, ""},
        {"", false, ""},
        {"https://cdn.example/promo.mp4", false, ""},
    };
    for (const Case& c : cases) {
        std::string path;
        EXPECT_EQ(VideoPlayer::LocalPath(c.address, path), c.local) << c.address;
        if (c.local) {
            EXPECT_EQ(path, c.path) << c.address;
        }
    }
}

}  // namespace
}  // namespace kestrel
