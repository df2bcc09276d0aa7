#pragma once
// Screen rectangles and text alignment, shared by the interface toolkit and the drawing surface.
// Interface coordinates are reference pixels: 1080 x 1920, origin top-left.
#include "engine/core/Math.h"

namespace kestrel {

constexpr float REFERENCE_WIDTH = 1080;
constexpr float REFERENCE_HEIGHT = 1920;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vector2 Center() const { return {x + width / 2, y + height / 2}; }
};

// The whole reference screen.
constexpr Rect FULL_SCREEN{0, 0, REFERENCE_WIDTH, REFERENCE_HEIGHT};

enum class TextAlign { Left, Center, Right };

}  // namespace kestrel
