/*
 * Draws shapes, text and pixel images through an SDL renderer. Triangles collect as output-pixel
 * vertices in a batch, which Flush sends in order; text and images flush first, so that they land
 * on top of what came before. Two caches save work: a layer is drawn into a texture again only
 * when its vertices or the output size change, and small pictures are captured once, kept in an
 * atlas texture and shown as quads from it. EndFrame sends what is left and drops text and images
 * long unused.
 */
#include "engine/sdl/SdlPainter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/sdl/SdlFonts.h"

namespace kestrel {
namespace {

// Vertex arrays are handed to SDL by a cast, so both layouts must agree: two floats, four colour
// bytes, two floats.
static_assert(sizeof(SDL_Vertex) == 20, "SDL_Vertex layout");

// Adding a half rounds to the nearest: 0.5 becomes 128, not 127.
unsigned char Byte(float v) { return (unsigned char)(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

constexpr uint64_t TEXT_KEEP_FRAMES = 240;   // a text not drawn for this long is dropped

// Text of an animated size is rendered at the next of these sizes up and scaled down to the size
// asked for: steps of 12 % from 8 px, so a pop through sizes 16 to 30 px renders six times, not
// fifteen, and shrinking by at most 11 % keeps the glyphs crisp.
int SizeStepAtOrAbove(float pixels)
{
    // The unrounded step keeps growing while the rounded one is compared: 8, 9, 10, 11, 13, 14,
    // 16, 18. A wanted 17 px gives 18, and anything below 8 gives 8.
    float step = 8;
    while (std::lround(step) < pixels)
        step *= 1.12f;
    return int(std::lround(step));
}

}  // namespace

SdlPainter::SdlPainter(SDL_Renderer* renderer, SdlFonts& fonts) : renderer(renderer), fonts(fonts)
{
    batch.reserve(16384);
    // Geometry without a texture takes the renderer's blend mode, so translucent shapes depend on
    // this.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

SdlPainter::~SdlPainter()
{
    DropTexts();
    for (auto& [image, picture] : pictures)
        SDL_DestroyTexture(picture.texture);
    ForgetLayer();
    ForgetPictures();
    if (atlas)
        SDL_DestroyTexture(atlas);
}

void SdlPainter::DropTexts()
{
    for (auto& [k, line] : texts) {
        if (line.fill)
            SDL_DestroyTexture(line.fill);
        if (line.rim)
            SDL_DestroyTexture(line.rim);
    }
    texts.clear();
}

// Texts and kept pictures are rendered for one scale and go when it changes. What is batched is
// drawn first, as its quads may still refer to the atlas. A new offset alone keeps the caches,
// because neither holds the offset.
void SdlPainter::SetTransform(float newScale, Vector2 newOffset)
{
    if (std::fabs(newScale - scale) > 1e-4f) {
        Flush();
        DropTexts();
        ForgetPictures();
    }
    scale = newScale;
    offset = newOffset;
}

// Call it before adding vertices: a run reaches from its start to the start of the next. If the
// last run is still empty, it changes kind instead of leaving an empty one behind.
void SdlPainter::AppendRun(bool textured)
{
    if (runs.empty() || runs.back().textured != textured) {
        if (!runs.empty() && runs.back().start == batch.size())
            runs.back().textured = textured;
        else
            runs.push_back({batch.size(), textured});
    }
}

// Takes three vertices to a triangle. While a picture is being captured they go to it, otherwise
// to the batch. Inside a layer no run is recorded, since EndLayer draws the batch as plain shapes.
void SdlPainter::Triangles(const PaintVertex* vertices, int count)
{
    std::vector<Vertex>& to = capturing ? captured : batch;
    if (!capturing && !inLayer)
        AppendRun(false);
    const size_t start = to.size();
    to.resize(start + size_t(count));
    Vertex* out = to.data() + start;
    // A picture is kept in output pixels about its own origin.
    const Vector2 shift = capturing ? Vector2{0, 0} : offset;
    for (int i = 0; i < count; ++i) {
        const PaintVertex& v = vertices[i];
        const Color& c = v.color;
        // Neighbouring vertices often share a colour, so its bytes are worked out only when it
        // changes.
        if (c.r != lastColor.r || c.g != lastColor.g || c.b != lastColor.b || c.a != lastColor.a) {
            lastColor = c;
            lastBytes[0] = Byte(c.r), lastBytes[1] = Byte(c.g), lastBytes[2] = Byte(c.b), lastBytes[3] = Byte(c.a);
        }
        // With scale 2 and shift 10, x = 5 lands on 20.
        out[i] = {v.position.x * scale + shift.x, v.position.y * scale + shift.y, lastBytes[0], lastBytes[1],
                  lastBytes[2], lastBytes[3], 0, 0};
    }
    // Keeps the batch bounded, but not inside a layer, which EndLayer must compare as a whole.
    if (batch.size() > 60000 && !inLayer && !capturing)
        Flush();
}

// Does nothing inside a layer, so code that needs the batch on the screen calls EndLayer first.
// Pictures still waiting go into the atlas before any quad that shows them is drawn.
void SdlPainter::Flush()
{
    if (batch.empty() || inLayer)
        return;
    DrawPendingPictures();
    // After a layer that could not get its texture, the batch has vertices but no runs: all are
    // plain shapes.
    if (runs.empty())
        runs.push_back({0, false});
    // An end mark, so that each run ends where the next starts. Runs at 0 and 300 in a batch of
    // 306 draw vertices 0 to 299, then 300 to 305.
    runs.push_back({batch.size(), false});
    for (size_t i = 0; i + 1 < runs.size(); ++i) {
        const size_t from = runs[i].start, to = runs[i + 1].start;
        if (to > from)
            SDL_RenderGeometry(renderer, runs[i].textured ? atlas : nullptr,
                               reinterpret_cast<const SDL_Vertex*>(batch.data() + from), int(to - from), nullptr, 0);
    }
    runs.clear();
    batch.clear();
}

void SdlPainter::SetPictureKeeping(bool on, int size)
{
    // Quads in the batch still refer to the old atlas, so they are drawn before it is destroyed.
    Flush();
    ForgetPictures();
    if (atlas)
        SDL_DestroyTexture(atlas);
    atlas = nullptr;
    pictureKeeping = false;
    if (!on)
        return;
    atlasSize = size;
    atlas = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, size, size);
    // As the layer's picture: colours multiplied by their coverage, shown as source plus what shows
    // through; filtered, since a picture is shown moved by fractions of a pixel, turned and scaled.
    const SDL_BlendMode premultiplied =
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                   SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    if (!atlas || SDL_SetTextureBlendMode(atlas, premultiplied) != 0) {
        if (atlas)
            SDL_DestroyTexture(atlas);
        atlas = nullptr;   // this renderer cannot: pictures are drawn in place
        return;
    }
    SDL_SetTextureScaleMode(atlas, SDL_ScaleModeLinear);
    atlasClear = true;
    pictureKeeping = true;
}

// Places, shelves and waiting vertices go together, since each refers to the others. The atlas
// pixels are only marked for clearing. Quads already in the batch would show the wrong place
// afterwards, so callers with any flush first.
void SdlPainter::ForgetPictures()
{
    kept.clear();
    shelves.clear();
    shelvesEnd = 0;
    pending.clear();
    atlasClear = true;
}

// Finds room in the atlas and returns its corner in x and y, or false when there is none. Room is
// never given back singly; only ForgetPictures frees it, all at once.
bool SdlPainter::Place(int width, int height, int& x, int& y)
{
    if (width > atlasSize || height > atlasSize)
        return false;
    // Shelves of heights in steps of 8 pixels; a picture goes on the first with room that is not
    // much taller than itself.
    const int shelfHeight = (height + 7) / 8 * 8;
    for (Shelf& shelf : shelves)
        if (shelf.height >= shelfHeight && shelf.height <= shelfHeight + 16 && shelf.used + width <= atlasSize) {
            x = shelf.used, y = shelf.y;
            shelf.used += width;
            return true;
        }
    if (shelvesEnd + shelfHeight > atlasSize)
        return false;
    shelves.push_back({shelvesEnd, shelfHeight, width});
    x = 0, y = shelvesEnd;
    shelvesEnd += shelfHeight;
    return true;
}

// With keeping off this does nothing, and the shapes that follow are drawn in place. A call during
// a capture is ignored, and the first key stays.
void SdlPainter::BeginPicture(uint64_t key)
{
    if (!pictureKeeping || capturing)
        return;
    capturing = true;
    captureKey = key;
    captured.clear();
}

// Finds the bounds of the captured shapes, reserves room in the atlas and queues the vertices
// moved there; they are drawn with the next Flush. Nothing appears on the screen until
// ShowPicture.
void SdlPainter::EndPicture()
{
    if (!capturing)
        return;
    capturing = false;
    KeptPicture picture;
    if (!captured.empty()) {
        float x0 = captured[0].x, x1 = x0, y0 = captured[0].y, y1 = y0;
        for (const Vertex& v : captured) {
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
            y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
        }
        // A border of clear pixels, so that filtering at the picture's edge blends with nothing else.
        constexpr int BORDER = 2;
        // Rounded outwards to whole pixels: shapes from -10.3 to 10.3 give left = -13 and width =
        // 26.
        const int left = int(std::floor(x0)) - BORDER, top = int(std::floor(y0)) - BORDER;
        const int width = int(std::ceil(x1)) + BORDER - left, height = int(std::ceil(y1)) + BORDER - top;
        int x = 0, y = 0;
        bool placed = Place(width, height, x, y);
        // Starting again helps only if the picture fits an empty atlas. All other kept pictures
        // are lost with it and must be captured anew.
        if (!placed && width <= atlasSize && height <= atlasSize) {
            // Full: the atlas starts again, after the frame so far is drawn from it as it is.
            Flush();
            ForgetPictures();
            ++atlasRestarts;
            placed = Place(width, height, x, y);
        }
        if (placed) {
            picture.x = x, picture.y = y, picture.width = width, picture.height = height;
            picture.corner = {float(left), float(top)};
            for (Vertex v : captured) {
                // With left = -13 and x = 100, a vertex at -10.3 moves to 102.7, inside the
                // border.
                v.x += float(x - left);
                v.y += float(y - top);
                pending.push_back(v);
            }
            ++picturesDrawn;
        } else {
            // No room even so: the vertices themselves are kept, and ShowPicture moves them on
            // every showing.
            picture.shapes = captured;
        }
    }
    // Replaces an older picture of the same key, whose room in the atlas stays taken until the
    // next restart.
    kept[captureKey] = std::move(picture);
}

void SdlPainter::DrawPendingPictures()
{
    if (pending.empty() && !atlasClear)
        return;
    DrawIntoTarget(atlas, atlasClear, false, pending);   // the atlas's own pixels: no screen clip
    atlasClear = false;
    pending.clear();
}

// Expects the screen to be the current target, and returns to it. The screen's clip is read before
// the switch and put back at the end, so callers find it unchanged.
void SdlPainter::DrawIntoTarget(SDL_Texture* target, bool clear, bool screenClip, const std::vector<Vertex>& vertices)
{
    SDL_Rect clip{0, 0, 0, 0};
    const bool clipped = SDL_RenderIsClipEnabled(renderer);
    if (clipped)
        SDL_RenderGetClipRect(renderer, &clip);
    SDL_SetRenderTarget(renderer, target);
    SDL_RenderSetClipRect(renderer, nullptr);
    if (clear) {
        // Fully transparent, alpha included. Blending half-covered red over it leaves red 0.5 with
        // alpha 0.5, colours already multiplied by coverage, which is what the textures' blend
        // mode expects.
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
    }
    if (screenClip)
        SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
    if (!vertices.empty())
        SDL_RenderGeometry(renderer, nullptr, reinterpret_cast<const SDL_Vertex*>(vertices.data()), int(vertices.size()),
                           nullptr, 0);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
}

// False means that nothing was drawn: keeping is off, a capture is running or the key is unknown,
// and the caller must capture the picture or draw it directly.
bool SdlPainter::ShowPicture(uint64_t key, const PicturePlace& place)
{
    if (!pictureKeeping || capturing)
        return false;
    const auto it = kept.find(key);
    if (it == kept.end())
        return false;
    EndLayer();   // a picture ends the layer, as text does
    const KeptPicture& picture = it->second;
    // A point of the picture in output pixels, to the screen's output pixels.
    auto mapBy = [&](const PicturePlace& to, float x, float y) {
        const float rx = x / scale, ry = y / scale;
        return Vector2{(to.origin.x + to.axisX.x * rx + to.axisY.x * ry) * scale + offset.x,
                       (to.origin.y + to.axisX.y * rx + to.axisY.y * ry) * scale + offset.y};
    };
    auto map = [&](float x, float y) { return mapBy(place, x, y); };
    if (picture.width == 0) {   // kept as shapes
        AppendRun(false);
        for (Vertex v : picture.shapes) {
            const Vector2 at = map(v.x, v.y);
            v.x = at.x, v.y = at.y;
            batch.push_back(v);
        }
        return true;
    }
    AppendRun(true);
    // Unturned at its own size (or mirrored), a picture lands on whole pixels: a copy, not a blend
    // of neighbouring pixels. It moves by at most half a pixel for it.
    PicturePlace at = place;
    auto near = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    if ((near(at.axisX.x, 1) || near(at.axisX.x, -1)) && near(at.axisX.y, 0) && near(at.axisY.x, 0) &&
        near(at.axisY.y, 1)) {
        at.axisX = {at.axisX.x > 0 ? 1.0f : -1.0f, 0};
        at.axisY = {0, 1};
        // The corner and size are whole pixels, so a whole origin puts every edge on one. At scale
        // 1.5 without offset, an origin of 33.5 is at 50.25 and moves to 50.
        at.origin = {(std::round(at.origin.x * scale + offset.x) - offset.x) / scale,
                     (std::round(at.origin.y * scale + offset.y) - offset.y) / scale};
    }
    const float x0 = picture.corner.x, y0 = picture.corner.y;
    const float x1 = x0 + float(picture.width), y1 = y0 + float(picture.height);
    const float size = float(atlasSize);
    const float u0 = float(picture.x) / size, v0 = float(picture.y) / size;
    const float u1 = float(picture.x + picture.width) / size, v1 = float(picture.y + picture.height) / size;
    const Vector2 a = mapBy(at, x0, y0), b = mapBy(at, x1, y0), c = mapBy(at, x1, y1), d = mapBy(at, x0, y1);
    // White leaves the atlas colours as they are. The corners a, b, c, d run clockwise when
    // unturned, split into the triangles abc and acd.
    const Vertex quad[6] = {{a.x, a.y, 255, 255, 255, 255, u0, v0}, {b.x, b.y, 255, 255, 255, 255, u1, v0},
                            {c.x, c.y, 255, 255, 255, 255, u1, v1}, {a.x, a.y, 255, 255, 255, 255, u0, v0},
                            {c.x, c.y, 255, 255, 255, 255, u1, v1}, {d.x, d.y, 255, 255, 255, 255, u0, v1}};
    batch.insert(batch.end(), quad, quad + 6);
    return true;
}

void SdlPainter::SetLayerCaching(bool on)
{
    // An open layer is finished under the old setting, so its shapes are not lost.
    EndLayer();
    layerCaching = on;
    if (!on)
        ForgetLayer();
}

void SdlPainter::ForgetLayer()
{
    if (layerPicture)
        SDL_DestroyTexture(layerPicture);
    layerPicture = nullptr;
    layerShapes.clear();
    layerWidth = layerHeight = 0;
}

void SdlPainter::BeginLayer()
{
    if (!layerCaching || inLayer)
        return;
    // From here the batch holds nothing but the layer's own shapes, which EndLayer compares and
    // draws as a whole.
    Flush();
    inLayer = true;
}

// Compares the layer's vertices with those of its last drawing, byte for byte. If they and the
// output size match, the texture is shown as it is; otherwise it is drawn again first. Safe to
// call with no layer open, as text, pictures and EndFrame do.
void SdlPainter::EndLayer()
{
    if (!inLayer)
        return;
    inLayer = false;
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    const bool same = layerPicture && width == layerWidth && height == layerHeight &&
                      batch.size() == layerShapes.size() &&
                      std::memcmp(batch.data(), layerShapes.data(), batch.size() * sizeof(Vertex)) == 0;
    if (!same) {
        if (!layerPicture || width != layerWidth || height != layerHeight) {
            ForgetLayer();
            layerPicture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
            // The picture holds colours already multiplied by their coverage (drawing over a clear
            // picture leaves them so): it goes over the frame as one, source plus what shows through.
            const SDL_BlendMode premultiplied = SDL_ComposeCustomBlendMode(
                SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
            if (!layerPicture || SDL_SetTextureBlendMode(layerPicture, premultiplied) != 0) {
                layerCaching = false;   // this renderer cannot: shapes are drawn in place from now on
                ForgetLayer();
                // inLayer is already false, so this draws the layer's shapes straight to the
                // screen.
                Flush();
                return;
            }
            layerWidth = width;
            layerHeight = height;
        }
        DrawIntoTarget(layerPicture, true, true, batch);   // the screen's size: clipped as the screen is
        // Keeps the new vertices for the next comparison without copying; the old ones land in the
        // batch and are cleared below.
        layerShapes.swap(batch);
        ++layerRedraws;
    }
    batch.clear();
    SDL_RenderCopy(renderer, layerPicture, nullptr, nullptr);
}

// Returns the rendered line from the cache, rendering it on first use, or null if the face fails.
// The key joins everything that shapes the textures, such as "OK", a separator and "24b2x". Colour
// is not part of it, as it is applied when drawing.
SdlPainter::TextLine* SdlPainter::Line(std::string_view text, int pixelSize, bool bold, int outline, bool scaled)
{
    key.assign(text);
    key.push_back('\x1f');
    key.append(std::to_string(pixelSize));
    key.push_back(bold ? 'b' : 'r');
    key.append(std::to_string(outline));
    key.push_back(scaled ? 's' : 'x');
    if (auto it = texts.find(key); it != texts.end()) {
        it->second.lastUsed = frame;
        return &it->second;
    }
    TTF_Font* font = fonts.Get(pixelSize, bold, 0);
    if (!font)
        return nullptr;
    // SDL_ttf needs a terminating zero, which a string_view does not promise.
    const std::string owned(text);
    TextLine line;
    line.lastUsed = frame;
    // Rendered in white, so that the colour set at drawing time comes out exactly and one
    // rendering serves every colour.
    const SDL_Color white{255, 255, 255, 255};
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, owned.c_str(), white)) {
        line.fill = SDL_CreateTextureFromSurface(renderer, s);
        line.width = s->w;
        line.height = s->h;
        SDL_FreeSurface(s);
    }
    // Asking for the outline changes the same shared face, so the fill has to be rendered before
    // this.
    if (outline > 0)
        if (TTF_Font* rimFont = fonts.Get(pixelSize, bold, outline))
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(rimFont, owned.c_str(), white)) {
                line.rim = SDL_CreateTextureFromSurface(renderer, s);
                line.rimWidth = s->w;
                line.rimHeight = s->h;
                line.rimPixels = outline;
                SDL_FreeSurface(s);
            }
    for (SDL_Texture* t : {line.fill, line.rim})
        if (t) {
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            // Only a text drawn scaled is filtered: one drawn at its own size stays sharp at any
            // fraction of a pixel.
            if (scaled)
                SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        }
    // Stored even when rendering failed, so a line that cannot be rendered is not tried again each
    // frame.
    return &texts.emplace(key, line).first->second;
}

// Splits the text at line breaks, picks a size, shrinks it if the widest line is too wide, and
// draws the block centred vertically in the box. Each line goes down as shadow, then rim, then
// fill.
void SdlPainter::DrawText(std::string_view text, const Rect& box, const TextStyle& style)
{
    if (text.empty() || style.color.a <= 0 || style.size <= 0)
        return;
    EndLayer();
    Flush();   // text goes over the shapes drawn before it
    lines.clear();
    // Empty lines are kept, also after a final line break: they draw nothing but take up height.
    for (size_t start = 0;;) {
        size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    // An animated size is rendered at a size step and drawn scaled by k; any other at its own size.
    const float wanted = std::max(6.0f, style.size * scale);
    const bool scaled = style.sizeAnimates;
    int pixelSize = scaled ? SizeStepAtOrAbove(wanted) : std::max(6, int(std::lround(wanted)));
    // A wanted 17 px is rendered at 18 and drawn at k = 0.944.
    float k = scaled ? wanted / float(pixelSize) : 1.0f;
    if (fonts.LineHeight(pixelSize, style.bold) <= 0)   // the face cannot open: no text
        return;
    // Divided by k because the rim is scaled down with the glyphs and should end up at the width
    // asked for.
    const int outlinePixels = style.outline > 0 ? std::max(1, int(std::lround(style.outline * scale / k))) : 0;
    // Shrink to fit the widest line into the box.
    const float available = std::max(1.0f, (box.width - 2 * style.outline) * scale);
    int widest = 0;
    for (std::string_view l : lines)
        if (TextLine* line = l.empty() ? nullptr : Line(l, pixelSize, style.bold, outlinePixels, scaled))
            widest = std::max(widest, line->width);   // measured by rendering: kept for the next frame
    if (float(widest) * k > available) {
        if (scaled) {
            k = available / float(widest);   // the same rendering, drawn smaller
        } else {
            pixelSize = std::max(6, int(float(pixelSize) * available / float(widest)));
            if (fonts.LineHeight(pixelSize, style.bold) <= 0)
                return;
        }
    }
    const float lineSkip = float(fonts.LineHeight(pixelSize, style.bold)) * k;
    const float totalHeight = lineSkip * float(lines.size());
    // Centred on the box's middle, so text taller than the box overhangs equally above and below.
    float y = (box.y + box.height / 2) * scale + offset.y - totalHeight / 2;
    const float rimShift = float(outlinePixels) * k;
    for (std::string_view l : lines) {
        TextLine* line = l.empty() ? nullptr : Line(l, pixelSize, style.bold, outlinePixels, scaled);
        if (line && line->fill) {
            const float width = float(line->width) * k;
            float x = box.x * scale + offset.x;
            const float boxWidth = box.width * scale;
            if (style.align == TextAlign::Center)
                x += (boxWidth - width) / 2;
            else if (style.align == TextAlign::Right)
                x += boxWidth - width - rimShift;
            else
                x += rimShift;
            auto draw = [&](SDL_Texture* t, float dx, float dy, int w, int h, Color c) {
                SDL_SetTextureColorMod(t, Byte(c.r), Byte(c.g), Byte(c.b));
                SDL_SetTextureAlphaMod(t, Byte(c.a));
                SDL_FRect dst{x + dx, y + dy, float(w) * k, float(h) * k};
                SDL_RenderCopyF(renderer, t, nullptr, &dst);
            };
            const float alpha = style.color.a;
            // The rim's rendering is larger than the fill by the outline on each side, so it
            // starts that much further up and left.
            const float back = -float(line->rimPixels) * k;
            if (style.shadow.x != 0 || style.shadow.y != 0) {
                Color sc = style.shadowColor;
                // The text's own alpha fades shadow and rim along with it: 0.5 × 0.4 gives 0.2.
                sc.a *= alpha;
                // With a rim, the shadow takes the outlined shape, so that it matches what is
                // drawn over it.
                SDL_Texture* t = line->rim ? line->rim : line->fill;
                const float from = line->rim ? back : 0;
                draw(t, from + style.shadow.x * scale, from + style.shadow.y * scale, line->rim ? line->rimWidth : line->width,
                     line->rim ? line->rimHeight : line->height, sc);
            }
            if (line->rim) {
                Color oc = style.outlineColor;
                oc.a *= alpha;
                draw(line->rim, back, back, line->rimWidth, line->rimHeight, oc);
            }
            draw(line->fill, 0, 0, line->width, line->height, style.color);
        }
        y += lineSkip;
    }
}

// Keeps one texture per image, found by the image's address, and skips images whose pixel data is
// too short. Changed pixels are uploaded only when the image's serial has changed too.
void SdlPainter::DrawPixels(const Rect& box, const PixelImage& image, Color tint)
{
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() < size_t(image.width) * size_t(image.height) * 4)
        return;
    EndLayer();   // a picture ends the layer, as text does
    Flush();      // what was drawn before lies beneath it
    Picture& picture = pictures[&image];
    // A texture's size is fixed, so an image of a new size gets a new one.
    if (!picture.texture || picture.width != image.width || picture.height != image.height) {
        if (picture.texture)
            SDL_DestroyTexture(picture.texture);
        picture.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, image.width,
                                            image.height);
        picture.width = image.width;
        picture.height = image.height;
        picture.serial = 0;
        if (!picture.texture)
            return;
        SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(picture.texture, SDL_ScaleModeLinear);
    }
    if (picture.serial != image.serial) {
        SDL_UpdateTexture(picture.texture, nullptr, image.rgba.data(), image.width * 4);
        picture.serial = image.serial;
    }
    picture.lastUsed = frame;
    SDL_SetTextureColorMod(picture.texture, Byte(tint.r), Byte(tint.g), Byte(tint.b));
    SDL_SetTextureAlphaMod(picture.texture, Byte(tint.a));
    const SDL_FRect target{box.x * scale + offset.x, box.y * scale + offset.y, box.width * scale, box.height * scale};
    SDL_RenderCopyF(renderer, picture.texture, nullptr, &target);
}

// Closes an open layer and sends the rest of the batch; presenting the frame is not done here.
// Every 60th frame it also sweeps the caches: a text last used in frame 10 is 230 frames old at
// 240 and stays, 290 at 300 and goes.
void SdlPainter::EndFrame()
{
    EndLayer();
    Flush();
    ++frame;
    if (frame % 60 != 0)
        return;
    for (auto it = pictures.begin(); it != pictures.end();) {
        if (frame - it->second.lastUsed > TEXT_KEEP_FRAMES) {
            SDL_DestroyTexture(it->second.texture);
            it = pictures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = texts.begin(); it != texts.end();) {
        if (frame - it->second.lastUsed > TEXT_KEEP_FRAMES) {
            if (it->second.fill)
                SDL_DestroyTexture(it->second.fill);
            if (it->second.rim)
                SDL_DestroyTexture(it->second.rim);
            it = texts.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace kestrel
