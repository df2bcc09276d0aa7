#pragma once
// The game's window: a resizable portrait window showing the 1080 x 1920 reference screen scaled
// to fit and letterboxed. Its event pump turns the left mouse button or the first touch into the
// engine's primary pointer, in reference pixels; frames are paced by the target frame rate, or by
// the display with vsync when that rate is -1.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/sdl/SdlPainter.h"

struct SDL_Window;
struct SDL_Renderer;

namespace kestrel {

class SdlFonts;

class SdlWindow {
public:
    struct Options {
        int width = 0, height = 0;   // window size in screen points; 0: fit 90 % of the display's height
        std::string title = "Kestrel";
    };
    // Null with the reason in error when no window can be opened (no display, no video driver).
    static std::unique_ptr<SdlWindow> Open(SdlFonts& fonts, const Options& options, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;

    // Reads every pending event: pointer events go to input; returns false once the window was closed.
    bool PumpEvents(Input& input);
    // Set when the system is about to suspend the app (a phone's home button): time to save.
    bool TakeSuspendRequest();
    // Posts a pointer event as the left mouse button would send it, at a point of the reference
    // screen; the next PumpEvents delivers it like a real click.
    void PushPointer(Input::EventKind kind, Vector2 reference);

    // Clears the window and returns the painter, set to the letterbox.
    Painter& BeginFrame();
    // Shows the frame, then waits for the next one: vsync when fps <= 0, else a sleep to 1/fps.
    void EndFrame(int targetFrameRate);

    // The frame drawn so far, before EndFrame shows it: output pixels, RGB rows top to bottom.
    std::vector<uint8_t> ReadPixels(int& width, int& height) const;

    // Window points to reference pixels and back.
    Vector2 ToReference(float windowX, float windowY) const;
    Vector2 ToWindow(Vector2 reference) const;
    // The renderer SDL picked ("opengl", "software", ...).
    std::string RendererName() const;
    uint32_t WindowId() const;

private:
    SdlWindow() = default;
    void ApplyVsync(bool on);
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlPainter> painter;
    bool mouseHeld = false;
    int64_t touchFinger = -1;       // the finger that is the primary pointer; -1 when none
    bool vsync = false;
    bool suspendRequested = false;
    uint64_t lastFrameEnd = 0;      // performance counter at the end of the last frame
};

}  // namespace kestrel
