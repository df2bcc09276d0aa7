#include "view/TutorialPictures.h"

#include <algorithm>
#include <cmath>

#include "game/tutorial/TutoHand.h"
#include "view/Palette.h"
#include "view/Pictures.h"

namespace TovikKestrel::view {

using kestrel::Rect;
using kestrel::Vector2;

namespace {

constexpr float PI = 3.14159265f;

Rect Offset(const Rect& r, float dx, float dy) { return {r.x + dx, r.y + dy, r.width, r.height}; }

// The rectangle scaled about the fingertip, so the tip stays on its target.
Rect ScaledAboutTip(const Rect& r, float s)
{
    const Vector2 tip{r.x + r.width * TutoHand::TIP_X, r.y + r.height * TutoHand::TIP_Y};
    return {tip.x + (r.x - tip.x) * s, tip.y + (r.y - tip.y) * s, r.width * s, r.height * s};
}

}  // namespace

void DrawTutoHand(kestrel::Painter& p, const Rect& r, Color color, const std::string& state, float phase)
{
    const Vector2 tip{r.x + r.width * TutoHand::TIP_X, r.y + r.height * TutoHand::TIP_Y};
    const float u = std::min(r.width, r.height);
    if (state == "StartButton") {
        // A tap: the finger comes down onto the button, a ring spreads from the touch, the finger
        // lifts off again.
        const float lift = phase < 0.35f ? 1 - phase / 0.35f : phase < 0.5f ? 0 : (phase - 0.5f) / 0.5f;
        if (phase >= 0.35f) {
            const float t = (phase - 0.35f) / 0.65f;
            p.StrokeEllipse(tip, Vector2{1, 1} * (u * (0.15f + 0.55f * t)), u * 0.05f, WithAlpha(WHITE, 0.8f * (1 - t)));
        }
        DrawHand(p, Offset(ScaledAboutTip(r, 1 + 0.12f * lift), u * 0.12f * lift, u * 0.22f * lift), color);
    } else if (state == "BuyButton") {
        // Press and hold: the finger stays down, squeezing and easing, with a glow that swells.
        const float swell = std::sin(phase * PI);
        p.FillCircle(tip, u * (0.22f + 0.22f * swell), WithAlpha(GOLD, 0.45f * (1 - 0.5f * swell)));
        p.StrokeEllipse(tip, Vector2{1, 1} * (u * (0.3f + 0.3f * swell)), u * 0.035f, WithAlpha(WHITE, 0.7f));
        DrawHand(p, ScaledAboutTip(r, 1 - 0.1f * swell), color);
    } else if (state == "MoveAway") {
        // A wave: the hand swings about its wrist, off to the side of where it rests.
        const float swing = std::sin(phase * 2 * PI);
        DrawHand(p, Offset(r, u * (0.35f + 0.15f * swing), u * 0.1f), WithAlpha(color, 0.9f * color.a), 0.45f * swing);
    } else {
        DrawHand(p, r, color);
    }
}

void DrawDarkBlocker(kestrel::Painter& p, const Rect& screen, Color color, const std::optional<Rect>& hole, float phase)
{
    if (!hole) {
        p.FillRect(screen, color);
        return;
    }
    // Four bands around the hole; the control inside it keeps its own look.
    const Rect h = *hole;
    const float top = std::clamp(h.y, screen.y, screen.y + screen.height);
    const float bottom = std::clamp(h.y + h.height, screen.y, screen.y + screen.height);
    const float left = std::clamp(h.x, screen.x, screen.x + screen.width);
    const float right = std::clamp(h.x + h.width, screen.x, screen.x + screen.width);
    // Hard edges: the bands meet edge to edge, and soft rims would show as seams.
    auto band = [&](float x0, float y0, float x1, float y1) {
        if (x1 > x0 && y1 > y0)
            p.FillConvex(std::vector<Vector2>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, color, kestrel::Painter::Edge::Hard);
    };
    const float sx1 = screen.x + screen.width, sy1 = screen.y + screen.height;
    band(screen.x, screen.y, sx1, top);
    band(screen.x, bottom, sx1, sy1);
    band(screen.x, top, left, bottom);
    band(right, top, sx1, bottom);
    // A bright frame that breathes, so the eye finds the one control left to press.
    const float glow = 0.5f + 0.5f * std::sin(phase * 2 * PI);
    const float pad = 10 + 6 * glow;
    const Rect frame{h.x - pad, h.y - pad, h.width + 2 * pad, h.height + 2 * pad};
    for (int ring = 0; ring < 2; ++ring) {
        const float w = ring == 0 ? 14 : 5;
        const Color c = ring == 0 ? WithAlpha(GOLD, 0.35f + 0.3f * glow) : WithAlpha(WHITE, 0.9f);
        const float x0 = frame.x, y0 = frame.y, x1 = frame.x + frame.width, y1 = frame.y + frame.height;
        const float e = w / 2;   // each side runs on past the corner, so the corners close
        p.Line({x0 - e, y0}, {x1 + e, y0}, w, c);
        p.Line({x0 - e, y1}, {x1 + e, y1}, w, c);
        p.Line({x0, y0 + e}, {x0, y1 - e}, w, c);
        p.Line({x1, y0 + e}, {x1, y1 - e}, w, c);
    }
}

}  // namespace TovikKestrel::view
