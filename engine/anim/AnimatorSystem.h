#pragma once
// Advances every enabled Animator on an active object in the animation step, after the updates, by
// scaled time, and delivers the clip events each one fired to the receivers on its object.
//
// Most controllers, most of the time, have nothing to fire and nothing asked of them (units
// standing in a looping idle, or between two hits of a looping attack): their advance only moves
// their time on. Those are set aside and not visited; the system keeps the frames' deltas, as runs
// of equal ones, and a set-aside controller pays the advances it owes, with Advance's arithmetic,
// when anything reads or changes it (Play of another state, its speed, its time, an enable or
// disable), when the hierarchy changes under it, or when the kept runs are full. Its time comes out
// the same as if it had been advanced every frame. One with an event ahead also waits in a queue
// by the time it would reach that event, on a clock of the frames' deltas, and is visited again
// from a frame before it can fire it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"

namespace kestrel {

class AnimatorSystem : public EngineSystem {
public:
    // Adopts the Animators that woke before the system was added.
    explicit AnimatorSystem(Engine& engine);
    ~AnimatorSystem() override;

    void Animate() override;

    // Called by an Animator's Awake; a second call for the same Animator does nothing.
    void Register(Animator* animator);
    int AnimatorCount() const { return int(busy.size() + quiet.size()); }
    // Set aside with no event ahead (or dormant), and set aside until an event is near.
    int QuietCount() const;
    int WaitingCount() const;

private:
    friend class Animator;
    // The frames whose advances a quiet Animator owes so far.
    OwedFrames Owed(const Animator& animator) const;
    // Pays what a quiet Animator owes and visits it again from its next advance on.
    void Wake(Animator* animator);
    void DropQuiet(size_t index);                       // the last one takes its place
    void PayAll();                                      // every quiet one, when the kept runs are full
    // Quiet, owing the frames from `from` on; with an event `ahead` of its time, due again before
    // it can reach it.
    void SetAside(Animator* animator, uint64_t from, double ahead);
    void WakeDue();                                     // the waiting ones whose event is near
    void RecheckQuiet();                                // after a hierarchy change: the inactive ones wake
    uint64_t FrameEnd() const { return frameEnd; }

    Engine& engine;
    // Visited every frame, in registration order; dead entries dropped each frame.
    struct Busy {
        Ref<Animator> animator;
        uint64_t sequence;   // kept beside it: an entry set aside in the loop is emptied in place
    };
    std::vector<Busy> busy;
    // Set aside, in no order: they fire nothing, so the order they pay in does not matter.
    std::vector<Ref<Animator>> quiet;
    std::vector<DeltaRun> runs;         // the scaled deltas of the frames from firstFrame on
    uint64_t firstFrame = 0;
    uint64_t frameEnd = 0;              // the frames advanced so far
    uint64_t nextSequence = 0;
    // The waiting ones by the clock reading from which they are visited again (a min-heap). An
    // entry whose controller woke meanwhile (another stamp, or none) is dropped when it comes up.
    struct Due {
        double at;
        uint64_t stamp;
        Ref<Animator> animator;
    };
    std::vector<Due> due;
    double clock = 0;                   // the sum of the frames' positive scaled deltas
    uint64_t nextStamp = 0;
    uint64_t hierarchyEpoch = 0;        // the hierarchy the quiet ones were last checked in
    // Inside the advance loop: the frame being advanced and the registration order reached, so a
    // controller woken by a receiver pays this frame's advance only if its turn has passed.
    bool advancing = false;
    uint64_t cursor = 0;
    size_t loopIndex = 0;               // the busy entry being advanced
    std::vector<std::string> fired;     // scratch: one Animator's events of this advance
    std::vector<AnimationEventReceiver*> receivers;   // scratch: one event's receivers
};

}  // namespace kestrel
