#include "view/ServicePictures.h"

#include <algorithm>
#include <cmath>

#include "view/Palette.h"

namespace TovikKestrel::view {

using kestrel::Painter;
using kestrel::Rect;
using kestrel::Vector2;

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A rounded bar of the style's colour with a lit top and slanted bands, cut at the fill.
void DrawSplashBar(Painter& p, const std::string& style, const Rect& r, float fill, Color tint)
{
    const Color base = style == "ember" ? Color{0.96f, 0.45f, 0.2f, 1}
                     : style == "leaf"  ? Color{0.36f, 0.8f, 0.38f, 1}
                                        : Color{1.0f, 0.78f, 0.2f, 1};
    const Color c = Tint(base, tint);
    const float w = r.width * fill;
    if (w < 1)
        return;
    const float radius = std::min(r.height / 2, w / 2);
    const Rect part{r.x, r.y, w, r.height};
    p.FillRoundedRectGradient(part, radius, WithAlpha(Lighter(c, 0.25f), tint.a), WithAlpha(Scale(c, 0.8f), tint.a));
    const float inset = radius * 0.6f, left = r.x + inset, right = r.x + w - inset;
    const Color band = WithAlpha(Lighter(c, 0.45f), 0.35f * tint.a);
    for (float x = r.x + 10; x < right + r.height; x += 44) {
        auto clampX = [&](float v) { return std::clamp(v, left, right); };
        const float top = r.y + 4, bottom = r.y + r.height - 4;
        const std::vector<Vector2> q{{clampX(x), top}, {clampX(x + 18), top}, {clampX(x + 18 - r.height * 0.5f), bottom},
                                     {clampX(x - r.height * 0.5f), bottom}};
        if (q[1].x - q[0].x > 0.5f || q[2].x - q[3].x > 0.5f)
            p.FillConvex(q, band);
    }
    p.FillRoundedRect({r.x + inset, r.y + 5, std::max(0.0f, w - 2 * inset), r.height * 0.28f}, r.height * 0.14f,
                      WithAlpha(WHITE, 0.3f * tint.a));
}

}  // namespace

bool DrawServicePicture(Painter& p, const std::string& picture, const Rect& r, float fill, Color color)
{
    if (StartsWith(picture, "splashbar:")) {
        DrawSplashBar(p, picture.substr(10), r, fill, color);
        return true;
    }
    return false;
}

}  // namespace TovikKestrel::view
