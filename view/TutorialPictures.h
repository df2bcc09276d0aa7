#pragma once
// The tutorial's pictures: the pointing hand in each of its animation states, and the dark blocker
// with the uncovered control framed.
#include <optional>
#include <string>

#include "engine/core/Color.h"
#include "engine/render/Painter.h"

namespace TovikKestrel::view {

// The hand whose resting rectangle is `r`, `phase` (0..1) into its state's clip: "StartButton" taps
// and rings, "BuyButton" presses and holds with a swelling glow, "MoveAway" waves away, anything
// else ("Idle") is still.
void DrawTutoHand(kestrel::Painter& p, const kestrel::Rect& r, kestrel::Color color, const std::string& state,
                  float phase);
// The dimming layer over `screen`, leaving `hole` uncovered and framed by a bright rim.
void DrawDarkBlocker(kestrel::Painter& p, const kestrel::Rect& screen, kestrel::Color color,
                     const std::optional<kestrel::Rect>& hole, float phase);

}  // namespace TovikKestrel::view
