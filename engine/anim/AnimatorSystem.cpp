#include "engine/anim/AnimatorSystem.h"

#include <algorithm>

namespace kestrel {
namespace {

// The runs of deltas kept for the quiet controllers: once full, every one pays and the list starts
// again. Steady frames make one run.
constexpr size_t KEPT_RUNS = 1024;

}  // namespace

AnimatorSystem::AnimatorSystem(Engine& engine) : engine(engine)
{
    runs.reserve(KEPT_RUNS);
    engine.ForEachObject([this](GameObject* o) {
        for (Animator* a : o->GetComponents<Animator>())
            if (a->HasAwoken())
                Register(a);
    });
}

AnimatorSystem::~AnimatorSystem()
{
    advancing = false;
    for (auto& entry : quiet)
        if (Animator* a = entry.Get()) {
            if (!a->dormant)
                a->stateTime = a->TimeAfter(Owed(*a));
            a->quietIn = nullptr;
        }
}

void AnimatorSystem::Register(Animator* animator)
{
    if (!animator || animator->registered)
        return;
    animator->registered = true;
    animator->sequence = nextSequence++;
    busy.push_back({Ref<Animator>(animator), animator->sequence});
}

OwedFrames AnimatorSystem::Owed(const Animator& animator) const
{
    if (animator.dormant)
        return {};
    // Inside the advance loop the frame's delta is kept already; a controller whose turn has not
    // come yet has not been advanced by it.
    const uint64_t end = advancing && animator.sequence >= cursor ? FrameEnd() - 1 : FrameEnd();
    const uint64_t from = std::max(animator.owedFrom, firstFrame);
    if (from >= end)
        return {};
    return {runs, from, end};
}

void AnimatorSystem::SetAside(Animator* animator, uint64_t from)
{
    animator->quietIn = this;
    animator->quietIndex = quiet.size();
    animator->owedFrom = from;
    quiet.emplace_back(animator);
}

void AnimatorSystem::Wake(Animator* animator)
{
    if (animator->quietIn != this)
        return;
    if (!animator->dormant)
        animator->stateTime = animator->TimeAfter(Owed(*animator));
    animator->quietIn = nullptr;
    animator->dormant = false;
    DropQuiet(animator->quietIndex);
    // Back among the visited ones at its registration place. Inside the advance loop, one whose
    // turn has passed waits for the next frame, and one whose turn is to come is advanced in it.
    auto at = std::lower_bound(busy.begin(), busy.end(), animator->sequence,
                               [](const Busy& b, uint64_t sequence) { return b.sequence < sequence; });
    busy.insert(at, Busy{Ref<Animator>(animator), animator->sequence});
    if (advancing && animator->sequence < cursor)
        ++loopIndex;   // it went in before the one being advanced
}

void AnimatorSystem::DropQuiet(size_t index)
{
    if (index + 1 != quiet.size()) {
        quiet[index] = std::move(quiet.back());
        if (Animator* moved = quiet[index].Get())
            moved->quietIndex = index;
    }
    quiet.pop_back();
}

void AnimatorSystem::PayAll()
{
    for (size_t i = 0; i < quiet.size();) {
        Animator* a = quiet[i].Get();
        if (!a) {
            DropQuiet(i);
            continue;
        }
        if (!a->dormant) {
            a->stateTime = a->TimeAfter(Owed(*a));
            a->owedFrom = FrameEnd();
        }
        ++i;
    }
    firstFrame = FrameEnd();
    runs.clear();
}

void AnimatorSystem::RecheckQuiet()
{
    hierarchyEpoch = GameObject::HierarchyEpoch();
    for (size_t i = 0; i < quiet.size();) {
        Animator* a = quiet[i].Get();
        if (!a) {
            DropQuiet(i);
            continue;
        }
        if (a->isActiveAndEnabled() == a->dormant) {
            Wake(a);   // the last one takes its place: look at this place again
            continue;
        }
        ++i;
    }
}

void AnimatorSystem::Animate()
{
    // Dead entries: among the busy ones in order, so the list stays sorted.
    std::erase_if(busy, [](const Busy& b) { return !b.animator; });
    // By scaled time: at time scale 0 nothing moves and nothing fires, though a requested switch
    // still takes effect [ours].
    const float dt = engine.time().deltaTime;
    if (runs.empty() || !(runs.back().delta == dt)) {
        if (runs.size() == KEPT_RUNS)
            PayAll();
        runs.push_back({dt, FrameEnd()});
    }
    const uint64_t frame = frameEnd++;
    advancing = true;
    cursor = 0;
    loopIndex = 0;
    if (hierarchyEpoch != GameObject::HierarchyEpoch())
        RecheckQuiet();
    // Animators made by an event's receiver wait for the next frame.
    const uint64_t sequenceLimit = nextSequence;
    for (; loopIndex < busy.size(); ++loopIndex) {
        if (busy[loopIndex].sequence >= sequenceLimit)
            break;
        Animator* animator = busy[loopIndex].animator.Get();
        if (!animator)
            continue;
        cursor = animator->sequence;
        if (!animator->isActiveAndEnabled()) {
            // Set aside until it is enabled or its object is active again.
            animator->dormant = true;
            SetAside(animator, frame + 1);
            busy[loopIndex].animator = nullptr;
            continue;
        }
        fired.clear();
        animator->Advance(dt, fired);
        // The receivers are called after the advance, so none runs inside the clip arithmetic. They
        // may destroy the object outright, so it is checked before each event; every receiver on the
        // object gets the event, enabled or not, as a message would [ours]. Most advances fire
        // nothing, and take no handle.
        Ref<GameObject> owner(fired.empty() ? nullptr : animator->gameObject());
        for (const std::string& functionName : fired) {
            if (!owner)
                break;
            // As GetComponents lists them, into storage kept for the next event: a receiver cannot
            // start an advance, so nothing else uses it meanwhile.
            receivers.clear();
            for (const auto& c : owner->Components())
                if (auto* r = ComponentCast<AnimationEventReceiver>(c.get()); r && !owner->IsDoomed(c.get()))
                    receivers.push_back(r);
            for (AnimationEventReceiver* receiver : receivers) {
                if (!owner)
                    break;
                receiver->OnAnimationEvent(functionName);
                if (hierarchyEpoch != GameObject::HierarchyEpoch())
                    RecheckQuiet();   // a receiver moved or (de)activated objects
            }
        }
        // The receivers may have asked it for a state, or destroyed, disabled or deactivated it.
        if (busy[loopIndex].animator.Get() == animator && animator->isActiveAndEnabled() && animator->Quiet()) {
            SetAside(animator, frame + 1);
            busy[loopIndex].animator = nullptr;
        }
    }
    advancing = false;
    std::erase_if(busy, [](const Busy& b) { return !b.animator; });
}

}  // namespace kestrel
