#include "engine/render/Painter.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace kestrel {
namespace {

constexpr float PI = 3.14159265358979f;

Color Transparent(Color c) { return {c.r, c.g, c.b, 0}; }

Vector2 Normalized(Vector2 v)
{
    float m = std::sqrt(v.x * v.x + v.y * v.y);
    return m > 1e-6f ? Vector2{v.x / m, v.y / m} : Vector2{0, 0};
}

Color Mix(Color a, Color b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

void Painter::StepStrengths(float alpha, float& under, float& over)
{
    // Drawn over each other in one colour, strengths u and o give 1 - (1 - u)(1 - o).
    under = alpha / 2;
    over = under / (1 - under);
}

bool Painter::Tiny(const Vector2* pts, int count) const
{
    // Small shapes: a soft rim is hardly seen there, and it would triple their triangles.
    float x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (int i = 1; i < count; ++i) {
        x0 = std::min(x0, pts[i].x), x1 = std::max(x1, pts[i].x);
        y0 = std::min(y0, pts[i].y), y1 = std::max(y1, pts[i].y);
    }
    return std::max(x1 - x0, y1 - y0) * PixelScale() < smoothFrom;
}

int Painter::SegmentsFor(float radius) const
{
    // Below 2.5 output pixels of radius a hexagon, below 1.5 a pentagon keeps its corners within a
    // third of a pixel of the circle (eyes and studs of small figures); eight and more above.
    const float pixels = radius * PixelScale();
    if (pixels < 1.5f)
        return 5;
    if (pixels < 2.5f)
        return 6;
    return std::clamp(int(pixels * 0.4f) + 6, 8, 64);
}

void Painter::Emit(Vector2 a, Color ca, Vector2 b, Color cb, Vector2 c, Color cc)
{
    scratch.push_back({a, ca});
    scratch.push_back({b, cb});
    scratch.push_back({c, cc});
}

void Painter::FlushScratch()
{
    if (!scratch.empty())
        Triangles(scratch.data(), int(scratch.size()));
    scratch.clear();
}

void Painter::FillConvex(const Vector2* pts, int count, Color color, Edge edge)
{
    if (count < 3 || color.a <= 0)
        return;
    if (edge == Edge::Hard || !smoothEdges || Tiny(pts, count)) {
        for (int i = 1; i + 1 < count; ++i)
            Emit(pts[0], color, pts[i], color, pts[i + 1], color);
        FlushScratch();
        return;
    }
    // Winding: the rim goes outward whichever way the points turn.
    float area = 0;
    for (int i = 0; i < count; ++i) {
        const Vector2& p = pts[i];
        const Vector2& q = pts[(i + 1) % count];
        area += p.x * q.y - q.x * p.y;
    }
    if (std::fabs(area) < 1e-6f)
        return;
    const float sign = area > 0 ? 1.0f : -1.0f;
    // Half the edge's width: a rim one output pixel wide, or a ramp of three steps half as wide.
    const float half = (steppedEdges ? 0.25f : 0.5f) / PixelScale();
    inner.resize(size_t(count));
    outer.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const Vector2& prev = pts[(i + count - 1) % count];
        const Vector2& p = pts[i];
        const Vector2& next = pts[(i + 1) % count];
        Vector2 e0 = Normalized(p - prev), e1 = Normalized(next - p);
        // Outward normals of the two edges (screen y down): (dy, -dx) for a positive area.
        Vector2 n0{e0.y * sign, -e0.x * sign}, n1{e1.y * sign, -e1.x * sign};
        Vector2 n = Normalized(n0 + n1);
        float d = n.x * n1.x + n.y * n1.y;
        float push = half / std::max(d, 0.35f);   // sharp corners do not spike out far
        inner[size_t(i)] = p - n * push;
        outer[size_t(i)] = p + n * push;
    }
    // A polygon as a fan about its centre: a fan from one corner makes slivers along the far sides,
    // whose shared edges a rasteriser may blend twice, a hairline in a translucent fill.
    auto centreFan = [&](const std::vector<Vector2>& q, Color c) {
        Vector2 centre{0, 0};
        for (const Vector2& v : q)
            centre = centre + v;
        centre = {centre.x / float(count), centre.y / float(count)};
        for (int i = 0; i < count; ++i)
            Emit(centre, c, q[size_t(i)], c, q[size_t((i + 1) % count)], c);
    };
    if (steppedEdges) {
        // The shape grown by a quarter of an output pixel at half strength, under the shape shrunk
        // by as much at the strength that makes the two together the colour asked for: pixels
        // along the edge get half of it, as a rim gives them on average. An opaque shape is two
        // fans from a corner; a see-through one fans about the centre (no seam may blend twice).
        Color under = color, over = color;
        StepStrengths(color.a, under.a, over.a);
        auto fan = [&](const std::vector<Vector2>& q, Color c) {
            if (color.a >= 1) {
                for (int i = 1; i + 1 < count; ++i)
                    Emit(q[0], c, q[size_t(i)], c, q[size_t(i + 1)], c);
                return;
            }
            centreFan(q, c);
        };
        fan(outer, under);
        fan(inner, over);
        FlushScratch();
        return;
    }
    // The inside as a fan about the centre, then the rim.
    const Color rim = Transparent(color);
    centreFan(inner, color);
    for (int i = 0; i < count; ++i) {
        size_t j = size_t((i + 1) % count);
        Emit(inner[size_t(i)], color, outer[size_t(i)], rim, outer[j], rim);
        Emit(inner[size_t(i)], color, outer[j], rim, inner[j], color);
    }
    FlushScratch();
}

void Painter::FillRect(const Rect& r, Color color)
{
    const Vector2 pts[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    FillConvex(pts, 4, color);
}

void Painter::RoundedRectPoints(const Rect& r, float radius, std::vector<Vector2>& out) const
{
    out.clear();
    radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) / 2);
    if (radius <= 0.5f) {
        out = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
        return;
    }
    const int arc = std::max(2, SegmentsFor(radius) / 4);
    const Vector2 centres[4] = {{r.x + radius, r.y + radius},
                                {r.x + r.width - radius, r.y + radius},
                                {r.x + r.width - radius, r.y + r.height - radius},
                                {r.x + radius, r.y + r.height - radius}};
    for (int corner = 0; corner < 4; ++corner) {
        const float start = PI + float(corner) * PI / 2;   // top-left arc starts pointing left
        for (int i = 0; i <= arc; ++i) {
            float a = start + float(i) / float(arc) * PI / 2;
            out.push_back({centres[corner].x + std::cos(a) * radius, centres[corner].y + std::sin(a) * radius});
        }
    }
}

void Painter::EllipsePoints(Vector2 c, Vector2 radii, std::vector<Vector2>& out) const
{
    out.clear();
    const int n = SegmentsFor(std::max(radii.x, radii.y));
    for (int i = 0; i < n; ++i) {
        float a = float(i) / float(n) * 2 * PI;
        out.push_back({c.x + std::cos(a) * radii.x, c.y + std::sin(a) * radii.y});
    }
}

void Painter::FillRoundedRect(const Rect& r, float radius, Color color)
{
    RoundedRectPoints(r, radius, points);
    FillConvex(points, color);
}

void Painter::FillRoundedRectGradient(const Rect& r, float radius, Color top, Color bottom)
{
    if (r.height <= 0)
        return;
    RoundedRectPoints(r, radius, points);
    const int count = int(points.size());
    if (count < 3)
        return;
    // The same rim as FillConvex, with the colour taken from each point's height.
    auto colourAt = [&](float y) { return Mix(top, bottom, std::clamp((y - r.y) / r.height, 0.0f, 1.0f)); };
    const std::vector<Vector2>& pts = points;
    if (!smoothEdges) {
        for (int i = 1; i + 1 < count; ++i)
            Emit(pts[0], colourAt(pts[0].y), pts[size_t(i)], colourAt(pts[size_t(i)].y), pts[size_t(i + 1)],
                 colourAt(pts[size_t(i + 1)].y));
        FlushScratch();
        return;
    }
    const bool stepped = steppedEdges && top.a >= 1 && bottom.a >= 1;
    const float half = (stepped ? 0.25f : 0.5f) / PixelScale();
    inner.resize(size_t(count));
    outer.resize(size_t(count));
    const Vector2 centre = r.Center();
    for (int i = 0; i < count; ++i) {
        Vector2 n = Normalized(pts[size_t(i)] - centre);
        inner[size_t(i)] = pts[size_t(i)] - n * half;
        outer[size_t(i)] = pts[size_t(i)] + n * half;
    }
    if (stepped) {   // as in FillConvex: the grown shape at half strength under the shrunk one
        for (const auto* q : {&outer, &inner})
            for (int i = 1; i + 1 < count; ++i) {
                Color a = colourAt((*q)[0].y), b = colourAt((*q)[size_t(i)].y), c = colourAt((*q)[size_t(i + 1)].y);
                if (q == &outer)
                    a.a = b.a = c.a = 0.5f;
                Emit((*q)[0], a, (*q)[size_t(i)], b, (*q)[size_t(i + 1)], c);
            }
        FlushScratch();
        return;
    }
    for (int i = 0; i < count; ++i) {   // a fan about the centre, as in FillConvex
        const size_t j = size_t((i + 1) % count);
        Emit(centre, colourAt(centre.y), inner[size_t(i)], colourAt(inner[size_t(i)].y), inner[j], colourAt(inner[j].y));
    }
    for (int i = 0; i < count; ++i) {
        size_t j = size_t((i + 1) % count);
        Color ci = colourAt(inner[size_t(i)].y), cj = colourAt(inner[j].y);
        Emit(inner[size_t(i)], ci, outer[size_t(i)], Transparent(ci), outer[j], Transparent(cj));
        Emit(inner[size_t(i)], ci, outer[j], Transparent(cj), inner[j], cj);
    }
    FlushScratch();
}

void Painter::FillEllipse(Vector2 centre, Vector2 radii, Color color)
{
    if (radii.x <= 0 || radii.y <= 0)
        return;
    EllipsePoints(centre, radii, points);
    FillConvex(points, color);
}

void Painter::FillPie(Vector2 c, float radius, float fromAngle, float toAngle, Color color)
{
    if (toAngle <= fromAngle || radius <= 0)
        return;
    points.clear();
    points.push_back(c);
    const int n = std::max(2, int(float(SegmentsFor(radius)) * (toAngle - fromAngle) / (2 * PI)) + 1);
    for (int i = 0; i <= n; ++i) {
        float a = fromAngle + (toAngle - fromAngle) * float(i) / float(n);
        points.push_back({c.x + std::cos(a) * radius, c.y + std::sin(a) * radius});
    }
    if (toAngle - fromAngle > PI) {
        // More than half a circle is not convex: two halves.
        float mid = (fromAngle + toAngle) / 2;
        FillPie(c, radius, fromAngle, mid, color);
        FillPie(c, radius, mid, toAngle, color);
        return;
    }
    FillConvex(points, color);
}

void Painter::FillGradientQuad(const Rect& r, Color tl, Color tr, Color br, Color bl)
{
    const Vector2 a{r.x, r.y}, b{r.x + r.width, r.y}, c{r.x + r.width, r.y + r.height}, d{r.x, r.y + r.height};
    Emit(a, tl, b, tr, c, br);
    Emit(a, tl, c, br, d, bl);
    FlushScratch();
}

void Painter::Line(Vector2 from, Vector2 to, float width, Color color)
{
    Vector2 d = Normalized(to - from);
    if (d.x == 0 && d.y == 0)
        return;
    Vector2 n{-d.y * width / 2, d.x * width / 2};
    const Vector2 pts[4] = {from + n, to + n, to - n, from - n};
    FillConvex(pts, 4, color);
}

void Painter::StrokeEllipse(Vector2 c, Vector2 radii, float width, Color color)
{
    const int n = SegmentsFor(std::max(radii.x, radii.y));
    const Vector2 in{std::max(0.0f, radii.x - width / 2), std::max(0.0f, radii.y - width / 2)};
    const Vector2 out{radii.x + width / 2, radii.y + width / 2};
    const float half = 0.5f / PixelScale();
    const Color edge = Transparent(color);
    auto at = [&](Vector2 rr, float a) { return Vector2{c.x + std::cos(a) * rr.x, c.y + std::sin(a) * rr.y}; };
    // One segment of a band from radii `from` to `to`, between the angles a0 and a1.
    auto quad = [&](Vector2 from, Color fromColor, Vector2 to, Color toColor, float a0, float a1) {
        Emit(at(from, a0), fromColor, at(to, a0), toColor, at(to, a1), toColor);
        Emit(at(from, a0), fromColor, at(to, a1), toColor, at(from, a1), fromColor);
    };
    // Every segment of the ring in turn.
    auto segments = [&](auto&& draw) {
        for (int i = 0; i < n; ++i)
            draw(float(i) / float(n) * 2 * PI, float(i + 1) / float(n) * 2 * PI);
    };
    const Vector2 inFade{in.x + half, in.y + half}, inHard{std::max(0.0f, in.x - half), std::max(0.0f, in.y - half)};
    const Vector2 outFade{out.x + half, out.y + half}, outHard{out.x - half, out.y - half};
    if (!smoothEdges) {
        segments([&](float a0, float a1) { quad(in, color, out, color, a0, a1); });
    } else if (steppedEdges) {
        // As in FillConvex: the band widened by a quarter pixel each side at half strength, under
        // the band narrowed by as much.
        Color under = color, over = color;
        StepStrengths(color.a, under.a, over.a);
        const float quarter = half / 2;
        const Vector2 wideIn{std::max(0.0f, in.x - quarter), std::max(0.0f, in.y - quarter)};
        const Vector2 wideOut{out.x + quarter, out.y + quarter};
        const Vector2 narrowIn{in.x + quarter, in.y + quarter}, narrowOut{out.x - quarter, out.y - quarter};
        segments([&](float a0, float a1) { quad(wideIn, under, wideOut, under, a0, a1); });
        segments([&](float a0, float a1) { quad(narrowIn, over, narrowOut, over, a0, a1); });
    } else {
        // A hard band from inFade to outHard, with rims fading out inside and outside.
        segments([&](float a0, float a1) {
            quad(inFade, color, outHard, color, a0, a1);
            quad(outHard, color, outFade, edge, a0, a1);
            quad(inHard, edge, inFade, color, a0, a1);
        });
    }
    FlushScratch();
}

}  // namespace kestrel
