#include "engine/anim/AnimatorSystem.h"

#include <algorithm>
#include <limits>

namespace kestrel {
namespace {

// The runs of deltas kept for the quiet controllers: once full, every one pays and the list starts
// again. Steady frames make one run.
constexpr size_t KEPT_RUNS = 1024;

// A controller's time and the clock sum the same deltas (the time each one times its speed), each
// with its own roundings, under 1e-16 of the sum a frame: a waiting controller is visited again from
// a millionth of the sums before its event on, far more than the roundings of a billion frames.
constexpr double DUE_MARGIN = 1e-6;
constexpr double NEVER = std::numeric_limits<double>::infinity();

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
            a->dueStamp = 0;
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

int AnimatorSystem::QuietCount() const
{
    return int(std::count_if(quiet.begin(), quiet.end(), [](const Ref<Animator>& a) { return a && a->dueStamp == 0; }));
}

int AnimatorSystem::WaitingCount() const
{
    return int(std::count_if(quiet.begin(), quiet.end(), [](const Ref<Animator>& a) { return a && a->dueStamp != 0; }));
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

void AnimatorSystem::SetAside(Animator* animator, uint64_t from, double ahead)
{
    animator->quietIn = this;
    animator->quietIndex = quiet.size();
    animator->owedFrom = from;
    animator->dueStamp = 0;
    quiet.emplace_back(animator);
    const double factor = double(std::max(0.0f, animator->speed));
    if (!(ahead < NEVER) || !(factor > 0))
        return;   // nothing ahead, or its time stands still: only a change wakes it
    // Its time moves on by factor × the clock's advance, give or take the roundings.
    const double span = ahead / factor;
    const double at = clock + span - DUE_MARGIN * (1 + clock + span + animator->stateTime / factor);
    animator->dueStamp = ++nextStamp;
    due.push_back({at, animator->dueStamp, Ref<Animator>(animator)});
    std::push_heap(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.at > b.at; });
    if (due.size() > 64 + 2 * quiet.size()) {
        // Controllers woken by other means leave their entries behind: drop those at once.
        std::erase_if(due, [this](const Due& d) {
            const Animator* a = d.animator.Get();
            return !a || a->quietIn != this || a->dueStamp != d.stamp;
        });
        std::make_heap(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.at > b.at; });
    }
}

void AnimatorSystem::WakeDue()
{
    while (!due.empty() && due.front().at <= clock) {
        std::pop_heap(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.at > b.at; });
        Ref<Animator> entry = std::move(due.back().animator);
        const uint64_t stamp = due.back().stamp;
        due.pop_back();
        if (Animator* a = entry.Get(); a && a->quietIn == this && a->dueStamp == stamp)
            Wake(a);
    }
}

void AnimatorSystem::Wake(Animator* animator)
{
    if (animator->quietIn != this)
        return;
    if (!animator->dormant)
        animator->stateTime = animator->TimeAfter(Owed(*animator));
    animator->quietIn = nullptr;
    animator->dormant = false;
    animator->dueStamp = 0;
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
    if (dt > 0)
        clock += double(dt);   // only what moves a controller's time on
    advancing = true;
    cursor = 0;
    loopIndex = 0;
    if (hierarchyEpoch != GameObject::HierarchyEpoch())
        RecheckQuiet();
    WakeDue();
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
            SetAside(animator, frame + 1, NEVER);
            busy[loopIndex].animator = nullptr;
            continue;
        }
        fired.clear();
        animator->Advance(dt, fired);
        // The receivers are called after the advance, so none runs inside the clip arithmetic. They
        // may destroy the object outright, so it is checked before each event; every receiver on the
        // object gets the event, enabled or not, as a message would [ours].
        if (!fired.empty()) {
            Ref<GameObject> owner(animator->gameObject());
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
        }
        // The receivers may have asked it for a state, or destroyed, disabled or deactivated it.
        if (busy[loopIndex].animator.Get() == animator && animator->isActiveAndEnabled()) {
            if (const double ahead = animator->TimeBeforeEvent(); ahead > 0) {
                SetAside(animator, frame + 1, ahead);
                busy[loopIndex].animator = nullptr;
            }
        }
    }
    advancing = false;
    std::erase_if(busy, [](const Busy& b) { return !b.animator; });
}

}  // namespace kestrel
