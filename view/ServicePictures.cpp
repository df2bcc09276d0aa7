/*
 * Turns a picture name into drawing calls for the loading bar and the advertisement pictures.
 * DrawServicePicture is the way in: the prefix selects the family, and the rest of the name gives
 * the bar's style or the kind and number of the creative. That number is brought into 0 to 3 once,
 * there, and then picks both the colours in ThemeOf and the artwork in DrawProduct, so banner,
 * card and product of one number match. Nothing is kept between calls, and a false result means
 * that nothing was drawn.
 */
#include "view/ServicePictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "view/Palette.h"

namespace TovikKestrel::view {

using kestrel::Painter;
using kestrel::Rect;
using kestrel::Vector2;

namespace {

// Searching backwards from position 0 can match only at the very start, so the rest of the text is
// not scanned.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A rounded bar of the style's colour with a lit top and slanted bands, cut at the fill.
void DrawSplashBar(Painter& p, const std::string& style, const Rect& r, float fill, Color tint)
{
    // A style other than "ember" or "leaf" gets the gold, an empty or misspelt one included.
    const Color base = style == "ember" ? Color{0.96f, 0.45f, 0.2f, 1}
                     : style == "leaf"  ? Color{0.36f, 0.8f, 0.38f, 1}
                                        : Color{1.0f, 0.78f, 0.2f, 1};
    const Color c = Tint(base, tint);
    // fill is not limited here: a value above 1 would run past r, and one that leaves less than a
    // unit draws nothing.
    const float w = r.width * fill;
    if (w < 1)
        return;
    // A short fill limits the radius by its width: at height 30 and w = 10 it is 5, not 15.
    const float radius = std::min(r.height / 2, w / 2);
    const Rect part{r.x, r.y, w, r.height};
    p.FillRoundedRectGradient(part, radius, WithAlpha(Lighter(c, 0.25f), tint.a), WithAlpha(Scale(c, 0.8f), tint.a));
    // The inset is at most 0.3 of w, so left stays below right, as std::clamp requires.
    const float inset = radius * 0.6f, left = r.x + inset, right = r.x + w - inset;
    const Color band = WithAlpha(Lighter(c, 0.45f), 0.35f * tint.a);
    // Bands lean left by half the height, so one starting beyond right can still show its lower
    // part; hence the extra height in the limit. For r.x = 0, height 40 and w = 200, right is 188
    // and the last band starts at 186: 2 wide at the top, 18 at the bottom, and 20 in sum passes
    // the test for slivers.
    for (float x = r.x + 10; x < right + r.height; x += 44) {
        auto clampX = [&](float v) { return std::clamp(v, left, right); };
        const float top = r.y + 4, bottom = r.y + r.height - 4;
        const std::vector<Vector2> q{{clampX(x), top}, {clampX(x + 18), top}, {clampX(x + 18 - r.height * 0.5f), bottom},
                                     {clampX(x - r.height * 0.5f), bottom}};
        // A stripe the ends cut down to a sliver is left out: its rim alone would show as a hairline.
        if ((q[1].x - q[0].x) + (q[2].x - q[3].x) > 16)
            p.FillConvex(q, band);
    }
    p.FillRoundedRect({r.x + inset, r.y + 5, std::max(0.0f, w - 2 * inset), r.height * 0.28f}, r.height * 0.14f,
                      WithAlpha(WHITE, 0.3f * tint.a));
}

struct Theme {
    Color top, bottom, accent;
};

// Creative 0 and numbers without a case share the default. A new creative needs a case here and in
// DrawProduct, and a higher upper limit in DrawServicePicture.
Theme ThemeOf(int creative)
{
    switch (creative) {
    case 1: return {{0.36f, 0.7f, 0.98f, 1}, {0.16f, 0.44f, 0.86f, 1}, {1.0f, 0.86f, 0.3f, 1}};     // sky
    case 2: return {{0.2f, 0.16f, 0.44f, 1}, {0.08f, 0.06f, 0.22f, 1}, {1.0f, 0.62f, 0.22f, 1}};    // night
    case 3: return {{1.0f, 0.62f, 0.74f, 1}, {0.86f, 0.36f, 0.56f, 1}, {1.0f, 0.95f, 0.82f, 1}};    // candy
    default: return {{0.1f, 0.36f, 0.4f, 1}, {0.06f, 0.16f, 0.26f, 1}, {0.7f, 1.0f, 0.6f, 1}};      // garden
    }
}

// Reads the number after the last colon: "ad:banner:2" gives 2. For "ad:disc" atoi finds no digits
// and gives 0, as does a name without a colon.
int CreativeOf(const std::string& picture)
{
    const size_t colon = picture.rfind(':');
    return colon == std::string::npos ? 0 : std::atoi(picture.c_str() + colon + 1);
}

// The product's artwork, one per creative, inside the square around r's centre.
void DrawProduct(Painter& p, int creative, const Rect& r)
{
    const float u = std::min(r.width, r.height);
    const Vector2 c = r.Center();
    const Theme t = ThemeOf(creative);
    p.FillRoundedRectGradient({c.x - u / 2, c.y - u / 2, u, u}, u * 0.22f, Lighter(t.top, 0.15f), t.bottom);
    switch (creative) {
    case 1: {   // a little plane over an island
        p.FillEllipse({c.x, c.y + u * 0.3f}, {u * 0.3f, u * 0.08f}, {0.96f, 0.86f, 0.56f, 1});
        p.FillCircle({c.x - u * 0.05f, c.y + u * 0.2f}, u * 0.09f, {0.3f, 0.7f, 0.36f, 1});
        p.FillEllipse({c.x, c.y - u * 0.08f}, {u * 0.3f, u * 0.07f}, WHITE);
        p.FillConvex(std::vector<Vector2>{{c.x - u * 0.05f, c.y - u * 0.1f}, {c.x + u * 0.08f, c.y - u * 0.1f},
                                          {c.x - u * 0.12f, c.y - u * 0.34f}, {c.x - u * 0.2f, c.y - u * 0.34f}},
                     t.accent);
        // The near wing is painted over the body and in a darker shade, which sets it apart from
        // the far wing above.
        p.FillConvex(std::vector<Vector2>{{c.x - u * 0.05f, c.y - u * 0.06f}, {c.x + u * 0.08f, c.y - u * 0.06f},
                                          {c.x - u * 0.12f, c.y + u * 0.16f}, {c.x - u * 0.2f, c.y + u * 0.16f}},
                     Scale(t.accent, 0.85f));
        p.FillConvex(std::vector<Vector2>{{c.x - u * 0.3f, c.y - u * 0.08f}, {c.x - u * 0.24f, c.y - u * 0.08f},
                                          {c.x - u * 0.3f, c.y - u * 0.2f}, {c.x - u * 0.34f, c.y - u * 0.2f}},
                     t.accent);
        p.FillCircle({c.x + u * 0.17f, c.y - u * 0.09f}, u * 0.035f, {0.2f, 0.4f, 0.7f, 1});
        break;
    }
    case 2: {   // a lantern among letters
        p.FillCircle({c.x, c.y + u * 0.02f}, u * 0.3f, WithAlpha(t.accent, 0.25f));
        p.FillRoundedRect({c.x - u * 0.14f, c.y - u * 0.2f, u * 0.28f, u * 0.42f}, u * 0.08f, t.accent);
        p.FillRoundedRect({c.x - u * 0.08f, c.y - u * 0.13f, u * 0.16f, u * 0.28f}, u * 0.05f, {1, 0.94f, 0.7f, 1});
        p.FillRect({c.x - u * 0.18f, c.y - u * 0.26f, u * 0.36f, u * 0.06f}, {0.3f, 0.2f, 0.16f, 1});
        p.FillRect({c.x - u * 0.18f, c.y + u * 0.22f, u * 0.36f, u * 0.06f}, {0.3f, 0.2f, 0.16f, 1});
        p.StrokeEllipse({c.x, c.y - u * 0.3f}, {u * 0.06f, u * 0.05f}, u * 0.02f, {0.3f, 0.2f, 0.16f, 1});
        // Five dots from -0.36 to +0.36 of u in steps of 0.18, so the row is centred.
        for (int i = 0; i < 5; ++i)
            p.FillCircle({c.x - u * 0.36f + float(i) * u * 0.18f, c.y + u * 0.38f}, u * 0.025f, WithAlpha(WHITE, 0.8f));
        break;
    }
    case 3: {   // a cupcake with bubbles
        p.FillConvex(std::vector<Vector2>{{c.x - u * 0.22f, c.y}, {c.x + u * 0.22f, c.y}, {c.x + u * 0.15f, c.y + u * 0.3f},
                                          {c.x - u * 0.15f, c.y + u * 0.3f}},
                     {0.62f, 0.38f, 0.24f, 1});
        // Wider than the cup, 0.26 of u against 0.22 to either side, the icing covers its straight
        // upper edge.
        p.FillEllipse({c.x, c.y - u * 0.02f}, {u * 0.26f, u * 0.12f}, t.accent);
        p.FillCircle({c.x - u * 0.1f, c.y - u * 0.1f}, u * 0.12f, t.accent);
        p.FillCircle({c.x + u * 0.08f, c.y - u * 0.13f}, u * 0.13f, t.accent);
        p.FillCircle({c.x, c.y - u * 0.26f}, u * 0.06f, {0.9f, 0.16f, 0.24f, 1});
        for (const auto& b : {Vector2{-0.32f, -0.3f}, Vector2{0.3f, -0.24f}, Vector2{0.34f, 0.12f}})
            p.StrokeEllipse({c.x + b.x * u, c.y + b.y * u}, {u * 0.06f, u * 0.06f}, u * 0.012f, WithAlpha(WHITE, 0.9f));
        break;
    }
    default: {   // a glowing flower
        p.FillCircle(c, u * 0.34f, WithAlpha(t.accent, 0.18f));
        p.Line({c.x, c.y + u * 0.05f}, {c.x, c.y + u * 0.38f}, u * 0.04f, {0.3f, 0.7f, 0.36f, 1});
        p.FillEllipse({c.x + u * 0.1f, c.y + u * 0.25f}, {u * 0.1f, u * 0.04f}, {0.3f, 0.7f, 0.36f, 1});
        // Six petals 60 degrees apart on a ring of 0.13 of u. Their centres are also 0.13 apart,
        // less than twice the radius of 0.1, so they overlap without gaps; they cover the stem's
        // top, and the yellow disc then fills the middle.
        for (int i = 0; i < 6; ++i) {
            const float a = float(i) * 1.0472f;
            p.FillCircle({c.x + std::cos(a) * u * 0.13f, c.y - u * 0.06f + std::sin(a) * u * 0.13f}, u * 0.1f, t.accent);
        }
        p.FillCircle({c.x, c.y - u * 0.06f}, u * 0.09f, {1.0f, 0.92f, 0.4f, 1});
        break;
    }
    }
}

// The banner strip: the creative's colours, a hairline at the edge that meets the game.
// The banner strip: in the colour the game gives it when it gives one (white leaves the creative's own).
void DrawBanner(Painter& p, int creative, const Rect& r, Color strip)
{
    Theme t = ThemeOf(creative);
    // White stands for no colour given, so the strip cannot be asked to be white. One channel
    // below 0.999 is enough to count as a colour, and alpha is not looked at.
    if (!(strip.r >= 0.999f && strip.g >= 0.999f && strip.b >= 0.999f))
        t.top = Lighter(strip, 0.12f), t.bottom = Scale(strip, 0.8f);
    p.FillGradientQuad(r, t.top, t.top, t.bottom, t.bottom);
    p.FillRect({r.x, r.y, r.width, 3}, WithAlpha(WHITE, 0.35f));
    p.FillRect({r.x, r.y + r.height - 3, r.width, 3}, WithAlpha(INK, 0.35f));
}

// The full-screen card: rounded, in the creative's colours, with a soft glow behind the product.
void DrawCard(Painter& p, int creative, const Rect& r)
{
    const Theme t = ThemeOf(creative);
    p.FillRoundedRect({r.x, r.y + 12, r.width, r.height}, 56, {0, 0, 0, 0.35f});
    p.FillRoundedRectGradient(r, 56, Lighter(t.top, 0.08f), t.bottom);
    // Two discs of alpha 0.06 make the glow in steps: where both lie, the white adds up to about
    // 0.116. Position and radii are fixed, so the card must be at least 660 wide to hold them.
    p.FillCircle({r.x + r.width / 2, r.y + 380}, 330, WithAlpha(WHITE, 0.06f));
    p.FillCircle({r.x + r.width / 2, r.y + 380}, 270, WithAlpha(WHITE, 0.06f));
}

}  // namespace

// fill matters only to the loading bar. The colour reaches the bar, the banner and the disc;
// product and card keep their creative's own colours.
bool DrawServicePicture(Painter& p, const std::string& picture, const Rect& r, float fill, Color color)
{
    if (StartsWith(picture, "splashbar:")) {
        DrawSplashBar(p, picture.substr(10), r, fill, color);
        return true;
    }
    if (StartsWith(picture, "ad:")) {
        // Numbers out of range take the nearest creative: "ad:card:7" draws 3 and a negative one
        // draws 0.
        const int creative = std::clamp(CreativeOf(picture), 0, 3);
        if (StartsWith(picture, "ad:product:"))
            DrawProduct(p, creative, r);
        else if (StartsWith(picture, "ad:banner:"))
            DrawBanner(p, creative, r, color);
        else if (StartsWith(picture, "ad:card:"))
            DrawCard(p, creative, r);
        else if (picture == "ad:disc")
            p.FillCircle(r.Center(), std::min(r.width, r.height) / 2, color);
        else
            return false;
        return true;
    }
    return false;
}

}  // namespace TovikKestrel::view
