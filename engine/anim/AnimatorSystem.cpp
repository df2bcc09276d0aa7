#include "engine/anim/AnimatorSystem.h"

#include <algorithm>

namespace kestrel {

AnimatorSystem::AnimatorSystem(Engine& engine) : engine(engine)
{
    engine.ForEachObject([this](GameObject* o) {
        for (Animator* a : o->GetComponents<Animator>())
            if (a->HasAwoken())
                Register(a);
    });
}

void AnimatorSystem::Register(Animator* animator)
{
    if (!animator || animator->registered)
        return;
    animator->registered = true;
    animators.emplace_back(animator);
}

void AnimatorSystem::Animate()
{
    std::erase_if(animators, [](const Ref<Animator>& a) { return !a; });
    // By scaled time: at time scale 0 nothing moves and nothing fires, though a requested switch
    // still takes effect [ours].
    const float dt = engine.time().deltaTime;
    // Animators made by an event's receiver wait for the next frame.
    const size_t count = animators.size();
    for (size_t i = 0; i < count; ++i) {
        Animator* animator = animators[i].Get();
        if (!animator || !animator->isActiveAndEnabled())
            continue;
        fired.clear();
        animator->Advance(dt, fired);
        if (fired.empty())
            continue;
        // The receivers are called after the advance, so none runs inside the clip arithmetic. They
        // may destroy the object outright, so it is checked before each event; every receiver on the
        // object gets the event, enabled or not, as a message would [ours].
        Ref<GameObject> owner(animator->gameObject());
        for (const std::string& functionName : fired) {
            if (!owner)
                break;
            // As GetComponents lists them, into storage kept for the next event: a receiver cannot
            // start an advance, so nothing else uses it meanwhile.
            receivers.clear();
            for (const auto& c : owner->Components())
                if (auto* r = dynamic_cast<AnimationEventReceiver*>(c.get()); r && !owner->IsDoomed(c.get()))
                    receivers.push_back(r);
            for (AnimationEventReceiver* receiver : receivers) {
                if (!owner)
                    break;
                receiver->OnAnimationEvent(functionName);
            }
        }
    }
}

}  // namespace kestrel
