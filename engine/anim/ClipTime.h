#pragma once
// The time of a clip after a run of equal steps, as that many separate additions leave it: a
// looping clip's time runs on, a one-shot's stops at its length. Where every partial sum is exact
// (the time and the step are whole multiples of one power of two, and the end stays below 2^53
// of it, which holds for frame deltas over hours of play) the run is added at once; otherwise
// step by step. Either way the result is the same, bit for bit.
#include <cstdint>
#include <span>

namespace kestrel {

// Frames of equal scaled delta: from frame `first` up to the next run's first frame.
struct DeltaRun {
    float delta;
    uint64_t first;
};
// The frames [from, end) out of a list of runs in frame order.
struct OwedFrames {
    std::span<const DeltaRun> runs;
    uint64_t from = 0, end = 0;
};

// `end` is the one-shot's length, or infinity for a loop. A step that is not above 0 adds nothing.
double AfterSteps(double time, double step, uint64_t count, double end);

}  // namespace kestrel
