/*
 * Paints the interface's pictures out of filled shapes, gradients and lines. The functions keep no
 * state between calls: the picture follows from the rectangle, the colour and the other arguments.
 * Measures are mostly fractions of the rectangle, with some fixed insets and caps, and shapes go
 * down back to front, shadow or rim before body before highlight, so the order of calls matters.
 * DrawIcon chooses a picture by name and borrows DrawCoin for one of them; DrawUnitPortrait only
 * settles a look and a pose and leaves the painting to DrawFigure. Some shadows and rims run
 * slightly outside the rectangle.
 */
#include "view/Pictures.h"

#include <algorithm>
#include <cmath>

#include "game/balance/GameData.h"
#include "view/Palette.h"
#include "view/UnitFigure.h"

namespace TovikKestrel::view {

using kestrel::Rect;
using kestrel::Vector2;

// The lip is the whole rectangle in a darker shade; the shorter face painted over it leaves that
// shade visible along the bottom. At height 100 the radius is 32, the lip 7 and the face 93 high,
// and the shadow reaches 11 below r.
void DrawButtonFace(kestrel::Painter& p, const Rect& r, Color color, bool interactable)
{
    if (!interactable)
        color = Mix(Grey(color), Color{0.45f, 0.47f, 0.52f, color.a}, 0.5f);
    const float radius = std::min(r.height * 0.32f, 40.0f);
    const float lip = std::clamp(r.height * 0.07f, 4.0f, 12.0f);
    const float a = color.a;
    p.FillRoundedRect({r.x + 2, r.y + lip + 4, r.width - 4, r.height}, radius, {0, 0, 0, 0.28f * a});   // shadow
    p.FillRoundedRect(r, radius, WithAlpha(Scale(color, 0.62f), a));                                   // lip
    const Rect face{r.x, r.y, r.width, r.height - lip};
    p.FillRoundedRectGradient(face, radius, WithAlpha(Lighter(color, 0.28f), a), WithAlpha(color, a));
    // The gloss in the face's own colours lightened, not a translucent white over it: where the
    // rasteriser covers a pixel twice along a seam, an opaque fill shows no line.
    const Rect gloss{face.x + radius * 0.5f, face.y + face.height * 0.08f, face.width - radius, face.height * 0.34f};
    const Color faceTop = Lighter(color, 0.28f);
    // The face gradient's own colour at height y. The gloss runs from 8% to 42% of the face, and
    // sampling both ends keeps it the same step lighter than what lies beneath.
    auto faceAt = [&](float y) { return Mix(faceTop, color, (y - face.y) / face.height); };
    p.FillRoundedRectGradient(gloss, gloss.height / 2, WithAlpha(Lighter(faceAt(gloss.y), 0.16f), a),
                              WithAlpha(Lighter(faceAt(gloss.y + gloss.height), 0.16f), a));
}

void DrawPanel(kestrel::Painter& p, const Rect& r, Color color)
{
    const float radius = std::min(r.height / 2, 44.0f);
    p.FillRoundedRect({r.x, r.y + 5, r.width, r.height}, radius, {0, 0, 0, 0.18f * color.a});
    // A touch lighter at the top edge, as if lit from above.
    p.FillRoundedRectGradient(r, radius, WithAlpha(Lighter(color, 0.08f), color.a), color);
}

void DrawCoin(kestrel::Painter& p, const Rect& r, Color color)
{
    const Vector2 c = r.Center();
    const float radius = std::min(r.width, r.height) / 2;
    // Shifted down by 8% of the radius, the darker disc shows as a crescent below the coin and
    // gives it thickness.
    p.FillCircle({c.x, c.y + radius * 0.08f}, radius, WithAlpha(Scale(color, 0.6f), color.a));
    p.FillCircle(c, radius, color);
    p.StrokeEllipse(c, {radius * 0.74f, radius * 0.74f}, radius * 0.1f, WithAlpha(Scale(color, 0.72f), color.a));
    // A star stamped in the middle.
    std::vector<Vector2> pts;
    const float outer = radius * 0.42f, inner = radius * 0.18f;
    // A star is not convex, so it is filled as five kites, each from the centre over a notch, the
    // tip and the next notch. Tips are 72 degrees apart, starting straight up, and notches 36
    // degrees to either side, so neighbouring kites meet. At radius 50 the tips lie 21 from the
    // centre, the notches 9.
    for (int i = 0; i < 5; ++i) {
        float a0 = -1.5708f + float(i) * 1.2566f;
        Vector2 tip{c.x + std::cos(a0) * outer, c.y + std::sin(a0) * outer};
        Vector2 left{c.x + std::cos(a0 - 0.6283f) * inner, c.y + std::sin(a0 - 0.6283f) * inner};
        Vector2 right{c.x + std::cos(a0 + 0.6283f) * inner, c.y + std::sin(a0 + 0.6283f) * inner};
        p.FillConvex(std::vector<Vector2>{left, tip, right, c}, WithAlpha(Scale(color, 0.78f), color.a));
    }
    p.FillEllipse({c.x - radius * 0.35f, c.y - radius * 0.4f}, {radius * 0.28f, radius * 0.14f}, {1, 1, 1, 0.45f * color.a});
}

void DrawHand(kestrel::Painter& p, const Rect& r, Color color, float tilt)
{
    // A gloved hand pointing up: the index finger, the fist, the thumb, a dark rim for contrast.
    // The tilt turns it about the wrist, radians, clockwise on screen.
    const float u = std::min(r.width / 1.0f, r.height / 1.2f);
    // The origin is the fingertip and u the unit, with y running down to the wrist at 1. In a box
    // of 100 by 120, u is 100, the tip is at y = 12 and the fist ends at 117.
    const Vector2 o{r.x + r.width / 2, r.y + r.height * 0.1f};
    auto at = [&](float x, float y) { return Vector2{o.x + x * u, o.y + y * u}; };
    const Vector2 wrist = at(0, 1.0f);
    const float cs = std::cos(tilt), sn = std::sin(tilt);
    std::vector<Vector2> pts;
    // Turns the collected points about the wrist, fills them and empties the list for the next
    // shape. As y grows downwards, a point straight above the wrist, d = (0, -u), moves by u *
    // sin(tilt) to the right.
    auto fill = [&](Color c) {
        for (Vector2& q : pts) {
            const Vector2 d = q - wrist;
            q = {wrist.x + d.x * cs - d.y * sn, wrist.y + d.x * sn + d.y * cs};
        }
        p.FillConvex(pts, c);
        pts.clear();
    };
    const Color rim = WithAlpha(INK, 0.85f * color.a);
    // The first pass paints finger, fist and thumb grown by g as the rim, the second paints them
    // at true size. Rim and fill shape by shape would draw the fist's rim across the finished
    // finger. Corner radii grow by g too, so the rim keeps its width round the bends.
    for (int pass = 0; pass < 2; ++pass) {
        const float g = pass == 0 ? u * 0.05f : 0;
        const Color c = pass == 0 ? rim : color;
        p.RoundedRectPoints({at(-0.1f, 0).x - g, at(0, 0).y - g, 0.2f * u + 2 * g, 0.6f * u + 2 * g}, 0.1f * u + g, pts);
        fill(c);
        p.RoundedRectPoints({at(-0.3f, 0).x - g, at(0, 0.45f).y - g, 0.62f * u + 2 * g, 0.6f * u + 2 * g}, 0.16f * u + g, pts);
        fill(c);
        p.EllipsePoints(at(-0.34f, 0.62f), {0.12f * u + g, 0.2f * u + g}, pts);
        fill(c);
    }
    const Color crease = WithAlpha(Scale(color, 0.75f), color.a);
    // The creases go through fill so that they tilt with the hand. Comparing x with 0.05f is
    // exact, since x comes from the same literal.
    for (float x : {0.05f, 0.18f}) {
        pts = {at(x - 0.0125f, x == 0.05f ? 0.6f : 0.62f), at(x + 0.0125f, x == 0.05f ? 0.6f : 0.62f),
               at(x + 0.0125f, 0.8f), at(x - 0.0125f, 0.8f)};
        fill(crease);
    }
}

void DrawVideoPreview(kestrel::Painter& p, const Rect& r, Color tint)
{
    const Color top = WithAlpha({0.16f, 0.2f, 0.42f, 1}, tint.a), bottom = WithAlpha({0.62f, 0.34f, 0.3f, 1}, tint.a);
    p.FillGradientQuad(r, top, top, bottom, bottom);
    // Two hills standing on the bottom edge (upper half circles, inside the box), then the play
    // button in the middle.
    const float bottomY = r.y + r.height;
    // Limiting the radii by both sides keeps the hills in the box: the left one is centred at 27%
    // of the width and reaches at most 26%. For 160 by 90 the height decides, giving 37.8 and
    // 28.8.
    const float r1 = std::min(r.width * 0.26f, r.height * 0.42f), r2 = std::min(r.width * 0.2f, r.height * 0.32f);
    p.FillPie({r.x + r.width * 0.27f, bottomY}, r1, 3.14159f, 6.28318f, WithAlpha({0.12f, 0.2f, 0.22f, 1}, tint.a));
    p.FillPie({r.x + r.width * 0.76f, bottomY}, r2, 3.14159f, 6.28318f, WithAlpha({0.1f, 0.16f, 0.2f, 1}, tint.a));
    const Vector2 c = r.Center();
    const float u = std::min(r.width, r.height);
    p.FillCircle(c, u * 0.26f, {0, 0, 0, 0.45f});
    // The triangle reaches further right than left, which puts its centroid, (-0.08 - 0.08 + 0.14)
    // / 3 of u, almost on the disc's centre, so it looks centred.
    p.FillConvex(std::vector<Vector2>{{c.x - u * 0.08f, c.y - u * 0.13f}, {c.x + u * 0.14f, c.y}, {c.x - u * 0.08f, c.y + u * 0.13f}},
                 {1, 1, 1, 0.95f});
}

// The first matching name draws and returns true; an unknown one draws nothing. Symbols such as
// the lock and the heart are built on u, the shorter side, and keep their proportions in a long
// box, while the ribbon or the card stretches with r.
bool DrawIcon(kestrel::Painter& p, const std::string& name, const Rect& r, Color color)
{
    const Vector2 c = r.Center();
    const float u = std::min(r.width, r.height);
    const Color dark = WithAlpha(Scale(color, 0.55f), color.a);
    if (name == "cards") {
        // Three fanned cards, the front one with a star.
        for (int i = -1; i <= 1; ++i) {
            // The cards lean by -0.3, 0 and 0.3 radians; d points up along a card, n across it.
            // The gold share is 0.15 on the left card and 0.55 on the right, which is painted last
            // and overlaps the middle one.
            const float a = float(i) * 0.3f;
            const Vector2 d{std::sin(a), -std::cos(a)}, n{std::cos(a), std::sin(a)};
            const Vector2 base{c.x + float(i) * u * 0.14f, c.y + u * 0.38f};
            const float w = u * 0.22f, h = u * 0.7f;
            const Color face = i == 0 ? color : Mix(color, GOLD, 0.35f + 0.2f * float(i));
            p.FillConvex(std::vector<Vector2>{base - n * (w + 3), base + n * (w + 3), base + n * (w + 3) + d * (h + 3),
                                              base - n * (w + 3) + d * (h + 3)},
                         WithAlpha(INK, 0.7f * color.a));
            p.FillConvex(std::vector<Vector2>{base - n * w, base + n * w, base + n * w + d * h, base - n * w + d * h}, face);
        }
        DrawCoin(p, {c.x - u * 0.16f, c.y - u * 0.12f, u * 0.32f, u * 0.32f}, GOLD);
        return true;
    }
    if (name == "star") {
        // Five points around a pentagon, on a darker rim.
        for (const float grow : {1.12f, 1.0f}) {
            // The larger star is painted first and shows as the rim. Its tips lie 0.5376 of u from
            // the centre, so in a box 100 square the top one stands almost 4 units outside.
            const float outerR = u * 0.48f * grow, innerR = u * 0.2f * grow;
            Vector2 outer[5], inner[5];
            for (int i = 0; i < 5; ++i) {
                const float a = -1.5708f + float(i) * 1.25664f;
                outer[i] = {c.x + outerR * std::cos(a), c.y + outerR * std::sin(a)};
                inner[i] = {c.x + innerR * std::cos(a + 0.62832f), c.y + innerR * std::sin(a + 0.62832f)};
            }
            const Color fill = grow > 1 ? WithAlpha(INK, 0.7f * color.a) : color;
            p.FillConvex(inner, 5, fill);
            // Point i spans the notches before and after it. Adding 4 modulo 5 steps back one
            // without going negative, so point 0 uses notches 4 and 0.
            for (int i = 0; i < 5; ++i)
                p.FillConvex(std::vector<Vector2>{inner[(i + 4) % 5], outer[i], inner[i]}, fill);
        }
        return true;
    }
    if (name == "lock") {
        p.StrokeEllipse({c.x, c.y - u * 0.12f}, {u * 0.24f, u * 0.26f}, u * 0.1f, dark);
        p.FillRoundedRect({c.x - u * 0.38f, c.y - u * 0.1f, u * 0.76f, u * 0.56f}, u * 0.1f, color);
        p.FillCircle({c.x, c.y + u * 0.12f}, u * 0.08f, dark);
        p.FillRect({c.x - u * 0.03f, c.y + u * 0.14f, u * 0.06f, u * 0.16f}, dark);
        return true;
    }
    if (name == "sword") {
        const Vector2 tip{c.x + u * 0.4f, c.y - u * 0.4f}, hilt{c.x - u * 0.2f, c.y + u * 0.2f};
        p.Line(hilt, tip, u * 0.14f, WithAlpha(STEEL, color.a));
        p.Line({c.x - u * 0.36f, c.y + 0.04f * u}, {c.x - u * 0.04f, c.y + u * 0.36f}, u * 0.12f, color);
        p.Line(hilt, {c.x - u * 0.42f, c.y + u * 0.42f}, u * 0.1f, dark);
        return true;
    }
    if (name == "heart") {
        p.FillCircle({c.x - u * 0.2f, c.y - u * 0.12f}, u * 0.24f, color);
        p.FillCircle({c.x + u * 0.2f, c.y - u * 0.12f}, u * 0.24f, color);
        // The upper corners lie 0.43 of u from the middle, and at that height the circles' outer
        // edge is at about 0.432, so the sides carry on from the lobes without a step.
        p.FillConvex(std::vector<Vector2>{{c.x - u * 0.43f, c.y - u * 0.06f}, {c.x + u * 0.43f, c.y - u * 0.06f},
                                          {c.x, c.y + u * 0.42f}},
                     color);
        p.FillEllipse({c.x - u * 0.22f, c.y - u * 0.2f}, {u * 0.08f, u * 0.05f}, {1, 1, 1, 0.5f * color.a});
        return true;
    }
    if (name == "gear") {
        const int teeth = 8;
        for (int i = 0; i < teeth; ++i) {
            const float a = float(i) * 6.2832f / float(teeth);
            const Vector2 d{std::cos(a), std::sin(a)}, n{-d.y, d.x};
            // Teeth start at 0.3 of u, inside the disc of 0.34 painted afterwards, so no gap opens
            // at their roots.
            const Vector2 base = c + d * (u * 0.3f), tip = c + d * (u * 0.47f);
            p.FillConvex(std::vector<Vector2>{base - n * (u * 0.1f), tip - n * (u * 0.075f), tip + n * (u * 0.075f),
                                              base + n * (u * 0.1f)},
                         color);
        }
        p.FillCircle(c, u * 0.34f, color);
        p.FillCircle(c, u * 0.14f, dark);
        return true;
    }
    if (name == "speed") {
        // Two chevrons pointing ahead: faster.
        for (int i = 0; i < 2; ++i) {
            const float x = r.x + r.width * (0.08f + 0.42f * float(i));
            const float w = r.width * 0.46f;
            p.FillConvex(std::vector<Vector2>{{x, r.y + r.height * 0.08f}, {x + w, c.y}, {x, r.y + r.height * 0.92f},
                                              {x + w * 0.3f, c.y}},
                         color);
        }
        return true;
    }
    if (name == "close") {
        const float k = u * 0.36f;
        p.Line({c.x - k, c.y - k}, {c.x + k, c.y + k}, u * 0.18f, color);
        p.Line({c.x - k, c.y + k}, {c.x + k, c.y - k}, u * 0.18f, color);
        return true;
    }
    if (name == "video") {
        // A film camera: a rounded body and its lens cone, with a play mark.
        const Rect body{r.x, r.y + r.height * 0.12f, r.width * 0.7f, r.height * 0.76f};
        p.FillRoundedRect(body, body.height * 0.2f, color);
        p.FillConvex(std::vector<Vector2>{{r.x + r.width * 0.66f, c.y}, {r.x + r.width, r.y + r.height * 0.16f},
                                          {r.x + r.width, r.y + r.height * 0.84f}},
                     color);
        const Vector2 m = body.Center();
        const float t = body.height * 0.24f;
        p.FillConvex(std::vector<Vector2>{{m.x - t * 0.7f, m.y - t}, {m.x + t, m.y}, {m.x - t * 0.7f, m.y + t}},
                     WithAlpha(PURPLE_DEEP, color.a));
        return true;
    }
    if (name == "speaker_on" || name == "speaker_off") {
        const float h = r.height;
        p.FillRect({r.x + r.width * 0.08f, r.y + h * 0.36f, r.width * 0.2f, h * 0.28f}, color);
        p.FillConvex(std::vector<Vector2>{{r.x + r.width * 0.26f, r.y + h * 0.36f}, {r.x + r.width * 0.52f, r.y + h * 0.14f},
                                          {r.x + r.width * 0.52f, r.y + h * 0.86f}, {r.x + r.width * 0.26f, r.y + h * 0.64f}},
                     color);
        if (name == "speaker_on") {
            for (int i = 1; i <= 2; ++i) {
                // The radii come to 0.3 and 0.46 of the height. Four segments sharing their end
                // points run from -0.64 to 0.64 radians; in a box 100 square the outer arc's
                // centre line reaches x = 96.
                const float radius = h * (0.14f + 0.16f * float(i));
                const Vector2 o{r.x + r.width * 0.5f, c.y};
                for (int k = -2; k < 2; ++k) {   // an arc as short segments
                    const float a0 = float(k) * 0.32f, a1 = float(k + 1) * 0.32f;
                    p.Line({o.x + std::cos(a0) * radius, o.y + std::sin(a0) * radius},
                           {o.x + std::cos(a1) * radius, o.y + std::sin(a1) * radius}, h * 0.07f, color);
                }
            }
        } else {
            const Vector2 o{r.x + r.width * 0.78f, c.y};
            const float k = h * 0.16f;
            p.Line({o.x - k, o.y - k}, {o.x + k, o.y + k}, h * 0.08f, color);
            p.Line({o.x - k, o.y + k}, {o.x + k, o.y - k}, h * 0.08f, color);
        }
        return true;
    }
    if (name == "switch_on" || name == "switch_off") {
        // A pill with its knob at the end of the state: right and coloured for on, left and grey for off.
        const bool on = name == "switch_on";
        p.FillRoundedRect({r.x, r.y + 3, r.width, r.height}, r.height / 2, {0, 0, 0, 0.25f * color.a});
        p.FillRoundedRect(r, r.height / 2, color);
        const float knob = r.height * 0.42f;
        const Vector2 at{on ? r.x + r.width - r.height / 2 : r.x + r.height / 2, c.y};
        p.FillCircle({at.x, at.y + 2}, knob, {0, 0, 0, 0.25f * color.a});
        p.FillCircle(at, knob, WithAlpha(WHITE, color.a));
        kestrel::TextStyle style;
        style.size = r.height * 0.42f;
        style.bold = true;
        style.color = WithAlpha(WHITE, 0.95f * color.a);
        // The label leaves a full height free at the knob's end and 0.2 of it at the other. For
        // 200 by 80, ON lies between x = 16 and 120, and the knob begins at 126.4.
        const Rect label = on ? Rect{r.x + r.height * 0.2f, r.y, r.width - r.height * 1.2f, r.height}
                              : Rect{r.x + r.height, r.y, r.width - r.height * 1.2f, r.height};
        p.DrawText(on ? "ON" : "OFF", label, style);
        return true;
    }
    if (name == "ribbon") {
        // A banner with folded tails under its ends, carrying a title.
        const float tail = r.height * 0.36f, drop = r.height * 0.18f;
        const Color back = WithAlpha(Scale(color, 0.62f), color.a);
        for (int side : {-1, 1}) {
            const float x = side < 0 ? r.x : r.x + r.width;
            // The tail's inner end, hidden by the band painted later. At height 100 the tail runs
            // 57.6 inwards while the band starts at 36, and the outer tips stand 7.2 outside r.
            const float in = x - float(side) * tail * 1.6f;
            p.FillConvex(std::vector<Vector2>{{in, r.y + drop}, {x + float(side) * tail * 0.2f, r.y + drop},
                                              {x - float(side) * tail * 0.4f, r.y + drop + r.height * 0.42f},
                                              {x + float(side) * tail * 0.2f, r.y + r.height * 0.82f + drop},
                                              {in, r.y + r.height * 0.82f + drop}},
                         back);
        }
        const Rect band{r.x + tail, r.y, r.width - 2 * tail, r.height * 0.82f};
        p.FillRoundedRect({band.x, band.y + 6, band.width, band.height}, 18, {0, 0, 0, 0.25f * color.a});
        p.FillRoundedRectGradient(band, 18, WithAlpha(Lighter(color, 0.18f), color.a), WithAlpha(Scale(color, 0.86f), color.a));
        return true;
    }
    if (name == "card") {
        // The next two fills differ by an inset of 3, which leaves a light rim; taking 3 off the
        // radius as well keeps it even round the corners. The cap of 24 applies from a shorter
        // side of 200.
        const float radius = std::min(24.0f, u * 0.12f);
        p.FillRoundedRect({r.x, r.y + 4, r.width, r.height}, radius, {0, 0, 0, 0.3f * color.a});
        p.FillRoundedRect(r, radius, WithAlpha(Lighter(color, 0.22f), color.a));
        p.FillRoundedRectGradient({r.x + 3, r.y + 3, r.width - 6, r.height - 6}, radius - 3,
                                  WithAlpha(Lighter(color, 0.06f), color.a), WithAlpha(Scale(color, 0.85f), color.a));
        return true;
    }
    if (name == "banner") {
        // The strip where the banner shows: without one, a calm empty frame in its colour.
        p.FillGradientQuad(r, Scale(color, 0.9f), Scale(color, 0.9f), Scale(color, 0.7f), Scale(color, 0.7f));
        // The 4 units between this fill and the next form the frame. The insets are fixed, so r
        // must be wider than 56 and higher than 44.
        p.FillRoundedRect({r.x + 24, r.y + 18, r.width - 48, r.height - 36}, 18, WithAlpha(Lighter(color, 0.12f), color.a));
        p.FillRoundedRect({r.x + 28, r.y + 22, r.width - 56, r.height - 44}, 15, WithAlpha(Scale(color, 0.82f), color.a));
        return true;
    }
    return false;
}

// Starts from default colours and overrides them from the catalogue. With a null catalogue, an
// unset icon or an unknown id the defaults remain, so a figure is still drawn.
void DrawUnitPortrait(kestrel::Painter& p, const Rect& r, const std::string& picture, const GameDataAsset* catalogue,
                      Color tint)
{
    FigureLook look;
    look.team = FRIEND_TEAM;
    look.body = {0.55f, 0.57f, 0.62f, 1};
    look.accent = {0.62f, 0.42f, 0.25f, 1};
    // Removes the five characters of "unit:". The caller must pass that prefix: substr throws on a
    // shorter string.
    const std::string which = picture.substr(5);
    auto apply = [&](const UnitLook& l) {
        look.body = l.body;
        look.accent = l.accent;
        look.shooter = l.shape != "knight";
    };
    if (which == "attacker" || which == "shooter") {
        look.shooter = which == "shooter";
        if (catalogue) {
            const auto& icon = look.shooter ? catalogue->shooter_icon : catalogue->attacker_icon;
            if (icon)
                apply(*icon);
            // apply has just set shooter from the icon's shape; the kind asked for by name takes
            // precedence, so it is put back.
            look.shooter = which == "shooter";
        }
    } else if (catalogue) {
        int id = std::atoi(which.c_str());
        // The loop does not stop at a match, so among templates sharing an id the last one counts.
        // shooter is set after apply because the type, not the shape, decides it here.
        for (const UnitTemplateData& t : catalogue->playerTemplates)
            if (t.id == id) {
                apply(t.look);
                look.shooter = t.type == UnitType::SHOOTER;
                look.level = t.level;
            }
    }
    FigurePose pose;
    // The size follows the height alone: at 190 high the scale is 100 and the feet stand at 182.4.
    pose.scale = r.height / 1.9f;
    pose.feet = {r.x + r.width / 2, r.y + r.height * 0.96f};
    pose.groundMarks = false;
    pose.light = {tint.r, tint.g, tint.b, 1};
    DrawFigure(p, look, pose);
}

}  // namespace TovikKestrel::view
