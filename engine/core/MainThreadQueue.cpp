#include "engine/core/MainThreadQueue.h"

namespace kestrel {

void MainThreadQueue::Post(std::function<void()> work)
{
    {
        std::lock_guard lock(mutex);
        posted.push_back(std::move(work));
    }
    changed.notify_all();
}

void MainThreadQueue::BeginWork()
{
    std::lock_guard lock(mutex);
    ++inFlight;
}

void MainThreadQueue::EndWork()
{
    {
        std::lock_guard lock(mutex);
        --inFlight;
    }
    changed.notify_all();
}

int MainThreadQueue::WorkInFlight() const
{
    std::lock_guard lock(mutex);
    return inFlight;
}

int MainThreadQueue::Drain()
{
    int ran = 0;
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(mutex);
            if (posted.empty())
                return ran;
            next = std::move(posted.front());
            posted.pop_front();
        }
        next();
        ++ran;
    }
}

bool MainThreadQueue::WaitIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [this] { return inFlight == 0; });
}

}  // namespace kestrel
