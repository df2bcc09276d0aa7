#include "engine/sdl/SdlPainter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/sdl/SdlFonts.h"

namespace kestrel {
namespace {

static_assert(sizeof(SDL_Vertex) == 20, "SDL_Vertex layout");

unsigned char Byte(float v) { return (unsigned char)(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

constexpr uint64_t TEXT_KEEP_FRAMES = 240;   // a text not drawn for this long is dropped

// Text of an animated size is rendered at the next of these sizes up and scaled down to the size
// asked for: steps of 12 % from 8 px, so a pop through sizes 16 to 30 px renders six times, not
// fifteen, and shrinking by at most 11 % keeps the glyphs crisp.
int SizeStepAtOrAbove(float pixels)
{
    float step = 8;
    while (std::lround(step) < pixels)
        step *= 1.12f;
    return int(std::lround(step));
}

}  // namespace

SdlPainter::SdlPainter(SDL_Renderer* renderer, SdlFonts& fonts) : renderer(renderer), fonts(fonts)
{
    batch.reserve(16384);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

SdlPainter::~SdlPainter()
{
    DropTexts();
    for (auto& [image, picture] : pictures)
        SDL_DestroyTexture(picture.texture);
    ForgetLayer();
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

void SdlPainter::SetTransform(float newScale, Vector2 newOffset)
{
    if (std::fabs(newScale - scale) > 1e-4f) {
        Flush();
        DropTexts();
    }
    scale = newScale;
    offset = newOffset;
}

void SdlPainter::Triangles(const PaintVertex* vertices, int count)
{
    const size_t start = batch.size();
    batch.resize(start + size_t(count));
    Vertex* out = batch.data() + start;
    for (int i = 0; i < count; ++i) {
        const PaintVertex& v = vertices[i];
        const Color& c = v.color;
        if (c.r != lastColor.r || c.g != lastColor.g || c.b != lastColor.b || c.a != lastColor.a) {
            lastColor = c;
            lastBytes[0] = Byte(c.r), lastBytes[1] = Byte(c.g), lastBytes[2] = Byte(c.b), lastBytes[3] = Byte(c.a);
        }
        out[i] = {v.position.x * scale + offset.x, v.position.y * scale + offset.y, lastBytes[0], lastBytes[1],
                  lastBytes[2], lastBytes[3], 0, 0};
    }
    if (batch.size() > 60000 && !inLayer)
        Flush();
}

void SdlPainter::Flush()
{
    if (batch.empty() || inLayer)
        return;
    SDL_RenderGeometry(renderer, nullptr, reinterpret_cast<const SDL_Vertex*>(batch.data()), int(batch.size()),
                       nullptr, 0);
    batch.clear();
}

void SdlPainter::SetLayerCaching(bool on)
{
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
    Flush();
    inLayer = true;
}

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
                Flush();
                return;
            }
            layerWidth = width;
            layerHeight = height;
        }
        SDL_Rect clip{0, 0, 0, 0};
        const bool clipped = SDL_RenderIsClipEnabled(renderer);
        if (clipped)
            SDL_RenderGetClipRect(renderer, &clip);
        SDL_SetRenderTarget(renderer, layerPicture);
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
        SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
        if (!batch.empty())
            SDL_RenderGeometry(renderer, nullptr, reinterpret_cast<const SDL_Vertex*>(batch.data()), int(batch.size()),
                               nullptr, 0);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
        layerShapes.swap(batch);
        ++layerRedraws;
    }
    batch.clear();
    SDL_RenderCopy(renderer, layerPicture, nullptr, nullptr);
}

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
    const std::string owned(text);
    TextLine line;
    line.lastUsed = frame;
    const SDL_Color white{255, 255, 255, 255};
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, owned.c_str(), white)) {
        line.fill = SDL_CreateTextureFromSurface(renderer, s);
        line.width = s->w;
        line.height = s->h;
        SDL_FreeSurface(s);
    }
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
    return &texts.emplace(key, line).first->second;
}

void SdlPainter::DrawText(std::string_view text, const Rect& box, const TextStyle& style)
{
    if (text.empty() || style.color.a <= 0 || style.size <= 0)
        return;
    EndLayer();
    Flush();   // text goes over the shapes drawn before it
    lines.clear();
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
    float k = scaled ? wanted / float(pixelSize) : 1.0f;
    if (fonts.LineHeight(pixelSize, style.bold) <= 0)   // the face cannot open: no text
        return;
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
            const float back = -float(line->rimPixels) * k;
            if (style.shadow.x != 0 || style.shadow.y != 0) {
                Color sc = style.shadowColor;
                sc.a *= alpha;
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

void SdlPainter::DrawPixels(const Rect& box, const PixelImage& image, Color tint)
{
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() < size_t(image.width) * size_t(image.height) * 4)
        return;
    EndLayer();   // a picture ends the layer, as text does
    Flush();      // what was drawn before lies beneath it
    Picture& picture = pictures[&image];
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
