#pragma once
// The animation controller of one object: a list of states on one layer, one clip per state.
// AnimatorSystem advances it in the frame's animation step by scaled time; clip events are called by name on the
// object's components that are AnimationEventReceivers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/ClipTime.h"
#include "engine/core/Component.h"

namespace kestrel {

class AnimatorSystem;

struct ClipEvent {
    std::string functionName;
    float time;                    // seconds into the clip, in (0, length] [ours]
};

struct AnimationClipDef {
    std::string name;
    float length;                  // seconds, > 0
    bool loop;
    std::vector<ClipEvent> events;
};

struct AnimatorState {
    std::string name;
    AnimationClipDef clip;
};

// Mixed into a component that wants the clip events of its object's Animator.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const std::string& functionName) = 0;
};

class Animator : public Behaviour<Animator> {
public:
    Animator() = default;
    // The first state is the default one, current from the start.
    explicit Animator(std::vector<AnimatorState> states);
    Animator(const Animator& other);   // a copy is a new controller: registers on its own Awake

    // Multiplies the scaled delta; read as 0 below 0.
    float Speed() const { return speed; }
    void SetSpeed(float value);

    // Event times outside (0, length] and lengths <= 0 are logged and clamped.
    void AddState(AnimatorState state);
    // Asks for a state. The request takes effect when the controller next advances; the last
    // request before then wins [obs]. An unknown name is logged and ignored.
    void Play(std::string_view stateName);
    // The same, starting the state at that fraction of its clip even when it is current: a clip
    // that has to replay on every call (a pop-up text) [ours].
    void Play(std::string_view stateName, float normalizedTime);

    bool HasState(std::string_view stateName) const;   // a lookup by name [ours]
    // The state the controller is in; a requested switch shows only after the next advance.
    const std::string& CurrentStateName() const;
    // Time in the current state over its clip's length. A looping clip counts its loops in the
    // integer part; a one-shot clip stops at 1.
    float NormalizedTime() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Applies a pending Play, then moves the current state on by deltaTime × speed, appending the
    // names of the events that fired, in clip order. Called by AnimatorSystem; calls no one.
    void Advance(float deltaTime, std::vector<std::string>& fired);

private:
    friend class AnimatorSystem;
    int IndexOf(std::string_view stateName) const;
    // How far its time may move on before an event of the current state could fire: 0 when a Play
    // is pending, infinite when no event lies ahead (a loop without events, a one-shot past its
    // last one). Until then its advances only move its time on, which the system may leave owed
    // and pay later.
    double TimeBeforeEvent() const;
    // The time after the owed advances of these frames, as Advance would have left it.
    double TimeAfter(const OwedFrames& owed) const;
    void Wake();   // called before anything that reads or changes its time: the owed time is paid

    float speed = 1;
    std::vector<AnimatorState> states;   // events of each clip sorted by time
    int current = 0;                     // index into states; meaningless while states is empty
    int requested = -1;                  // the state Play asked for, -1 when none
    float requestedTime = -1;            // where a restarting Play starts it, 0..1; -1 to continue
    double stateTime = 0;                // seconds in the current state; a one-shot stops at its length
    bool registered = false;             // in the AnimatorSystem's list
    // While quiet, the system does not visit it: it owes the advances of the frames from owedFrom
    // on (the system's frame numbers), paid when it wakes.
    // A dormant one (disabled, or its object inactive) owes nothing: it would not have advanced.
    AnimatorSystem* quietIn = nullptr;
    size_t quietIndex = 0;               // its place in the system's quiet list
    uint64_t owedFrom = 0;
    bool dormant = false;
    uint64_t dueStamp = 0;               // its entry in the system's due queue; 0 when it waits for none
    uint64_t sequence = 0;               // registration order in the system
};

}  // namespace kestrel
