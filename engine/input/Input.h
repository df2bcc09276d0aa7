#pragma once
// The primary pointer (left mouse button or first touch), per frame: went down, held, went up.
// Back ends and the automation script queue raw events; each frame applies moves and at most one
// press or release, so a quick click spanning one real frame still reads as down, then up.
#include <deque>

#include "engine/core/Math.h"

namespace kestrel {

class Input {
public:
    enum class EventKind { Down, Move, Up };
    // Position in pixels of the 1080 x 1920 reference screen, origin top-left.
    void Queue(EventKind kind, Vector2 position) { pending.push_back({kind, position}); }

    void BeginFrame()
    {
        wentDown = wentUp = false;
        while (!pending.empty()) {
            Event e = pending.front();
            if (e.kind != EventKind::Move && (wentDown || wentUp))
                break;   // one transition per frame
            pending.pop_front();
            position = e.position;
            if (e.kind == EventKind::Down && !held) {
                held = true;
                wentDown = true;
            } else if (e.kind == EventKind::Up && held) {
                held = false;
                wentUp = true;
            }
        }
    }

    // What the game reads. While the pointer is captured (a full-screen ad is up) the game sees it
    // neither go down nor held nor up; the interface dispatch reads the raw pointer and hands it to
    // whatever is on top, which is then the capturing screen.
    bool PointerDown() const { return wentDown && !captured; }
    bool PointerHeld() const { return held && !captured; }
    bool PointerUp() const { return wentUp && !captured; }
    bool RawPointerDown() const { return wentDown; }
    bool RawPointerUp() const { return wentUp; }
    void SetCaptured(bool on) { captured = on; }
    bool Captured() const { return captured; }
    Vector2 PointerPosition() const { return position; }
    bool HasPending() const { return !pending.empty(); }

private:
    struct Event { EventKind kind; Vector2 position; };
    std::deque<Event> pending;
    Vector2 position;
    bool held = false, wentDown = false, wentUp = false;
    bool captured = false;
};

}  // namespace kestrel
