// Waiting for work in flight: work of our own holds the wait until it ends (or the wait's own
// bound), while a request to the outside world stops holding it once its budget is spent.
#include "engine/core/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace kestrel {
namespace {

using namespace std::chrono_literals;

TEST(MainThreadQueueTest, WorkHoldsTheWaitUntilItEndsOrItsBudgetIsSpent)
{
    MainThreadQueue queue;
    EXPECT_TRUE(queue.WaitIdle(0ms));
    {
        WorkToken own(queue);
        EXPECT_FALSE(queue.WaitIdle(0ms));   // no budget: held until it ends
        std::optional<WorkToken> request(std::in_place, queue, 0ms);
        EXPECT_FALSE(queue.WaitIdle(0ms));   // the own work still holds
        std::thread finisher([token = std::move(own)]() mutable { WorkToken done = std::move(token); });
        EXPECT_TRUE(queue.WaitIdle(60s));    // ends when the worker lets go, not at the bound
        finisher.join();
        EXPECT_EQ(queue.WorkInFlight(), 1);  // the spent request is still in flight, just not waited for
        request.reset();
    }
    EXPECT_EQ(queue.WorkInFlight(), 0);
    {
        WorkToken request(queue, MainThreadQueue::OUTSIDE_REQUEST_WAIT);
        EXPECT_FALSE(queue.WaitIdle(0ms));   // within its budget it holds
    }
}

}  // namespace
}  // namespace kestrel
