// The simulator's report sender: one post at a time in the order handed over, answers on the main
// thread, a bounded wait at exit, and a post that goes on while the scene that made it is reloaded.
#include <chrono>
#include <string>
#include <vector>

#include "simulator/GameSimulator.h"
#include "simulator/ReportSender.h"
#include "tests/support/GameSceneFixture.h"
#include "tests/simulator/FakeHttp.h"

namespace TovikKestrel::testing {
namespace {

using namespace std::chrono_literals;

TEST(ReportSenderTest, PostsOneAtATimeInOrderAndAnswersOnTheMainThreadQueue)
{
    kestrel::MainThreadQueue mainThread;
    FakeHttp http;
    std::vector<std::string> answered;
    {
        ReportSender sender(http, mainThread);
        http.Hold();
        for (int i = 1; i <= 5; ++i)
            sender.Send("http://x/" + std::to_string(i), {{"n", std::to_string(i)}},
                        [&answered, i](const kestrel::HttpResponse& r) {
                            answered.push_back(std::to_string(i) + (r.success ? " ok" : " failed"));
                        });
        EXPECT_FALSE(sender.Flush(20ms));   // held: nothing can finish
        EXPECT_EQ(sender.Pending(), 5);
        http.Release();
        EXPECT_TRUE(sender.Flush(10s));
        EXPECT_EQ(sender.Pending(), 0);
        EXPECT_TRUE(answered.empty());      // answers wait for the main thread
        EXPECT_EQ(mainThread.Drain(), 5);
    }
    EXPECT_EQ(answered, (std::vector<std::string>{"1 ok", "2 ok", "3 ok", "4 ok", "5 ok"}));
    std::vector<std::string> urls;
    for (const auto& p : http.Posts())
        urls.push_back(p.url);
    EXPECT_EQ(urls, (std::vector<std::string>{"http://x/1", "http://x/2", "http://x/3", "http://x/4", "http://x/5"}));
    EXPECT_EQ(http.MaxConcurrentPosts(), 1);
}

TEST(ReportSenderTest, DestructorSendsWhatIsStillQueued)
{
    kestrel::MainThreadQueue mainThread;
    FakeHttp http;
    {
        ReportSender sender(http, mainThread);
        for (int i = 0; i < 3; ++i)
            sender.Send("http://x/", {{"n", std::to_string(i)}}, {});
    }
    EXPECT_EQ(http.Posts().size(), 3u);
}

// A server that takes the reports and never answers cannot hold the exit: after its wait the
// sender drops what is queued and aborts the post under way, and says how many were not sent.
TEST(ReportSenderTest, CloseGivesUpAfterItsWaitAndAbortsThePostUnderWay)
{
    kestrel::MainThreadQueue mainThread;
    FakeHttp http;
    int answers = 0;
    {
        ReportSender sender(http, mainThread);
        sender.Send("http://x/1", {}, {});
        EXPECT_TRUE(sender.Flush(10s));
        http.Hold();   // from here on the server never answers
        for (int i = 2; i <= 4; ++i)
            sender.Send("http://x/" + std::to_string(i), {}, [&answers](const kestrel::HttpResponse&) { ++answers; });
        EXPECT_EQ(sender.Close(20ms), 3);
    }   // returns: nothing is left to wait for
    mainThread.Drain();
    EXPECT_LE(answers, 1);   // only the aborted post may answer, with its failure
    EXPECT_EQ(http.Posts().size(), 1u);
}

// The mend: a report made just before a reload is still posted in full once the scene has gone.
TEST_F(GameSceneTest, ReportOutlivesTheSceneThatMadeIt)
{
    FakeHttp http;
    ReportSender sender(http, engine.mainThread());
    engine.SetService<ReportSender>(&sender);
    LoadGameScene(7);
    http.Hold();
    kestrel::Ref<GameSimulator> sim(engine.Instance<GameSimulator>());
    ASSERT_TRUE(sim);
    const kestrel::FormFields record = sim->BuildWinRecord("T123456", 2, 7, 3, 41);
    sim->saveWin("T123456", 2, 7, 3, 41);
    manager().ReloadScene();
    StepFrames(2);
    EXPECT_FALSE(sim);   // the scene that sent it is gone
    http.Release();
    ASSERT_TRUE(sender.Flush(10s));
    StepFrames(1);   // the answer is logged on the main thread, with no simulator of its own
    ASSERT_EQ(http.Posts().size(), 1u);
    EXPECT_EQ(http.Posts()[0].fields, record);
    engine.SetService<ReportSender>(nullptr);
}

}  // namespace
}  // namespace TovikKestrel::testing
