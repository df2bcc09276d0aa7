/*
 * Draws frames without a window: a painter works through SDL's software renderer straight into a
 * 32-bit surface in main memory. Create builds surface, renderer and painter in that order, each
 * on top of the one before. A frame is drawn between Begin and End, and the pixel readers and the
 * PNG writer then take it from the surface, so they belong after End.
 */
#include "engine/sdl/SoftwareFrame.h"

#include <SDL.h>
#include <SDL_image.h>

namespace kestrel {

std::unique_ptr<SoftwareFrame> SoftwareFrame::Create(SdlFonts& fonts, std::string& error)
{
    // Owned from here on, so an early return lets the destructor release whatever was already
    // made.
    std::unique_ptr<SoftwareFrame> f(new SoftwareFrame());
    f->surface = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!f->surface) {
        error = std::string("cannot make a frame surface: ") + SDL_GetError();
        return nullptr;
    }
    f->renderer = SDL_CreateSoftwareRenderer(f->surface);
    if (!f->renderer) {
        error = std::string("cannot make the software renderer: ") + SDL_GetError();
        return nullptr;
    }
    f->painter = std::make_unique<SdlPainter>(f->renderer, fonts);
    return f;
}

SoftwareFrame::~SoftwareFrame()
{
    // The painter holds textures of the renderer, and the renderer draws into the surface, so they
    // go in reverse order of creation.
    painter.reset();
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (surface)
        SDL_FreeSurface(surface);
}

Painter& SoftwareFrame::Begin()
{
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    painter->SetTransform(1, {0, 0});
    return *painter;
}

void SoftwareFrame::End()
{
    painter->EndFrame();
    // SDL may still hold queued draw commands; without the flush the surface could lack the last
    // shapes.
    SDL_RenderFlush(renderer);
}

Color SoftwareFrame::PixelAt(int x, int y) const
{
    // Outside the frame the result has alpha 0, while a pixel inside always reports alpha 1.
    if (x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT)
        return {0, 0, 0, 0};
    // The pitch counts bytes, so the row is found on a byte pointer before indexing whole pixels:
    // (2, 1) lies at pitch + 8 bytes.
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch);
    uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
    uint8_t r, g, b, a;
    SDL_GetRGBA(p, surface->format, &r, &g, &b, &a);
    return {float(r) / 255, float(g) / 255, float(b) / 255, 1};
}

std::vector<uint8_t> SoftwareFrame::Rgb() const
{
    std::vector<uint8_t> out;
    out.reserve(size_t(WIDTH) * HEIGHT * 3);
    for (int y = 0; y < HEIGHT; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                             size_t(y) * size_t(surface->pitch));
        for (int x = 0; x < WIDTH; ++x) {
            uint8_t r, g, b;
            SDL_GetRGB(row[x], surface->format, &r, &g, &b);
            out.insert(out.end(), {r, g, b});
        }
    }
    return out;
}

// Returns an empty string on success, otherwise the reason.
std::string SoftwareFrame::SavePng(const std::filesystem::path& path) const
{
    // The frame is opaque, so the picture is saved as RGB. It is written beside the target and
    // renamed into place, so a reader never sees half a picture.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    if (!rgb)
        return std::string("cannot convert the frame: ") + SDL_GetError();
    std::filesystem::path temporary = path;
    // Appended to the full name, so "a.png" becomes "a.png.part" in the same directory.
    temporary += ".part";
    const int saved = IMG_SavePNG(rgb, temporary.string().c_str());
    SDL_FreeSurface(rgb);
    if (saved != 0) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return "cannot write " + temporary.string() + ": " + SDL_GetError();
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec)
        return "cannot move " + temporary.string() + " to " + path.string() + ": " + ec.message();
    return "";
}

}  // namespace kestrel
