// The video back end loaded from its module at the first Open: the module built beside the game
// decodes the same pictures as the back end linked in, and a module that is not there is one log
// line and a player that reports an error.
#include "engine/video/ModuleVideoBackend.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/video/VideoPlayer.h"
#include "engine/video/ffmpeg/FfmpegVideoDecoder.h"
#include "tests/support/DrainUntil.h"
#include "tests/support/video/TestVideo.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

class ModuleVideoBackendTest : public ::testing::Test {
protected:
    ModuleVideoBackendTest()
    {
        folder = fs::temp_directory_path() / ("kestrel-video-module-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        video = folder / "six.mp4";
        EXPECT_EQ(testing::WriteTestVideo(video, {.frames = 6, .width = 64, .height = 48, .fps = 30}), "");
    }
    ~ModuleVideoBackendTest() override { fs::remove_all(folder); }

    // Every picture of the test video, in order, through one back end.
    static std::vector<std::vector<uint8_t>> Pictures(VideoBackend& backend, const fs::path& file)
    {
        std::unique_ptr<VideoDecoder> decoder = backend.CreateDecoder();
        EXPECT_EQ(decoder->Open(file, 32, 32), "");
        std::vector<std::vector<uint8_t>> pictures;
        PixelImage picture;
        double seconds = 0;
        while (decoder->NextFrame(picture, seconds))
            pictures.push_back(picture.rgba);
        EXPECT_TRUE(decoder->Rewind());
        EXPECT_TRUE(decoder->NextFrame(picture, seconds));
        EXPECT_EQ(picture.rgba, pictures.front());
        return pictures;
    }

    fs::path folder;
    fs::path video;
};

TEST_F(ModuleVideoBackendTest, TheBuiltModuleDecodesWhatTheLinkedBackEndDecodes)
{
    // The first candidate is missing: the search goes on to the next.
    ModuleVideoBackend fromModule({folder / "absent.so", KESTREL_TEST_VIDEO_MODULE});
    FfmpegVideoBackend linked;
    const auto expected = Pictures(linked, video);
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_EQ(Pictures(fromModule, video), expected);
    EXPECT_EQ(Pictures(fromModule, video), expected);   // a second decoder of the loaded module
}

TEST_F(ModuleVideoBackendTest, AModuleThatIsNotThereIsALogLineAndAPlayerError)
{
    const fs::path notAModule = folder / "not-a-module.so";
    fs::copy_file(video, notAModule);   // a file, but no shared object
    ModuleVideoBackend backend({folder / "absent.so", notAModule});
    Engine engine;
    Engine::Scope scope(engine);
    engine.SetService<VideoBackend>(&backend);
    Log::StartCapture();
    std::vector<std::string> errors;
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto* player = engine.CreateGameObject("Video")->AddComponent<VideoPlayer>();
        player->url = video.string();
        player->errorReceived.Add([&](VideoPlayer*, const std::string& message) { errors.push_back(message); });
        player->Play();
        ASSERT_TRUE(kestrel::testing::DrainUntil(engine.mainThread(), [&] { return errors.size() == size_t(attempt) + 1; }));
        EXPECT_EQ(player->status(), VideoPlayer::Status::Failed);
        EXPECT_FALSE(player->texture());
        engine.Step(1.0 / 60.0);
        EXPECT_FALSE(player->isPlaying());
    }
    const std::string log = Log::TakeCaptured();
    // Said once, naming every place tried; each player gets the reason.
    EXPECT_NE(log.find("Video: the video decoding module could not be loaded"), std::string::npos) << log;
    EXPECT_EQ(log.find("could not be loaded"), log.rfind("could not be loaded")) << log;
    EXPECT_NE(log.find("absent.so: no such file"), std::string::npos) << log;
    EXPECT_NE(log.find(notAModule.string() + ": "), std::string::npos) << log;
    for (const std::string& message : errors)
        EXPECT_NE(message.find("could not be loaded"), std::string::npos) << message;
}

}  // namespace
}  // namespace kestrel
