// The cross-promotion panel: the weighted choice, the checks on the video's address and file name,
// the download into the data folder, the stored file on a later start, the player's one retry and
// the tap that opens the entry's page.
#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/net/curl/CurlHttpClient.h"
#include "engine/platform/Platform.h"
#include "engine/video/ffmpeg/FfmpegVideoDecoder.h"
#include "game/scenes/CrossPromotionPanel.h"
#include "sdk/remote_config/RemoteValueSource.h"
#include "services/TovikCrossPromotion.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/video/TestVideo.h"

namespace TovikSDK {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Item = TovikCrossPromotionItem;

// The weight stays text, as in the remote list, because reading it as a number is part of what the
// tests check.
Item Entry(const std::string& identifier, const std::string& weight)
{
    return {identifier + " game", "https://cdn.example/" + identifier + ".mp4", "https://store.example/" + identifier,
            identifier, weight};
}

// Which entry (by identifier) each r from 0 to total - 1 chooses; "-" for none.
std::vector<std::string> ChoicesOverR(const std::vector<Item>& items, int64_t total)
{
    // The draw is handed in as a function, so every r can be tried in turn and the shares counted
    // exactly, with no randomness. A total of 0 still gets one pass.
    std::vector<std::string> chosen;
    for (int64_t r = 0; r < std::max<int64_t>(total, 1); ++r) {
        int64_t seenTotal = -1;
        auto item = Item::ChooseByWeight(items, "com.tovik.kestrel", [&](int64_t t) { seenTotal = t; return r; });
        // The total given to the draw is compared as well, which catches an entry that is never
        // chosen but whose weight was still added to the sum.
        EXPECT_TRUE(!item || seenTotal == total);
        chosen.push_back(item ? item->identifier : "-");
    }
    return chosen;
}

int CountOf(const std::vector<std::string>& v, const std::string& what) { return int(std::count(v.begin(), v.end(), what)); }

// The draw runs from 0 to total - 1, and an entry wins when the running sum up to it is at least
// r, so the front entry gets one value more than its weight. With weights 5 and 5 it wins for r
// from 0 to 5, six of the ten values.
TEST(CrossPromotionChoice, TheFirstEntryWhoseRunningSumIsAtLeastR)
{
    // Two of weight 10: r from 0 to 10 (11 of 20 values) is the first, 11 to 19 the second.
    auto two = ChoicesOverR({Entry("one", "10"), Entry("two", "10")}, 20);
    EXPECT_EQ(CountOf(two, "one"), 11);
    EXPECT_EQ(CountOf(two, "two"), 9);
    EXPECT_EQ(two[10], "one");
    EXPECT_EQ(two[11], "two");

    // "ten" is no whole number: never chosen and not counted.
    EXPECT_EQ(CountOf(ChoicesOverR({Entry("words", "ten"), Entry("two", "10")}, 10), "two"), 10);
    // The running app itself is never chosen.
    EXPECT_EQ(CountOf(ChoicesOverR({Entry("com.tovik.kestrel", "50"), Entry("two", "10")}, 10), "two"), 10);
    // A front entry of weight 0 wins when r is 0.
    auto zeroFront = ChoicesOverR({Entry("zero", "0"), Entry("two", "10")}, 10);
    // At r 0 the running sum 0 is already enough; from r 1 on only the sum of 10 is.
    EXPECT_EQ(zeroFront[0], "zero");
    EXPECT_EQ(CountOf(zeroFront, "two"), 9);
    // Blanks and a sign are part of a whole number, as in the remote reads.
    EXPECT_EQ(CountOf(ChoicesOverR({Entry("blank", " 5 "), Entry("two", "+5")}, 10), "blank"), 6);

    // Nothing to choose from.
    struct Empty { const char* name; std::vector<Item> items; } empties[] = {
        {"all weights 0", {Entry("a", "0"), Entry("b", "0")}},
        {"only the app itself", {Entry("com.tovik.kestrel", "10")}},
        {"no entries", {}},
        {"weights summing below 1", {Entry("a", "-5"), Entry("b", "3")}},
        {"weight beyond 32 bits", {Entry("a", "4294967296")}},
        {"decimal weight", {Entry("a", "2.5")}},
    };
    // The draw must not be called when there is nothing to choose, because it would be asked for a
    // number from an empty range. Weights of -5 and 3, for example, sum to -2. 4294967296 is 2 to
    // the power of 32, which cut down to 32 bits would read as 0.
    for (const Empty& e : empties) {
        bool drew = false;
        EXPECT_FALSE(Item::ChooseByWeight(e.items, "com.tovik.kestrel", [&](int64_t) { drew = true; return 0; }))
            << e.name;
        EXPECT_FALSE(drew) << e.name;
    }
}

TEST(CrossPromotionChoice, ListTextsThatHoldNoEntriesChooseNothing)
{
    kestrel::Engine engine;
    kestrel::Engine::Scope scope(engine);
    for (const char* text : {"", "{}", "[]", "{\"Items\":[]}", "{\"Items\":{}}", "not json", "{\"Items\":[1,\"x\",null]}",
                             "{\"Items\":[{\"identifier\":\"a\",\"weight\":10}]}"})
        EXPECT_FALSE(Item::CreateFromJSON(text)) << text;
    // A field the entry does not know, such as "extra", does not stop it from being read. A single
    // entry of weight 3 wins for every draw from 0 to 2, so no fixed draw is needed.
    auto item = Item::CreateFromJSON(
        R"({"Items":[{"gameName":"G","videoName":"v.mp4","videoUrl":"http://h/v.mp4","clickUrl":"http://h/g","identifier":"x","weight":"3","extra":1}]})");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->videoUrl, "http://h/v.mp4");
    EXPECT_EQ(item->clickUrl, "http://h/g");
}

// GetFilename only cuts the text and decodes nothing; IsPlainFileName then decides whether that
// text may name a file in the data folder. Encoded slashes, backslashes, zero bytes and dots are
// refused because, once decoded, they would no longer be a plain name. An encoded percent sign is
// harmless and passes.
TEST(CrossPromotionFileName, TheTextAfterTheLastSlashTakenOnlyAsAPlainFileName)
{
    struct Case { const char* url; const char* name; bool plain; } cases[] = {
        {"https://cdn.example/videos/promo.mp4", "promo.mp4", true},
        {"promo.mp4", "promo.mp4", true},
        {"https://cdn.example/videos/", "", false},
        {"https://cdn.example/..", "..", false},
        {"https://cdn.example/.", ".", false},
        {"https://cdn.example/..%2F..%2Fprefs.mp4", "..%2F..%2Fprefs.mp4", false},
        {"https://cdn.example/a%5Cb.mp4", "a%5Cb.mp4", false},
        {"https://cdn.example/a\\b.mp4", "a\\b.mp4", false},
        {"https://cdn.example/%00.mp4", "%00.mp4", false},
        {"https://cdn.example/%2e%2e", "%2e%2e", false},
        {"https://cdn.example/100%25.mp4", "100%25.mp4", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TovikCrossPromotion::GetFilename(c.url), c.name) << c.url;
        EXPECT_EQ(TovikCrossPromotion::IsPlainFileName(c.name), c.plain) << c.url;
    }
    // Room is left for the download's ".part" name within the 255 bytes a file name may have.
    EXPECT_TRUE(TovikCrossPromotion::IsPlainFileName(std::string(246, 'a') + ".mp4"));
    // 246 letters and ".mp4" make 250 bytes, and ".part" brings them to exactly 255; one letter
    // more would need 256.
    EXPECT_FALSE(TovikCrossPromotion::IsPlainFileName(std::string(247, 'a') + ".mp4"));
}

// A video server on 127.0.0.1 that counts the requests it answers.
class VideoServer {
public:
    VideoServer()
    {
        // Runs on the server's own threads, so the counter is atomic. The video bytes have no lock
        // and must be in place before the first request. Requests for the missing and the cut file
        // are counted too.
        server.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            ++requests;
            const std::string path = req.matches[1];
            if (path == "missing.mp4") {
                res.status = 404;
            } else if (path == "cut.mp4") {
                // Announces the whole file, sends a part and closes the connection.
                auto bytes = std::make_shared<std::string>(video);
                // The provider is called after this handler has returned, so it holds its own
                // shared copy of the bytes. The first call sends half of the announced length; the
                // next one, at an offset above 0, returns false and ends the reply short.
                res.set_content_provider(bytes->size(), "video/mp4", [bytes](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset > 0)
                        return false;
                    sink.write(bytes->data(), bytes->size() / 2);
                    return true;
                });
            } else {
                res.set_content(video, "video/mp4");
            }
        });
        // Binding before the thread starts makes the port known at once, and letting the system
        // pick a free one avoids clashes with other processes.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // Waits until the server is listening, so that neither a request nor the stop in the
        // destructor can come too early.
        while (!server.is_running())
            std::this_thread::sleep_for(1ms);
    }
    ~VideoServer()
    {
        // Stopping makes the listening call return; without it the join would wait forever.
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& file) const { return "http://127.0.0.1:" + std::to_string(port) + "/" + file; }

    std::string video;
    std::atomic<int> requests{0};

private:
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

// Gives each test an empty data folder and a local server holding a real, freshly encoded video.
// Each Start built on them stands for one run of the app, so two in a row share the stored files
// but no engine.
class CrossPromotionTest : public ::testing::Test {
protected:
    CrossPromotionTest()
    {
        // The process id keeps test processes running side by side out of each other's folders;
        // leftovers under the same id are removed first.
        folder = fs::temp_directory_path() / ("kestrel-promo-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The data folder is a setting of the whole process, so the old one is kept here and put
        // back in the destructor.
        previousFolder = kestrel::Platform::DataFolder();
        kestrel::Platform::SetDataFolder(folder);
        kestrel::Platform::ClearOpenedUrls();
        const fs::path made = folder / "made.mp4";
        // WriteTestVideo returns an empty text when it succeeds. Twelve pictures at 30 a second
        // last 0.4 s, short enough for the playing test to see the video loop.
        EXPECT_EQ(kestrel::testing::WriteTestVideo(made, {.frames = 12, .width = 64, .height = 36, .fps = 30}), "");
        std::ifstream in(made, std::ios::binary);
        server.video.assign(std::istreambuf_iterator<char>(in), {});
        // Only the bytes in memory are needed from here on, and the data folder has to start
        // empty.
        fs::remove(made);
    }
    ~CrossPromotionTest() override
    {
        kestrel::Platform::SetDataFolder(previousFolder);
        fs::remove_all(folder);
    }

    // A fresh engine with the panel on a canvas, as one app start.
    struct Start {
        explicit Start(const std::string& list)
        {
            // The list and the services are in place before the panel is built, so it finds them
            // from its first frame on.
            remote.values["ns_game_cross_promotion_json_multi"] = list;
            engine.SetService<kestrel::sdk::RemoteValueSource>(&remote);
            engine.SetService<kestrel::HttpClient>(&http);
            engine.SetService<kestrel::VideoBackend>(&video);
            TovikKestrel::UiFactory ui(engine);
            panel = TovikKestrel::CrossPromotionPanel::Build(ui, ui.Canvas("Canvas", 0), {40, 300, 260, 200});
        }
        // One headless frame: completions due from other threads arrive first.
        void Frame()
        {
            // Waiting for background work makes the number of frames predictable: a download begun
            // in one frame has ended when the next one steps. The limit keeps a stuck request from
            // hanging the test.
            engine.mainThread().WaitIdle(20s);
            engine.Step(1.0 / 60);
        }
        void Frames(int n)
        {
            for (int i = 0; i < n; ++i)
                Frame();
        }
        kestrel::VideoPlayer& Video() { return *panel->tovikVideoPlayer->vp; }

        // The order of the members matters: the HTTP client holds the engine's main-thread queue,
        // so the engine must be built before it and destroyed after it.
        kestrel::Engine engine;
        kestrel::Engine::Scope scope{engine};
        kestrel::sdk::FixedRemoteValues remote;
        kestrel::CurlHttpClient http{engine.mainThread()};
        kestrel::FfmpegVideoBackend video;
        TovikCrossPromotion* panel = nullptr;
    };

    // The identifier differs from the running app's and the entry is the only one, so it is the
    // one chosen.
    std::string ListOf(const std::string& videoUrl, const std::string& clickUrl = "https://store.example/other")
    {
        return R"({"Items":[{"gameName":"Other","videoUrl":")" + videoUrl + R"(","clickUrl":")" + clickUrl +
               R"(","identifier":"com.example.other","weight":"10"}]})";
    }

    fs::path folder, previousFolder;
    VideoServer server;
};

TEST_F(CrossPromotionTest, DownloadsOncePlaysAndFindsTheStoredFileAtTheNextStart)
{
    {
        Start first(ListOf(server.Url("promo.mp4")));
        first.Frame();
        // The request went out in this frame; its completion is taken up by the next one.
        EXPECT_EQ(first.panel->StateName(), "downloading");
        first.Frames(3);
        EXPECT_EQ(server.requests, 1);
        ASSERT_TRUE(fs::is_regular_file(folder / "promo.mp4"));
        EXPECT_EQ(fs::file_size(folder / "promo.mp4"), server.video.size());
        EXPECT_FALSE(fs::exists(folder / "promo.mp4.part"));
        EXPECT_EQ(first.panel->StateName(), "playing");
        EXPECT_EQ(first.Video().url, "file://" + (folder / "promo.mp4").string());
        const int64_t frames = first.Video().decodedFrames();
        first.Frames(60);
        // 60 frames are one second, about 30 pictures. More than 20 new ones cannot come from a
        // single pass over a clip of 12, so the video must have looped.
        EXPECT_GT(first.Video().decodedFrames(), frames + 20);   // 30 pictures a second, looping
        auto* surface = first.panel->tovikVideoPlayer->rawImage.Get();
        EXPECT_EQ(surface->texture, first.Video().texture());
    }
    // A new engine over the same folder, as when the app is started again.
    Start second(ListOf(server.Url("promo.mp4")));
    second.Frames(3);
    EXPECT_EQ(second.panel->StateName(), "playing");
    EXPECT_EQ(server.requests, 1);   // played from the stored file
}

// Covers an error status, a connection that is never made and a body that ends early. A stored
// file is played without asking the server again, so half a video left under the final name would
// be taken for the whole one at the next start.
TEST_F(CrossPromotionTest, AFailedDownloadDisablesThePanelAndLeavesNoFile)
{
    kestrel::testing::RefusingPort refusing;
    struct Case { std::string name; std::string url; } cases[] = {
        {"404", server.Url("missing.mp4")},
        {"refused", refusing.Url() + "/refused.mp4"},
        {"closed mid-body", server.Url("cut.mp4")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start start(ListOf(c.url));
        start.Frames(3);
        EXPECT_EQ(start.panel->StateName(), "disabled");
        const std::string file = TovikCrossPromotion::GetFilename(c.url);
        EXPECT_FALSE(fs::exists(folder / file));
        EXPECT_FALSE(fs::exists(folder / (file + ".part")));
    }
}

// The lists fail at different points: the file's ending, the scheme, an empty or encoded file
// name, an empty address, no entries, and an entry for the running app itself. The request count
// is read after all of them, so a single request from any list fails the test.
TEST_F(CrossPromotionTest, BadAddressesAndListsDisableThePanelWithoutARequest)
{
    for (const std::string& list :
         {ListOf(server.Url("promo.mov")), ListOf("ftp://127.0.0.1/promo.mp4"), ListOf(server.Url("")),
          ListOf(server.Url("..%2Fescape.mp4")), ListOf(""), std::string("{}"), std::string(""),
          std::string(R"({"Items":[{"videoUrl":"http://h/v.mp4","identifier":"com.tovik.kestrel","weight":"10"}]})")}) {
        Start start(list);
        start.Frames(2);
        EXPECT_EQ(start.panel->StateName(), "disabled") << list;
        EXPECT_FALSE(start.panel->gameObject()->activeSelf()) << list;
    }
    EXPECT_EQ(server.requests, 0);
}

TEST_F(CrossPromotionTest, AStoredFileThatIsNoVideoIsRetriedOnceByItsPathThenKeepsThePreview)
{
    // Stored under the name the download would get, so the panel takes it for a finished download
    // and sends no request.
    std::ofstream(folder / "promo.mp4") << "not a video";
    Start start(ListOf(server.Url("promo.mp4")));
    int errors = 0;
    // Added before the first frame, so that the error of the first attempt is counted as well.
    start.Video().errorReceived.Add([&](kestrel::VideoPlayer*, const std::string&) { ++errors; });
    start.Frames(5);
    EXPECT_EQ(errors, 2);   // "file://" + path, then the plain path
    EXPECT_TRUE(start.panel->tovikVideoPlayer->tryRemoveHead);
    EXPECT_EQ(start.Video().url, (folder / "promo.mp4").string());
    EXPECT_EQ(start.panel->StateName(), "preview");
    EXPECT_EQ(start.panel->tovikVideoPlayer->rawImage->picture, TovikKestrel::CrossPromotionPanel::PREVIEW_PICTURE);
    EXPECT_FALSE(start.panel->tovikVideoPlayer->rawImage->texture);
    EXPECT_EQ(server.requests, 0);
}

TEST_F(CrossPromotionTest, ATapOpensTheEntrysPageAndNothingWithoutOne)
{
    Start start(ListOf(server.Url("promo.mp4")));
    start.Frames(3);
    auto* button = start.engine.Find("CrossPromotionPanel")->GetComponent<kestrel::Button>();
    ASSERT_EQ(button->onClick.BoundName(), "OnClicked");
    button->onClick.Invoke();
    EXPECT_EQ(kestrel::Platform::OpenedUrls(), std::vector<std::string>{"https://store.example/other"});

    // The record of opened pages belongs to the process, not to a Start, so the first tap has to
    // be cleared before the second is judged.
    kestrel::Platform::ClearOpenedUrls();
    // An empty click address does not disable the panel: the button is still there and can be
    // tapped, but no page opens.
    Start noPage(ListOf(server.Url("promo.mp4"), ""));
    noPage.Frames(3);
    noPage.engine.Find("CrossPromotionPanel")->GetComponent<kestrel::Button>()->onClick.Invoke();
    EXPECT_TRUE(kestrel::Platform::OpenedUrls().empty());
}

}  // namespace
}  // namespace TovikSDK
