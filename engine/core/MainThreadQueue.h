#pragma once
// Work finished on other threads reaches the game here: a worker posts a completion, the frame loop
// drains the queue on the main thread. Work in flight is counted so that a headless runner can wait,
// in bounded real time, for completions that are due before it steps the next frame.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace kestrel {

class MainThreadQueue {
public:
    // Any thread. The function runs on the main thread at the next Drain().
    void Post(std::function<void()> work);

    // A worker announces work whose completion will be posted; EndWork() after its Post().
    void BeginWork();
    void EndWork();
    int WorkInFlight() const;

    // Main thread: runs every posted function (those posted while draining run too). Returns how many ran.
    int Drain();

    // Main thread: waits until no announced work is in flight, or the timeout passes. True when idle.
    bool WaitIdle(std::chrono::milliseconds timeout);

private:
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> posted;
    int inFlight = 0;
};

// RAII for BeginWork/EndWork across a worker's life.
class WorkToken {
public:
    explicit WorkToken(MainThreadQueue& queue) : queue(&queue) { queue.BeginWork(); }
    WorkToken(WorkToken&& other) noexcept : queue(other.queue) { other.queue = nullptr; }
    WorkToken(const WorkToken&) = delete;
    WorkToken& operator=(const WorkToken&) = delete;
    ~WorkToken() { if (queue) queue->EndWork(); }
private:
    MainThreadQueue* queue;
};

}  // namespace kestrel
