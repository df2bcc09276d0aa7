// The work queue the HTTP client and the report sender run their workers on: jobs oldest first, the
// one in hand counted until it is done, and a stop that wakes a waiting worker, hands back what was
// never taken and turns a later job away without running it.
#include "engine/core/WorkQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace kestrel {
namespace {

using namespace std::chrono_literals;
using Job = std::shared_ptr<int>;

TEST(WorkQueueTest, JobsGoOldestFirstAndCountUntilDone)
{
    WorkQueue<Job> queue;
    queue.Push(std::make_shared<int>(1));
    queue.Push(std::make_shared<int>(2));
    EXPECT_EQ(**queue.Take(), 1);
    EXPECT_EQ(queue.Pending(), 2);   // one queued, one in hand
    EXPECT_FALSE(queue.WaitIdle(0ms));
    EXPECT_EQ(**queue.Take(), 2);
    queue.Done();
    queue.Done();
    EXPECT_TRUE(queue.WaitIdle(0ms));
}

TEST(WorkQueueTest, StopWakesAWaitingWorkerHandsBackTheQueuedJobsAndTurnsLaterOnesAway)
{
    WorkQueue<Job> idle;
    std::optional<Job> taken = std::make_shared<int>(0);
    std::thread worker([&] { taken = idle.Take(); });   // nothing queued: waits for the stop
    idle.Stop();
    worker.join();
    EXPECT_FALSE(taken.has_value());

    WorkQueue<Job> busy;
    busy.Push(std::make_shared<int>(1));
    busy.Push(std::make_shared<int>(2));
    ASSERT_TRUE(busy.Take().has_value());
    WorkQueue<Job>::Stopped stopped = busy.Stop();
    ASSERT_EQ(stopped.dropped.size(), 1u);
    EXPECT_EQ(*stopped.dropped.front(), 2);
    EXPECT_EQ(stopped.working, 1);
    EXPECT_TRUE(busy.IsStopped());
    EXPECT_FALSE(busy.Take().has_value());   // returns at once, though nothing is queued

    Job late = std::make_shared<int>(3);
    std::weak_ptr<int> watch = late;
    busy.Push(std::move(late));
    EXPECT_TRUE(watch.expired());             // destroyed at once, never queued
}

}  // namespace
}  // namespace kestrel
