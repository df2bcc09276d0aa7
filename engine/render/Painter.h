#pragma once
// A 2D drawing surface in pixels of the 1080 x 1920 reference screen, origin top-left, y down. The
// game's view draws each frame onto one; back ends rasterise it (SDL in a window or into a
// screenshot, a recording painter in tests). Shapes are built here from triangles, with a rim one
// output pixel wide that fades out, so that edges look smooth without multisampling.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/core/Rect.h"
#include "engine/render/PixelImage.h"

namespace kestrel {

struct PaintVertex {
    Vector2 position;
    Color color;
};

// Where a kept picture goes: its point (x, y), in the reference pixels it was drawn in, lands at
// origin + axisX * x + axisY * y on the screen (moved, turned, scaled or mirrored).
struct PicturePlace {
    Vector2 origin;
    Vector2 axisX{1, 0};
    Vector2 axisY{0, 1};
};

struct TextStyle {
    float size = 48;                         // em height in reference pixels
    bool bold = false;
    TextAlign align = TextAlign::Center;
    Color color;
    float outline = 0;                       // width of a rim around the glyphs, reference pixels; 0 for none
    Color outlineColor{0, 0, 0, 0.75f};
    Vector2 shadow;                          // offset of a soft drop shadow; zero for none
    Color shadowColor{0, 0, 0, 0.35f};
    // The size changes from frame to frame (a pop, a pulse): a back end may draw a kept rendering
    // at a nearby size scaled to this one, instead of rendering the text anew at every size.
    bool sizeAnimates = false;
};

class Painter {
public:
    virtual ~Painter() = default;

    // Triangles, three vertices each, blended over what is drawn already; colours are straight alpha.
    virtual void Triangles(const PaintVertex* vertices, int count) = 0;
    // Text in the box: one line per '\n', aligned horizontally, centred vertically, shrunk to fit
    // the box's width when it is too long.
    virtual void DrawText(std::string_view text, const Rect& box, const TextStyle& style) = 0;
    // A picture of pixels stretched over the box, its colours multiplied by the tint. A back end
    // may keep a copy of the picture while its serial stays the same. The default draws nothing.
    virtual void DrawPixels(const Rect& box, const PixelImage& image, Color tint) {}
    // Output pixels per reference pixel.
    virtual float PixelScale() const = 0;

    // A layer: the shapes drawn between BeginLayer and EndLayer. A back end may keep them as a
    // picture and show that picture again while the same shapes come in the same order, frame
    // after frame (a background that moves only with the camera). Shapes only: text ends the layer.
    // What the layer shows is what drawing its shapes in place would show.
    virtual void BeginLayer() {}
    virtual void EndLayer() {}

    // Kept pictures: a back end that pays per triangle may keep the shapes drawn between
    // BeginPicture and EndPicture as a picture under a key, instead of drawing them, and show that
    // picture as one quad wherever ShowPicture puts it. The shapes are drawn in the picture's own
    // reference pixels; EndPicture draws nothing. The key must tell apart everything that changes
    // the shapes. Begin and end a picture only where KeepsPictures() answers true.
    virtual bool KeepsPictures() const { return false; }
    // Shows the picture kept under the key; false when there is none (draw it, then show it).
    virtual bool ShowPicture(uint64_t key, const PicturePlace& place) { return false; }
    virtual void BeginPicture(uint64_t key) {}
    virtual void EndPicture() {}

    // Smooth edges cost twice the triangles of the shape itself; a back end that smooths by
    // itself (multisampling) turns them off.
    void SetSmoothEdges(bool on) { smoothEdges = on; }
    bool SmoothEdges() const { return smoothEdges; }
    // Stepped edges in place of soft rims: each shape is drawn twice, grown and shrunk by a quarter
    // of an output pixel, with about two thirds of the triangles (half in rings, a third in quads).
    // Off by default; for back ends that pay per triangle more than per pixel.
    void SetSteppedEdges(bool on) { steppedEdges = on; }
    // Shapes smaller than this many output pixels across get hard edges (3 by default).
    void SetSmoothEdgesFrom(float pixels) { smoothFrom = pixels; }

    // Shapes. Polygons are convex, their points in either winding. Hard edges suit shapes that
    // tile with their neighbours (ground, cells), where a soft rim would show a seam.
    enum class Edge { Smooth, Hard };
    void FillConvex(const Vector2* points, int count, Color color, Edge edge = Edge::Smooth);
    void FillConvex(const std::vector<Vector2>& points, Color color, Edge edge = Edge::Smooth)
    {
        FillConvex(points.data(), int(points.size()), color, edge);
    }
    void FillRect(const Rect& r, Color color);
    void FillRoundedRect(const Rect& r, float radius, Color color);
    // Top and bottom colours blended down the rectangle; corners rounded.
    void FillRoundedRectGradient(const Rect& r, float radius, Color top, Color bottom);
    void FillEllipse(Vector2 centre, Vector2 radii, Color color);
    void FillCircle(Vector2 centre, float radius, Color color) { FillEllipse(centre, {radius, radius}, color); }
    // A slice of a circle from one angle to the other, radians, clockwise on screen from +x.
    void FillPie(Vector2 centre, float radius, float fromAngle, float toAngle, Color color);
    // Hard-edged rectangle with a colour per corner: top-left, top-right, bottom-right, bottom-left.
    void FillGradientQuad(const Rect& r, Color topLeft, Color topRight, Color bottomRight, Color bottomLeft);
    void Line(Vector2 from, Vector2 to, float width, Color color);
    // A ring: the band between two ellipses around the same centre.
    void StrokeEllipse(Vector2 centre, Vector2 radii, float width, Color color);

    // The points of a rounded rectangle, clockwise from the top-left arc; for callers that
    // transform a shape before filling it.
    void RoundedRectPoints(const Rect& r, float radius, std::vector<Vector2>& out) const;
    void EllipsePoints(Vector2 centre, Vector2 radii, std::vector<Vector2>& out) const;
    // Segments for a curve of this radius: enough to look round at the output scale, and no more
    // (a small circle on the screen is a hexagon).
    int SegmentsFor(float radius) const;

private:
    // The strengths of the grown and the shrunk copy of a stepped shape of this strength.
    static void StepStrengths(float alpha, float& under, float& over);
    void Emit(Vector2 a, Color ca, Vector2 b, Color cb, Vector2 c, Color cc);
    bool Tiny(const Vector2* points, int count) const;
    bool smoothEdges = true;
    bool steppedEdges = false;
    float smoothFrom = 3;
    void FlushScratch();
    std::vector<PaintVertex> scratch;   // reused; no allocation per shape in steady frames
    std::vector<Vector2> points;
    std::vector<Vector2> inner, outer;
};

}  // namespace kestrel
