#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/AnimatorSystem.h"
#include "engine/anim/ClipTime.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace kestrel {
namespace {

constexpr float MIN_LENGTH = 1e-3f;   // what a clip with no length plays as

}  // namespace

Animator::Animator(std::vector<AnimatorState> initial)
{
    for (auto& s : initial)
        AddState(std::move(s));
}

// States and speed are copied; the copy starts in its default state [ours].
Animator::Animator(const Animator& other) : Behaviour<Animator>(other), speed(other.speed), states(other.states) {}

void Animator::Awake()
{
    if (auto* system = engine().System<AnimatorSystem>())
        system->Register(this);
}

void Animator::OnEnable() { Wake(); }
void Animator::OnDisable() { Wake(); }
void Animator::OnDestroy() { Wake(); }   // out of the quiet list at once

void Animator::Wake()
{
    if (quietIn)
        quietIn->Wake(this);
}

void Animator::SetSpeed(float value)
{
    Wake();   // the owed advances ran at the old speed
    speed = value;
}

double Animator::TimeBeforeEvent() const
{
    constexpr double NEVER = std::numeric_limits<double>::infinity();
    if (requested >= 0)
        return 0;
    if (states.empty())
        return NEVER;
    const AnimationClipDef& clip = states[current].clip;
    const double t = stateTime;
    if (!clip.loop) {
        for (const ClipEvent& e : clip.events)   // sorted by time
            if (double(e.time) > t)
                return double(e.time) - t;
        return NEVER;
    }
    if (clip.events.empty())
        return NEVER;
    // Advance looks at the loops from the one its time is in on, each event at k·length + time
    // with Advance's arithmetic, which only grows with k: the nearest one after t lies within
    // these three loops.
    const double length = clip.length;
    const auto first = static_cast<long long>(std::floor(t / length));
    double next = NEVER;
    for (long long k = first; k <= first + 2; ++k)
        for (const ClipEvent& e : clip.events)
            if (const double at = double(k) * length + e.time; at > t)
                next = std::min(next, at);
    return next < NEVER ? next - t : 0;   // a clip too short for its time to step: visited
}

double Animator::TimeAfter(const OwedFrames& owed) const
{
    if (states.empty())
        return stateTime;
    // Advance's arithmetic frame by frame, bit for bit; a run of equal deltas (the usual frame)
    // at once where that comes out the same.
    const AnimationClipDef& clip = states[current].clip;
    const double end = clip.loop ? std::numeric_limits<double>::infinity() : double(clip.length);
    const double factor = double(std::max(0.0f, speed));
    double t = stateTime;
    // The runs wholly before `from` add nothing, nor those from `end` on: the first to look at is
    // the one holding `from`, found by halving (a controller set aside lately owes only the last).
    const auto holding = std::upper_bound(owed.runs.begin(), owed.runs.end(), owed.from,
                                          [](uint64_t frame, const DeltaRun& run) { return frame < run.first; });
    for (size_t i = holding == owed.runs.begin() ? 0 : size_t(holding - owed.runs.begin()) - 1;
         i < owed.runs.size() && owed.runs[i].first < owed.end; ++i) {
        const uint64_t from = std::max(owed.runs[i].first, owed.from);
        const uint64_t to = i + 1 < owed.runs.size() ? std::min(owed.runs[i + 1].first, owed.end) : owed.end;
        if (from < to)
            t = AfterSteps(t, double(owed.runs[i].delta) * factor, to - from, end);
    }
    return t;
}

void Animator::AddState(AnimatorState state)
{
    Wake();   // a controller without states owes nothing, one with states would
    const std::string owner = gameObject() ? name() : std::string("(unattached)");
    AnimationClipDef& clip = state.clip;
    if (!(clip.length > 0)) {
        Log::Warning("Animator on '" + owner + "': clip '" + clip.name + "' of state '" + state.name +
                     "' has length " + std::to_string(clip.length) + "; playing it as " + std::to_string(MIN_LENGTH));
        clip.length = MIN_LENGTH;
    }
    for (ClipEvent& e : clip.events) {
        if (e.time > 0 && e.time <= clip.length)
            continue;
        float clamped = std::clamp(std::isnan(e.time) ? 0.0f : e.time, clip.length * 1e-6f, clip.length);
        Log::Warning("Animator on '" + owner + "': event '" + e.functionName + "' of clip '" + clip.name +
                     "' at " + std::to_string(e.time) + " s lies outside (0, " + std::to_string(clip.length) +
                     "]; moved to " + std::to_string(clamped));
        e.time = clamped;
    }
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    if (HasState(state.name))
        Log::Warning("Animator on '" + owner + "': a second state named '" + state.name + "'; the first one wins");
    states.push_back(std::move(state));
}

int Animator::IndexOf(std::string_view stateName) const
{
    // The current state first: it is what the game asks for most, frame after frame. It is always
    // the first state of its name (Play takes the first), so the answer is the scan's.
    if (size_t(current) < states.size() && states[current].name == stateName)
        return current;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName)
            return int(i);
    return -1;
}

bool Animator::HasState(std::string_view stateName) const { return IndexOf(stateName) >= 0; }

void Animator::Play(std::string_view stateName)
{
    int index = IndexOf(stateName);
    if (index < 0) {
        Log::Warning("Animator on '" + (gameObject() ? name() : std::string("(unattached)")) + "': no state '" +
                     std::string(stateName) + "' to play");
        return;
    }
    if (index == current) {
        // Continuing the current state is what the next advance would make of it, and the last
        // request wins: nothing is asked of the controller any more, so a set-aside one stays so.
        requested = -1;
        requestedTime = -1;
        return;
    }
    Wake();
    requested = index;
    requestedTime = -1;
}

void Animator::Play(std::string_view stateName, float normalizedTime)
{
    const int index = IndexOf(stateName);
    if (index < 0) {
        Play(stateName);   // logs the unknown name
        return;
    }
    Wake();
    requested = index;
    requestedTime = std::clamp(std::isnan(normalizedTime) ? 0.0f : normalizedTime, 0.0f, 1.0f);
}

const std::string& Animator::CurrentStateName() const
{
    static const std::string none;
    return states.empty() ? none : states[current].name;
}

float Animator::NormalizedTime() const
{
    if (states.empty())
        return 0.0f;
    const double t = quietIn ? TimeAfter(quietIn->Owed(*this)) : stateTime;
    return float(t / double(states[current].clip.length));
}

void Animator::Advance(float deltaTime, std::vector<std::string>& fired)
{
    Wake();
    if (states.empty())
        return;
    // Playing the current state continues it; another one starts from its beginning, no blend [doc].
    if (requested >= 0) {
        if (requested != current || requestedTime >= 0) {
            current = requested;
            stateTime = requestedTime > 0 ? double(requestedTime) * double(states[current].clip.length) : 0;
        }
        requested = -1;
        requestedTime = -1;
    }
    const AnimationClipDef& clip = states[current].clip;
    const double step = double(deltaTime) * double(std::max(0.0f, speed));
    if (!(step > 0))
        return;
    const double from = stateTime;
    const double length = clip.length;

    if (!clip.loop) {
        // A one-shot fires each event once and then holds its last pose [doc].
        const double to = std::min(from + step, length);
        for (const ClipEvent& e : clip.events)
            if (e.time > from && e.time <= to)
                fired.push_back(e.functionName);
        stateTime = to;
        return;
    }

    // Loop k covers (k·length, (k+1)·length]; an event fires at k·length + time, once per loop,
    // as many loops as this step spans [doc].
    const double to = from + step;
    const auto firstLoop = static_cast<long long>(std::floor(from / length));
    const auto lastLoop = static_cast<long long>(std::floor(to / length));
    for (long long k = firstLoop; k <= lastLoop; ++k) {
        for (const ClipEvent& e : clip.events) {
            const double at = double(k) * length + e.time;
            if (at > from && at <= to)
                fired.push_back(e.functionName);
        }
    }
    stateTime = to;
}

}  // namespace kestrel
