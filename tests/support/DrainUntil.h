#pragma once
// Runs the main-thread queue on the calling thread, as the frame loop would, until a condition
// holds: for tests of work that finishes on other threads. False after 20 seconds.
#include <chrono>

#include "engine/core/MainThreadQueue.h"

namespace kestrel::testing {

template <class Condition>
bool DrainUntil(MainThreadQueue& queue, Condition condition)
{
    using namespace std::chrono_literals;
    auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        queue.WaitIdle(50ms);
        queue.Drain();
    }
    return true;
}

}  // namespace kestrel::testing
