#include "engine/routine/Routine.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Time.h"

namespace kestrel {
namespace {

RoutineRecord& RecordOf(Routine::Handle h) { return *h.promise().record; }

void YieldOn(Routine::Handle h, WaitKind kind, double target)
{
    RoutineRecord& r = RecordOf(h);
    r.wait = kind;
    r.target = target;
    r.yieldFrame = r.scheduler->Clock().frameCount;
}

}  // namespace

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept
{
    RoutineRecord& r = RecordOf(h);
    r.done = true;
    r.wait = WaitKind::None;
    RoutineRecord* parent = r.waiter;
    r.waiter = nullptr;
    if (parent && !parent->killed) {
        parent->awaiting = nullptr;
        parent->wait = WaitKind::None;
        return parent->handle;   // the waiting routine goes on at once
    }
    return std::noop_coroutine();
}

bool Routine::ChildAwaiter::await_suspend(Handle parent)
{
    RoutineRecord& p = RecordOf(parent);
    if (p.killed) {
        // Killed earlier in this step (its object left the hierarchy): a dead routine starts nothing,
        // and is reaped without resuming.
        child.destroy();
        return true;
    }
    RoutineHandle started = p.scheduler->StartHandle(p.owner, child);
    RoutineRecord& c = *started.Record();
    if (c.done || c.killed)
        return false;   // ended in its first step: go on at once
    if (p.killed)
        return true;    // the child's first step killed us: no link to a record about to be reaped
    c.waiter = &p;
    p.awaiting = &c;
    p.wait = WaitKind::Child;
    return true;
}

bool RoutineHandleAwaiter::await_suspend(Routine::Handle parent)
{
    RoutineRecord& p = RecordOf(parent);
    if (p.killed)
        return true;   // a killed routine waits for nothing; a link would outlive its record
    assert(!child->waiter && "a routine has at most one waiter");
    child->waiter = &p;
    p.awaiting = child.get();
    p.wait = WaitKind::Child;
    return true;
}

void WaitForFrame::await_suspend(Routine::Handle h) const { YieldOn(h, WaitKind::NextFrame, 0); }

void WaitForSeconds::await_suspend(Routine::Handle h) const
{
    const Time& t = RecordOf(h).scheduler->Clock();
    YieldOn(h, WaitKind::GameSeconds, t.time + double(seconds));
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const
{
    const Time& t = RecordOf(h).scheduler->Clock();
    YieldOn(h, WaitKind::RealSeconds, t.unscaledTime + double(seconds));
}

void WaitUntil::Awaiter::await_suspend(Routine::Handle h) const
{
    YieldOn(h, WaitKind::Until, 0);
    RecordOf(h).until = wait->condition;   // the routine's local stays as it was
}

RoutineScheduler::~RoutineScheduler()
{
    for (auto& r : records)
        r->killed = true;
    Reap();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine)
{
    if (!routine.Valid())
        return {};
    return StartHandle(owner, routine.Release());
}

RoutineHandle RoutineScheduler::StartHandle(Component* owner, Routine::Handle h)
{
    std::shared_ptr<RoutineRecord> record = h.promise().record;
    record->handle = h;
    record->scheduler = this;
    record->owner = owner;
    records.push_back(record);
    h.resume();
    return RoutineHandle(record);
}

bool RoutineScheduler::WaitHolds(RoutineRecord& r) const
{
    switch (r.wait) {
    case WaitKind::NextFrame: return time.frameCount > r.yieldFrame;
    case WaitKind::GameSeconds: return time.frameCount > r.yieldFrame && time.time >= r.target - TIME_EPSILON;
    case WaitKind::RealSeconds: return time.frameCount > r.yieldFrame && time.unscaledTime >= r.target - TIME_EPSILON;
    case WaitKind::Until: return r.until && r.until();
    case WaitKind::Child:
    case WaitKind::None: return false;
    }
    return false;
}

void RoutineScheduler::Pump()
{
    const size_t count = records.size();
    for (size_t i = 0; i < count; ++i) {
        // A plain pointer: records are only dropped by Reap, never while the pump runs, and the
        // list may grow (and move) under a resumed routine.
        RoutineRecord* r = records[i].get();
        if (r->done || r->killed || !WaitHolds(*r))
            continue;
        r->wait = WaitKind::None;
        r->until = nullptr;
        r->handle.resume();
    }
}

void RoutineScheduler::Kill(RoutineRecord& r)
{
    if (r.killed || r.done)
        return;
    r.killed = true;
    if (r.awaiting) {
        r.awaiting->waiter = nullptr;
        r.awaiting = nullptr;
    }
    if (r.waiter) {
        r.waiter->awaiting = nullptr;   // the waiter waits on for good, as with a stopped child
        r.waiter = nullptr;
    }
}

void RoutineScheduler::KillOwnedBy(const Component* owner)
{
    for (auto& r : records)
        if (r->owner == owner)
            Kill(*r);
}

void RoutineScheduler::Reap()
{
    if (std::none_of(records.begin(), records.end(), [](const auto& r) { return r->done || r->killed; }))
        return;   // the common frame: nothing ended, and the partition below would allocate
    auto dead = std::stable_partition(records.begin(), records.end(),
                                      [](const auto& r) { return !(r->done || r->killed); });
    std::vector<std::shared_ptr<RoutineRecord>> doomed(std::make_move_iterator(dead),
                                                       std::make_move_iterator(records.end()));
    records.erase(dead, records.end());
    for (auto& r : doomed) {
        std::coroutine_handle<> h = r->handle;
        r->handle = {};
        if (h)
            h.destroy();
    }
}

int RoutineScheduler::RunningCount() const
{
    return int(std::count_if(records.begin(), records.end(), [](const auto& r) { return !r->done && !r->killed; }));
}

}  // namespace kestrel
