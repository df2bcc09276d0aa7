#pragma once
// Timed routines: C++20 coroutines owned by a component and resumed by the engine's frame loop.
// Starting one runs it at once up to its first wait. Waits: one frame, game seconds (scaled),
// real seconds (unscaled), until a condition holds, another routine's end. A routine dies with its
// component, when its object leaves the active hierarchy, and with its scene.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace kestrel {

class Component;
class RoutineScheduler;
struct ObjectControl;

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, Until, Child };

struct RoutineRecord {
    std::coroutine_handle<> handle;
    RoutineScheduler* scheduler = nullptr;
    Component* owner = nullptr;
    bool done = false;
    bool killed = false;
    WaitKind wait = WaitKind::None;
    int yieldFrame = 0;
    double target = 0;                    // game or unscaled time the wait ends at
    std::function<bool()> until;
    RoutineRecord* waiter = nullptr;      // the routine waiting for this one to end (at most one)
    RoutineRecord* awaiting = nullptr;    // the child this routine waits for
    uint64_t sequence = 0;                // start order: routines due in the same step resume in it
};

class Routine;

// A started routine, to wait for or to stop. Empty when the start did nothing.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineRecord> r) : record(std::move(r)) {}
    bool IsRunning() const { return record && !record->done && !record->killed; }
    bool IsDone() const { return record && record->done; }
    explicit operator bool() const { return record != nullptr; }
    const std::shared_ptr<RoutineRecord>& Record() const { return record; }
    auto operator co_await() const;
private:
    std::shared_ptr<RoutineRecord> record;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        std::shared_ptr<RoutineRecord> record = std::make_shared<RoutineRecord>();
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle(o.handle) { o.handle = {}; }
    Routine& operator=(Routine&& o) noexcept
    {
        if (this != &o) {
            Reset();
            handle = o.handle;
            o.handle = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { Reset(); }

    // Hands the coroutine over to a scheduler (which then owns the frame).
    Handle Release() { Handle h = handle; handle = {}; return h; }
    bool Valid() const { return bool(handle); }

    // `co_await SomeRoutine()` inside a routine runs it as a child and waits for its end.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(Handle parent);
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{Release()}; }

private:
    explicit Routine(Handle h) : handle(h) {}
    void Reset()
    {
        if (handle)
            handle.destroy();
        handle = {};
    }
    Handle handle;
};

struct RoutineHandleAwaiter {
    std::shared_ptr<RoutineRecord> child;
    bool await_ready() const noexcept { return !child || child->done || child->killed; }
    bool await_suspend(Routine::Handle parent);
    void await_resume() const noexcept {}
};
inline auto RoutineHandle::operator co_await() const { return RoutineHandleAwaiter{record}; }

// Waits. Use as `co_await WaitForSeconds(0.1f);`.
struct WaitForFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits until the condition holds. Bind it to a named local and await that:
//     WaitUntil ready([&] { return done; });
//     co_await ready;
// g++ 12 destroys a temporary with a non-trivial destructor in a co_await expression a second time
// when the suspended routine is killed (a scene load, its object destroyed), so awaiting a
// temporary WaitUntil does not compile.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;

    struct Awaiter {   // trivially destructible: safe as the co_await temporary
        WaitUntil* wait;
        bool await_ready() const { return wait->condition(); }   // checked once when yielding
        void await_suspend(Routine::Handle h) const;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() & { return {this}; }
    void operator co_await() && = delete;
};

class Time;

// Owns every started routine of one engine and resumes them in the frame's routine step, after the
// updates. The step looks only at the routines that may be due: those waiting for the next frame or
// a condition, and those whose time has come, taken from the front of a queue by due time; the due
// ones resume in start order, each looked at when its turn comes, as if all were walked in order.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : time(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;

    // Runs the routine at once up to its first wait. The owner must be live and active.
    RoutineHandle Start(Component* owner, Routine routine);
    RoutineHandle StartHandle(Component* owner, Routine::Handle h);
    // Resumes routines whose waits hold (over a snapshot: routines started now wait for a later frame).
    void Pump();
    void Kill(RoutineRecord& record);
    void KillOwnedBy(const Component* owner);
    // Destroys the frames of ended and killed routines; only at points where none is running.
    void Reap();
    int RunningCount() const;
    const Time& Clock() const { return time; }

    // Internal, from the waits: the routine has just yielded with its wait set; and one has ended.
    void Waiting(RoutineRecord& r);
    void Ended() { ++ended; }

private:
    bool WaitHolds(RoutineRecord& r) const;
    const Time& time;
    std::vector<std::shared_ptr<RoutineRecord>> records;   // start order
    uint64_t nextSequence = 0;
    size_t ended = 0;   // ended or killed since the last reap
    // The waiting routines the step looks at. A timed one is in the queue of its clock until it
    // resumes; one waiting for a frame or a condition is in the polled list until it resumes.
    // A killed one leaves them when it is reaped.
    struct Timed {
        double target;
        uint64_t sequence;
        RoutineRecord* record;
        bool operator>(const Timed& o) const { return target > o.target || (target == o.target && sequence > o.sequence); }
    };
    std::vector<Timed> gameQueue, realQueue;   // heaps, earliest first
    std::vector<RoutineRecord*> polled;
    std::vector<RoutineRecord*> due;           // scratch of one step
    std::vector<Timed> notYet;                 // scratch: timed ones that yielded in this frame
};

}  // namespace kestrel
