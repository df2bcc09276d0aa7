#pragma once
// The engine clock: frame count, scaled and unscaled frame time, time scale, fixed step and target
// frame rate. Game time is kept in double precision so repeated short waits do not drift.
namespace kestrel {

// Sums of frame steps carry rounding error; a wait or delayed destroy whose end falls on a frame
// boundary ends on that frame, not one later [ours].
constexpr double TIME_EPSILON = 1e-7;

class Time {
public:
    int frameCount = 0;            // frames begun so far
    double time = 0;               // game time: sum of scaled deltas
    double unscaledTime = 0;       // sum of unscaled (clamped real) deltas
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;           // a change applies from the next frame's delta
    float maximumDeltaTime = 1.0f / 3.0f;
    float fixedDeltaTime = 0.02f;
    double fixedTime = 0;
    int targetFrameRate = -1;      // <= 0: the platform default
    bool inFixedStep = false;

    // Advances to a new frame from the real time that passed since the last one.
    void BeginFrame(double realDelta)
    {
        ++frameCount;
        double clamped = realDelta < 0 ? 0 : (realDelta > maximumDeltaTime ? maximumDeltaTime : realDelta);
        unscaledDeltaTime = float(clamped);
        deltaTime = float(clamped * double(timeScale));
        unscaledTime += clamped;
        time += clamped * double(timeScale);
    }
    // True while another fixed step fits into the game time of this frame.
    bool NextFixedStep()
    {
        if (timeScale <= 0 || fixedTime + double(fixedDeltaTime) > time)
            return false;
        fixedTime += double(fixedDeltaTime);
        return true;
    }
};

}  // namespace kestrel
