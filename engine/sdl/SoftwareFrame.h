#pragma once
// A 1080 x 1920 frame drawn by SDL's software renderer into memory: screenshots and pixel tests.
// Needs no display and no video driver.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/sdl/SdlPainter.h"

struct SDL_Surface;

namespace kestrel {

class SoftwareFrame {
public:
    static constexpr int WIDTH = 1080;
    static constexpr int HEIGHT = 1920;

    // Null with the reason in error when the surface or renderer cannot be made.
    static std::unique_ptr<SoftwareFrame> Create(SdlFonts& fonts, std::string& error);
    ~SoftwareFrame();
    SoftwareFrame(const SoftwareFrame&) = delete;

    // Clears to opaque black and hands out the painter for one frame.
    Painter& Begin();
    // Finishes what was painted; the pixels can be read from here on.
    void End();
    // The pixel at (x, y) of the last finished frame.
    Color PixelAt(int x, int y) const;
    // Rows of RGB bytes, top to bottom.
    std::vector<uint8_t> Rgb() const;
    // Saves the last finished frame as an RGB PNG (SDL_image); returns an error text, empty on success.
    std::string SavePng(const std::filesystem::path& path) const;

private:
    SoftwareFrame() = default;
    SDL_Surface* surface = nullptr;
    struct SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlPainter> painter;
};

}  // namespace kestrel
