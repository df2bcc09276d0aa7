#pragma once
// Work finished on other threads reaches the game here: a worker posts a completion, the frame loop
// drains the queue on the main thread. Work in flight is counted so that a headless runner can wait,
// in bounded real time, for completions that are due before it steps the next frame. Work that
// depends on the outside world (a request to a server) carries a budget: once that much real time
// has passed, waits no longer hold the frames for it, and the run goes on as if it had not arrived.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace kestrel {

class MainThreadQueue {
public:
    // Any thread. The function runs on the main thread at the next Drain().
    void Post(std::function<void()> work);

    // How long waits hold the frames, in all, for one request to the outside world.
    static constexpr std::chrono::milliseconds OUTSIDE_REQUEST_WAIT{2000};
    static constexpr std::chrono::milliseconds NO_BUDGET = std::chrono::milliseconds::max();

    // A worker announces work whose completion will be posted; EndWork() with the returned id after
    // its Post(). Waits stop holding the frames for it once `waitBudget` of real time has passed.
    uint64_t BeginWork(std::chrono::milliseconds waitBudget = NO_BUDGET);
    void EndWork(uint64_t id);
    int WorkInFlight() const;

    // Main thread: runs every posted function (those posted while draining run too). Returns how many ran.
    int Drain();

    // Main thread: waits until no announced work is in flight but work past its budget, or the
    // timeout passes. True when nothing is left to wait for.
    bool WaitIdle(std::chrono::milliseconds timeout);
    // Waits until no announced work at all is in flight, budget or not (at the end of the process,
    // once transfers are aborted, before what the workers reach is destroyed). True when none is.
    bool WaitNoWork(std::chrono::milliseconds timeout);

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Work {
        TimePoint releasedAt;       // waits go on without it from then on
        bool reported = false;      // its overrun has been logged
    };
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> posted;
    std::map<uint64_t, Work> inFlight;
    uint64_t nextId = 1;
    // The sizes of posted and inFlight, changed under the lock and read without it, so that a
    // frame with nothing posted and nothing in flight takes no lock.
    std::atomic<size_t> postedCount{0};
    std::atomic<size_t> inFlightCount{0};
};

// RAII for BeginWork/EndWork across a worker's life.
class WorkToken {
public:
    explicit WorkToken(MainThreadQueue& queue, std::chrono::milliseconds waitBudget = MainThreadQueue::NO_BUDGET)
        : queue(&queue), id(queue.BeginWork(waitBudget))
    {
    }
    WorkToken(WorkToken&& other) noexcept : queue(other.queue), id(other.id) { other.queue = nullptr; }
    WorkToken(const WorkToken&) = delete;
    WorkToken& operator=(const WorkToken&) = delete;
    ~WorkToken() { if (queue) queue->EndWork(id); }
private:
    MainThreadQueue* queue;
    uint64_t id;
};

}  // namespace kestrel
