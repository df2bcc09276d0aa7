#pragma once
// The wall clock used for time stamps. Real in a window; in headless runs it starts at the real time
// when the process started and advances only by the frame steps, so runs are repeatable. Tests set it.
#include <chrono>
#include <cstdint>

namespace kestrel {

enum class ClockMode { Real, Virtual };

class Clock {
public:
    explicit Clock(ClockMode mode = ClockMode::Virtual) : mode(mode), virtualMs(RealNowMs()) {}
    ClockMode Mode() const { return mode; }
    // Milliseconds since 1970-01-01 00:00:00 UTC.
    int64_t NowMs() const { return mode == ClockMode::Real ? RealNowMs() : virtualMs; }
    double NowSeconds() const { return double(NowMs()) / 1000.0; }
    // The time stamp of the game's stored values: whole seconds since 1970, the fraction dropped,
    // in 32 bits.
    int32_t Timestamp() const { return int32_t(NowSeconds()); }
    void Advance(double seconds) { virtualAccumulator += seconds * 1000.0; Carry(); }
    void SetMs(int64_t ms) { virtualMs = ms; virtualAccumulator = 0; }
    static int64_t RealNowMs()
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }

private:
    void Carry()
    {
        int64_t whole = int64_t(virtualAccumulator);
        virtualMs += whole;
        virtualAccumulator -= double(whole);
    }
    ClockMode mode;
    int64_t virtualMs;
    double virtualAccumulator = 0;
};

}  // namespace kestrel
