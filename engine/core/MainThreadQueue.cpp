/*
 * Carries functions from worker threads to the thread that drains them, and tracks announced work
 * so that a caller can wait for it. A worker calls BeginWork, then Post, then EndWork; ending
 * before posting would let WaitIdle succeed while the completion is still missing from the queue.
 * One mutex guards the queue and the work map, and the atomic counts follow their sizes for the
 * early exits.
 */
#include "engine/core/MainThreadQueue.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"

namespace kestrel {

void MainThreadQueue::Post(std::function<void()> work)
{
    {
        std::lock_guard lock(mutex);
        posted.push_back(std::move(work));
        postedCount.fetch_add(1);
    }
    changed.notify_all();
}

uint64_t MainThreadQueue::BeginWork(std::chrono::milliseconds waitBudget)
{
    const TimePoint now = std::chrono::steady_clock::now();
    // NO_BUDGET is the largest millisecond value, and adding it to the current time would
    // overflow, so it maps to the latest time point instead.
    const TimePoint release = waitBudget == NO_BUDGET ? TimePoint::max() : now + waitBudget;
    std::lock_guard lock(mutex);
    const uint64_t id = nextId++;
    inFlight.emplace(id, Work{release});
    inFlightCount.fetch_add(1);
    return id;
}

void MainThreadQueue::EndWork(uint64_t id)
{
    {
        std::lock_guard lock(mutex);
        // erase returns 0 for an id that is unknown or already ended, which keeps the count from
        // dropping below zero.
        inFlightCount.fetch_sub(inFlight.erase(id));
    }
    changed.notify_all();
}

int MainThreadQueue::WorkInFlight() const
{
    std::lock_guard lock(mutex);
    return int(inFlight.size());
}

int MainThreadQueue::Drain()
{
    int ran = 0;
    for (;;) {
        // A post that happened before this call has been counted; the usual frame has none.
        if (postedCount.load() == 0)
            return ran;
        std::function<void()> next;
        {
            std::lock_guard lock(mutex);
            if (posted.empty())
                return ran;
            next = std::move(posted.front());
            posted.pop_front();
            postedCount.fetch_sub(1);
        }
        // Runs with the mutex released, so the function may itself call Post or BeginWork without
        // deadlock.
        next();
        ++ran;
    }
}

bool MainThreadQueue::WaitNoWork(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [this] { return inFlight.empty(); });
}

bool MainThreadQueue::WaitIdle(std::chrono::milliseconds timeout)
{
    // The common frame: nothing to wait for, and neither the lock nor the clock to take. Work
    // that ended before this call has been counted out, and what it posted counted in before.
    if (inFlightCount.load() == 0)
        return true;
    std::unique_lock lock(mutex);
    const TimePoint end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const TimePoint now = std::chrono::steady_clock::now();
        // Sleeps until the timeout or the nearest release, whichever is first. With a 5000 ms
        // timeout and one request released in 2000 ms, it wakes at 2000, logs the overrun and
        // returns true.
        TimePoint next = end;
        bool holding = false;
        for (auto& [id, work] : inFlight) {
            if (work.releasedAt > now) {
                holding = true;
                next = std::min(next, work.releasedAt);
            } else if (!work.reported) {
                work.reported = true;
                Log::Warning("A request to the outside world has not answered within " +
                             std::to_string(OUTSIDE_REQUEST_WAIT.count() / 1000) +
                             " s; the run goes on without waiting for it");
            }
        }
        if (!holding)
            return true;
        // Tested after the scan, so even a zero timeout looks at the work once.
        if (now >= end)
            return false;
        changed.wait_until(lock, next);
    }
}

}  // namespace kestrel
