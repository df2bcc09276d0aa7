#pragma once
// The colours of the game's look and the small colour sums the view does with them.
#include <algorithm>

#include "engine/core/Color.h"

namespace TovikKestrel::view {

using kestrel::Color;

constexpr Color FRIEND_TEAM{0.22f, 0.52f, 0.98f, 1};
constexpr Color ENEMY_TEAM{0.93f, 0.27f, 0.25f, 1};
constexpr Color SKIN{0.98f, 0.82f, 0.66f, 1};
constexpr Color STEEL{0.86f, 0.9f, 0.95f, 1};
constexpr Color GOLD{1.0f, 0.8f, 0.22f, 1};
constexpr Color INK{0.07f, 0.09f, 0.16f, 1};
constexpr Color WHITE{1, 1, 1, 1};
constexpr Color PURPLE_DEEP{0.36f, 0.2f, 0.6f, 1};   // marks on the rewarded buttons' purple
constexpr Color OUTLINE{1.0f, 0.96f, 0.55f, 1};   // a dragged unit's rim

inline Color Mix(Color a, Color b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Color Scale(Color c, float k) { return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a}; }
inline Color Lighter(Color c, float t) { return Mix(c, {1, 1, 1, c.a}, t); }
inline Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
inline Color Tint(Color c, Color light) { return {c.r * light.r, c.g * light.g, c.b * light.b, c.a}; }
inline float Luminance(Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }
inline Color Grey(Color c)
{
    float l = Luminance(c);
    return {l, l, l, c.a};
}

}  // namespace TovikKestrel::view
