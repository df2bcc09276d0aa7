#include "engine/routine/Routine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <functional>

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
    r.scheduler->Waiting(r);
}

}  // namespace

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept
{
    RoutineRecord& r = RecordOf(h);
    r.done = true;
    r.wait = WaitKind::None;
    if (!r.killed)
        r.scheduler->Ended();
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
    RecordOf(h).until = wait->condition;   // the routine's local stays as it was
    YieldOn(h, WaitKind::Until, 0);
}

RoutineScheduler::~RoutineScheduler()
{
    for (auto& r : records)
        r->killed = true;
    ended = records.size();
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
    record->sequence = nextSequence++;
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

void RoutineScheduler::Waiting(RoutineRecord& r)
{
    if (std::isnan(r.target))
        return;   // a wait that never holds; outside the queues, which order by the target
    switch (r.wait) {
    case WaitKind::NextFrame:
    case WaitKind::Until: polled.push_back(&r); break;
    case WaitKind::GameSeconds:
        gameQueue.push_back({r.target, r.sequence, &r});
        std::push_heap(gameQueue.begin(), gameQueue.end(), std::greater<>());
        break;
    case WaitKind::RealSeconds:
        realQueue.push_back({r.target, r.sequence, &r});
        std::push_heap(realQueue.begin(), realQueue.end(), std::greater<>());
        break;
    case WaitKind::Child:
    case WaitKind::None: break;   // resumed by the child's end, not by the step
    }
}

void RoutineScheduler::Pump()
{
    // The ones that may be due, taken out now: those that yield while the step runs wait for the
    // next one, and those started meanwhile are not in it.
    due.clear();
    due.swap(polled);
    notYet.clear();
    auto takeDue = [&](std::vector<Timed>& queue, double now) {
        while (!queue.empty() && queue.front().target - TIME_EPSILON <= now) {
            std::pop_heap(queue.begin(), queue.end(), std::greater<>());
            const Timed t = queue.back();
            queue.pop_back();
            if (t.record->yieldFrame >= time.frameCount)
                notYet.push_back(t);   // yielded in this very frame: the next step
            else
                due.push_back(t.record);
        }
        for (const Timed& t : notYet) {
            queue.push_back(t);
            std::push_heap(queue.begin(), queue.end(), std::greater<>());
        }
        notYet.clear();
    };
    takeDue(gameQueue, time.time);
    takeDue(realQueue, time.unscaledTime);
    if (due.size() > 1)
        std::sort(due.begin(), due.end(), [](const RoutineRecord* a, const RoutineRecord* b) { return a->sequence < b->sequence; });
    // Records are only dropped by Reap, never while the step runs.
    for (RoutineRecord* r : due) {
        if (r->done || r->killed)
            continue;
        if (!WaitHolds(*r)) {
            polled.push_back(r);   // a frame or a condition that does not hold yet
            continue;
        }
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
    ++ended;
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
    if (ended == 0)
        return;   // the common frame: nothing ended
    ended = 0;
    // The waiting lists let go of the dead before their records go.
    auto gone = [](const RoutineRecord* r) { return r->done || r->killed; };
    std::erase_if(polled, gone);
    for (auto* queue : {&gameQueue, &realQueue})
        if (std::erase_if(*queue, [&](const Timed& t) { return gone(t.record); }) > 0)
            std::make_heap(queue->begin(), queue->end(), std::greater<>());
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
