/*
 * Passes a component's changes on to its engine: enabling and hook requests reach the frame
 * passes, and routines go to the engine's scheduler with the component as owner.
 */
#include "engine/core/Component.h"

#include <atomic>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace kestrel {

size_t Component::NextClassSlot()
{
    static std::atomic<size_t> next{1};   // 0 stands for "no slot"
    return next++;
}


void Component::SetEnabled(bool value)
{
    if (value == isEnabled)
        return;
    isEnabled = value;
    if (owner)
        owner->engine().PassStateChanged();
    // If a start pass set this component aside as not ready, it becomes pending again.
    if (value && owner)
        owner->engine().EnabledForStart(this);
    if (awoken && owner->activeInHierarchy()) {
        if (value)
            OnEnable();
        else
            OnDisable();
    }
}


void Component::AskForFrameHooks(unsigned wanted)
{
    const unsigned before = asked;
    asked = wanted & (UPDATE | LATE_UPDATE | FIXED_UPDATE);
    // The old mask shows the engine which hooks changed: going from 7 to 5 touches LATE_UPDATE
    // alone.
    if (owner && asked != before)
        owner->engine().FrameHooksAsked(this, before);
}

RoutineHandle Component::StartRoutine(Routine routine)
{
    if (!owner || !owner->activeInHierarchy())
        return {};   // [obs] starting on an inactive object does nothing
    return engine().routines().Start(this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle)
{
    // A handle to another component's routine is ignored.
    if (handle.Record() && handle.Record()->owner == this)
        engine().routines().Kill(*handle.Record());
}

void Component::StopAllRoutines() { engine().routines().KillOwnedBy(this); }

}  // namespace kestrel
