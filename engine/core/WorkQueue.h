#pragma once
// Jobs handed from any thread to worker threads, oldest first, and the stop that ends the workers.
// Owned by the component whose workers take from it (the HTTP client, the report sender).
//
// Stop is final: no worker takes another job, a waiting Take returns at once, and the jobs still
// queued are handed back so that the caller destroys them outside the lock (a job's captures may
// run anything when they die). A job pushed after the stop is destroyed at once, never run.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace kestrel {

template <class Job>
class WorkQueue {
public:
    struct Stopped {
        std::deque<Job> dropped;   // queued, never taken; destroy them outside any lock
        int working = 0;           // taken and not done when the queue stopped
    };

    void Push(Job&& job)
    {
        std::unique_lock lock(mutex);
        if (stopped) {
            lock.unlock();
            Job turnedAway = std::move(job);   // dies here, outside the lock
            return;
        }
        jobs.push_back(std::move(job));
        lock.unlock();
        changed.notify_all();
    }

    // Blocks until a job is queued (it is the caller's until it calls Done) or the queue stops
    // (empty).
    std::optional<Job> Take()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return stopped || !jobs.empty(); });
        if (stopped)
            return std::nullopt;
        std::optional<Job> job(std::move(jobs.front()));
        jobs.pop_front();
        ++working;
        return job;
    }

    // The job the caller took has ended.
    void Done()
    {
        {
            std::lock_guard lock(mutex);
            --working;
        }
        changed.notify_all();
    }

    // Waits until nothing is queued or worked on, or the timeout passes; true when idle.
    bool WaitIdle(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, [this] { return jobs.empty() && working == 0; });
    }

    // Jobs queued or worked on.
    int Pending() const
    {
        std::lock_guard lock(mutex);
        return int(jobs.size()) + working;
    }

    Stopped Stop()
    {
        Stopped result;
        {
            std::lock_guard lock(mutex);
            stopped = true;
            result.dropped.swap(jobs);
            result.working = working;
        }
        changed.notify_all();
        return result;
    }

    // Set once stopped; readable without the lock by work under way that polls it (a transfer's
    // progress call).
    const std::atomic<bool>& IsStopped() const { return stopped; }

private:
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;            // oldest first
    int working = 0;                 // taken by a worker and not done yet
    std::atomic<bool> stopped{false};   // written under the lock, read anywhere
};

}  // namespace kestrel
