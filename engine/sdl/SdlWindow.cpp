#include "engine/sdl/SdlWindow.h"

#include <SDL.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/sdl/SdlFonts.h"
#include "engine/ui/Ui.h"

namespace kestrel {
namespace {

struct Letterbox {
    float scale;
    Vector2 offset;
};

Letterbox Fit(float width, float height)
{
    const float scale = std::min(width / REFERENCE_WIDTH, height / REFERENCE_HEIGHT);
    return {scale, {(width - REFERENCE_WIDTH * scale) / 2, (height - REFERENCE_HEIGHT * scale) / 2}};
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(SdlFonts& fonts, const Options& options, std::string& error)
{
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");   // touches come as touches only
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no window can be opened: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    int width = options.width, height = options.height;
    if (width <= 0 || height <= 0) {
        SDL_Rect usable{0, 0, 1280, 1024};
        SDL_GetDisplayUsableBounds(0, &usable);
        height = std::max(480, int(float(usable.h) * 0.9f));
        width = height * 9 / 16;
    }
    // KESTREL_MSAA=1 asks for multisampled edges: then the painter needs no soft rims of its own
    // (a third of the triangles). Off by default: a software GL driver pays twice the time for it.
    const char* msaaSetting = std::getenv("KESTREL_MSAA");
    const bool wantMsaa = msaaSetting && std::string(msaaSetting) == "1";
    if (wantMsaa) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);
    }
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    w->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                 flags | (wantMsaa ? SDL_WINDOW_OPENGL : 0));
    if (!w->window && wantMsaa) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        w->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                     height, flags);
    }
    if (!w->window) {
        error = std::string("no window can be opened: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w->window, 270, 480);
    // Mesa's software GL driver (llvmpipe) starts a rasteriser thread per CPU and wakes them all
    // for every frame: on a machine of many CPUs the waking costs the main thread, and the threads
    // spend more CPU time than they save. Six keep up with a phone-sized window at 60 frames a
    // second; the picture does not depend on the count. A count set by the user stands.
    const std::string rasterisers = std::to_string(std::clamp(int(std::thread::hardware_concurrency()), 1, 6));
    setenv("LP_NUM_THREADS", rasterisers.c_str(), 0);
#if defined(__GLIBC__)
    // The GL driver frees and takes again a few megabytes every frame. By default the C library
    // gives the free top of the heap back to the system each time, and every page taken again is
    // faulted in (zeroed) on the main thread: up to a thousand faults a frame, more than half of
    // its CPU time. The heap keeps up to 16 MiB free at its top instead.
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
#endif
    w->renderer = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_ACCELERATED);
    if (!w->renderer)
        w->renderer = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer) {
        error = std::string("no renderer for the window: ") + SDL_GetError();
        SDL_DestroyWindow(w->window);
        w->window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    w->painter = std::make_unique<SdlPainter>(w->renderer, fonts);
    int samples = 0;
    const std::string rendererName = w->RendererName();
    if (rendererName.rfind("opengl", 0) == 0 && SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples) == 0 &&
        samples >= 2)
        w->painter->SetSmoothEdges(false);
    else
        samples = 0;
    // Small parts of the figures go without soft rims in the window, and the others get stepped
    // edges: with a software GL driver the triangles are most of the main thread's time in a frame.
    w->painter->SetSmoothEdgesFrom(10);
    w->painter->SetSteppedEdges(true);
    // The background is kept as a picture while it stands still: its large shapes cost a software
    // GL driver more than anything else on the screen.
    w->painter->SetLayerCaching(true);
    // Unit figures are kept as pictures of their parts, each shown as one quad.
    w->painter->SetPictureKeeping(true);
    w->lastFrameEnd = SDL_GetPerformanceCounter();
    Log::Info("SdlWindow: " + std::to_string(width) + "x" + std::to_string(height) + " window, renderer " +
              rendererName + (samples ? ", " + std::to_string(samples) + "x multisampling" : ""));
    return w;
}

SdlWindow::~SdlWindow()
{
    painter.reset();
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (window) {
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

std::string SdlWindow::RendererName() const
{
    SDL_RendererInfo info;
    return renderer && SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "none";
}

uint32_t SdlWindow::WindowId() const { return SDL_GetWindowID(window); }

Vector2 SdlWindow::ToReference(float x, float y) const
{
    int w = 1, h = 1;
    SDL_GetWindowSize(window, &w, &h);
    Letterbox box = Fit(float(w), float(h));
    return {(x - box.offset.x) / box.scale, (y - box.offset.y) / box.scale};
}

Vector2 SdlWindow::ToWindow(Vector2 reference) const
{
    int w = 1, h = 1;
    SDL_GetWindowSize(window, &w, &h);
    Letterbox box = Fit(float(w), float(h));
    return {reference.x * box.scale + box.offset.x, reference.y * box.scale + box.offset.y};
}

bool SdlWindow::PumpEvents(Input& input)
{
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            open = false;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE && e.window.windowID == WindowId())
                open = false;
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            painter->ForgetLayer();
            painter->ForgetPictures();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_TERMINATING:
            suspendRequested = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || touchFinger >= 0)
                break;
            if ((e.type == SDL_MOUSEBUTTONDOWN) == mouseHeld)
                break;   // a second down without an up (focus games of the window system)
            mouseHeld = e.type == SDL_MOUSEBUTTONDOWN;
            input.Queue(mouseHeld ? Input::EventKind::Down : Input::EventKind::Up,
                        ToReference(float(e.button.x), float(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || touchFinger >= 0)
                break;
            input.Queue(Input::EventKind::Move, ToReference(float(e.motion.x), float(e.motion.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The first finger down is the pointer until it lifts; other fingers are ignored.
            const int64_t finger = int64_t(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                if (touchFinger >= 0 || mouseHeld)
                    break;
                touchFinger = finger;
            } else if (finger != touchFinger) {
                break;
            }
            int w = 1, h = 1;
            SDL_GetWindowSize(window, &w, &h);
            const Vector2 at = ToReference(e.tfinger.x * float(w), e.tfinger.y * float(h));
            if (e.type == SDL_FINGERDOWN)
                input.Queue(Input::EventKind::Down, at);
            else if (e.type == SDL_FINGERMOTION)
                input.Queue(Input::EventKind::Move, at);
            else {
                input.Queue(Input::EventKind::Up, at);
                touchFinger = -1;
            }
            break;
        }
        default:
            break;
        }
    }
    return open;
}

bool SdlWindow::TakeSuspendRequest()
{
    bool was = suspendRequested;
    suspendRequested = false;
    return was;
}

void SdlWindow::PushPointer(Input::EventKind kind, Vector2 reference)
{
    const Vector2 at = ToWindow(reference);
    SDL_Event e{};
    if (kind == Input::EventKind::Move) {
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = WindowId();
        e.motion.which = 0;
        e.motion.state = mouseHeld ? SDL_BUTTON_LMASK : 0;
        e.motion.x = int(std::lround(at.x));
        e.motion.y = int(std::lround(at.y));
    } else {
        e.type = kind == Input::EventKind::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = WindowId();
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = kind == Input::EventKind::Down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = int(std::lround(at.x));
        e.button.y = int(std::lround(at.y));
    }
    SDL_PushEvent(&e);
}

Painter& SdlWindow::BeginFrame()
{
    int w = 1, h = 1;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    Letterbox box = Fit(float(w), float(h));
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect clip{int(std::floor(box.offset.x)), int(std::floor(box.offset.y)),
                        int(std::ceil(REFERENCE_WIDTH * box.scale)), int(std::ceil(REFERENCE_HEIGHT * box.scale))};
    SDL_RenderSetClipRect(renderer, &clip);
    painter->SetTransform(box.scale, box.offset);
    return *painter;
}

std::vector<uint8_t> SdlWindow::ReadPixels(int& width, int& height) const
{
    painter->Flush();
    width = height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    std::vector<uint8_t> out(size_t(width) * size_t(height) * 3);
    SDL_Rect clip{0, 0, 0, 0};
    const bool clipped = SDL_RenderIsClipEnabled(renderer);
    if (clipped)
        SDL_RenderGetClipRect(renderer, &clip);
    SDL_RenderSetClipRect(renderer, nullptr);   // reading follows the viewport, not the clip; be plain
    if (width <= 0 || height <= 0 ||
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, out.data(), width * 3) != 0)
        out.clear();
    SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
    return out;
}

void SdlWindow::ApplyVsync(bool on)
{
    if (on != vsync && SDL_RenderSetVSync(renderer, on ? 1 : 0) == 0)
        vsync = on;
}

void SdlWindow::EndFrame(int targetFrameRate)
{
    painter->EndFrame();
    ApplyVsync(targetFrameRate <= 0);
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t before = SDL_GetPerformanceCounter();
    SDL_RenderPresent(renderer);
    const uint64_t presented = SDL_GetPerformanceCounter();
    // With vsync the present waits for the display. Where it did not wait (no vsync on this
    // renderer, or a target rate), sleep out the frame; 60 stands in for an unknown display rate.
    const bool displayPaced = targetFrameRate <= 0 && vsync && presented - before > frequency / 500;
    const uint64_t frameTicks = frequency / uint64_t(targetFrameRate > 0 ? targetFrameRate : 60);
    const uint64_t due = lastFrameEnd + frameTicks;
    if (!displayPaced && presented < due)
        SDL_Delay(uint32_t((due - presented) * 1000 / frequency));
    const uint64_t now = SDL_GetPerformanceCounter();
    // Keep the cadence, but do not pile up debt after a slow frame.
    lastFrameEnd = displayPaced || now > due + frameTicks ? now : due;
}

}  // namespace kestrel
