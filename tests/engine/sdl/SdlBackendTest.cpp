// The SDL back end: screenshots that decode to the frame's pixels, shapes and text painted where asked
// by the software renderer, and a window that maps the mouse and the first touch into reference
// pixels through its letterbox (that one needs a display: run under xvfb-run).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/sdl/SdlFonts.h"
#include "engine/sdl/SdlPainter.h"
#include "engine/sdl/SdlWindow.h"
#include "engine/sdl/SoftwareFrame.h"

namespace kestrel {
namespace {

// Draws known shapes and text through the SDL back end, reads the pixels back and checks them at
// chosen points or against a second drawing of the same content. The frame tests share fonts and
// an off-screen frame made afresh for each test, and draw between Begin and End before sampling or
// saving. The animated-text test drives a painter on a small surface of its own. The window tests
// open a real window, push pointer events or draw frames, and read pixels before the frame ends;
// where a display or a renderer feature is lacking they skip.
class SoftwareFrameTest : public ::testing::Test {
protected:
    // GoogleTest runs this before each test and does not run the body after a fatal failure here,
    // so the tests use fonts and frame without checking them.
    void SetUp() override
    {
        std::string error;
        fonts = SdlFonts::Open(error);
        ASSERT_TRUE(fonts) << error;
        frame = SoftwareFrame::Create(*fonts, error);
        ASSERT_TRUE(frame) << error;
    }
    // Compares the three colour channels and leaves alpha out. The margin of 0.02 is about five
    // levels of an 8-bit channel (0.02 × 255 = 5.1), which leaves room for rounding in a blend:
    // 0.5 has no exact 8-bit value.
    static void ExpectColour(Color got, Color want, const char* where)
    {
        EXPECT_NEAR(got.r, want.r, 0.02f) << where;
        EXPECT_NEAR(got.g, want.g, 0.02f) << where;
        EXPECT_NEAR(got.b, want.b, 0.02f) << where;
    }
    std::unique_ptr<SdlFonts> fonts;
    std::unique_ptr<SoftwareFrame> frame;
};

TEST_F(SoftwareFrameTest, ShapesFillWhereAskedAndBlendOverWhatIsThereWithSoftOrSteppedEdges)
{
    for (bool stepped : {false, true}) {
        SCOPED_TRACE(stepped ? "stepped edges" : "soft edges");
        Painter& p = frame->Begin();
        p.SetSteppedEdges(stepped);
        p.FillRect({100, 100, 200, 100}, {1, 0, 0, 1});
        // Overlaps the red where x is 200 to 300 and y is 150 to 200. At (250, 175) the blend
        // gives half red and half blue; at (350, 220) there is just the black background beneath,
        // so half blue remains.
        p.FillRect({200, 150, 200, 100}, {0, 0, 1, 0.5f});              // half over the red
        p.FillCircle({700, 300}, 80, {0, 1, 0, 1});
        p.FillRoundedRect({100, 600, 400, 200}, 60, {1, 1, 0, 1});
        p.FillRoundedRectGradient({600, 600, 300, 300}, 10, {1, 1, 1, 1}, {0, 0, 0, 1});
        p.Line({100, 1000}, {900, 1000}, 20, {0, 1, 1, 1});
        p.StrokeEllipse({540, 1400}, {200, 100}, 30, {1, 0, 1, 0.6f});
        p.FillEllipse({540, 1700}, {100, 60}, {1, 1, 1, 0.3f});
        frame->End();
        p.SetSteppedEdges(false);
        ExpectColour(frame->PixelAt(150, 120), {1, 0, 0, 1}, "red");
        ExpectColour(frame->PixelAt(250, 175), {0.5f, 0, 0.5f, 1}, "blue over red");
        ExpectColour(frame->PixelAt(350, 220), {0, 0, 0.5f, 1}, "blue over black");
        ExpectColour(frame->PixelAt(90, 90), {0, 0, 0, 1}, "outside");
        ExpectColour(frame->PixelAt(700, 300), {0, 1, 0, 1}, "circle centre");
        // 60 across and 60 down is 84.9 from the centre, past the radius of 80, yet within the
        // 160-pixel square around the circle: filling the whole square would fail here.
        ExpectColour(frame->PixelAt(700 + 60, 300 + 60), {0, 0, 0, 1}, "beyond the circle, inside its square");
        ExpectColour(frame->PixelAt(300, 700), {1, 1, 0, 1}, "rounded body");
        // The corner's arc has its centre at (160, 660) and a radius of 60. This point is 56 away
        // on both axes, 79.2 in all, so it falls outside the arc.
        ExpectColour(frame->PixelAt(104, 604), {0, 0, 0, 1}, "a rounded corner is cut");
        EXPECT_GT(frame->PixelAt(750, 620).r, 0.85f);   // the gradient is light at the top
        EXPECT_LT(frame->PixelAt(750, 880).r, 0.15f);   // and dark at the bottom
        ExpectColour(frame->PixelAt(500, 1000), {0, 1, 1, 1}, "line");
        ExpectColour(frame->PixelAt(500, 1015), {0, 0, 0, 1}, "beside the line");
        // 740 is the centre 540 plus the x radius 200, so the point lies on the outline. The
        // colour must land there once: overlapping pieces of the ring would blend twice and give 1
        // - 0.4 × 0.4 = 0.84 instead of 0.6.
        ExpectColour(frame->PixelAt(740, 1400), {0.6f, 0, 0.6f, 1}, "see-through ring");
        ExpectColour(frame->PixelAt(540, 1400), {0, 0, 0, 1}, "inside the ring");
        ExpectColour(frame->PixelAt(540, 1700), {0.3f, 0.3f, 0.3f, 1}, "see-through ellipse");
    }
}

TEST_F(SoftwareFrameTest, AScreenshotIsAnRgbPictureOfTheFrameAndAFailedSaveSaysWhy)
{
    Painter& p = frame->Begin();
    p.FillRoundedRectGradient({100, 100, 880, 1700}, 80, {1, 0.8f, 0.1f, 1}, {0.1f, 0.2f, 0.9f, 1});
    p.FillCircle({540, 960}, 300, {0.3f, 1, 0.4f, 0.5f});
    frame->End();
    // A folder of this run's own: other runs of the suite may be saving beside it.
    std::string pattern = ::testing::TempDir() + "kestrel-screenshot-XXXXXX";
    // mkdtemp writes the unique name over the X's in the string itself, hence the writable data();
    // pattern names the created folder from here on.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    const auto file = dir / "frame.png";
    ASSERT_EQ(frame->SavePng(file), "");
    EXPECT_FALSE(std::filesystem::exists(dir / "frame.png.part"));

    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    EXPECT_EQ(loaded->format->format, Uint32(SDL_PIXELFORMAT_RGB24)) << "no alpha channel";
    ASSERT_EQ(loaded->w, SoftwareFrame::WIDTH);
    ASSERT_EQ(loaded->h, SoftwareFrame::HEIGHT);
    std::vector<uint8_t> back;
    for (int y = 0; y < loaded->h; ++y) {
        // SDL may pad rows, so the step from one row to the next is the pitch, not the width times
        // 3. Copying row by row drops the padding and makes the bytes comparable with Rgb().
        const auto* row = static_cast<const uint8_t*>(loaded->pixels) + size_t(y) * size_t(loaded->pitch);
        back.insert(back.end(), row, row + size_t(loaded->w) * 3);
    }
    SDL_FreeSurface(loaded);
    EXPECT_TRUE(back == frame->Rgb()) << "the picture's pixels are the frame's";

    const std::string error = frame->SavePng(dir / "missing-folder" / "frame.png");
    EXPECT_NE(error.find("missing-folder"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

TEST_F(SoftwareFrameTest, TextStaysInItsBoxShrinkingToFitAndTheSameFrameIsTheSamePicture)
{
    const Rect box{300, 400, 300, 120};
    auto draw = [&] {
        Painter& p = frame->Begin();
        TextStyle style;
        style.size = 90;
        style.bold = true;
        style.outline = 4;
        p.DrawText("A RATHER LONG LABEL", box, style);   // far wider than the box at 90 px
        frame->End();
        return frame->Rgb();
    };
    const std::vector<uint8_t> first = draw();
    int inside = 0, outside = 0;
    for (int y = 300; y < 620; y += 2)
        for (int x = 200; x < 700; x += 2) {
            const bool lit = frame->PixelAt(x, y).r > 0.5f;
            const bool in = x >= box.x - 2 && x <= box.x + box.width + 2 && y >= box.y && y <= box.y + box.height;
            (in ? inside : outside) += lit;
        }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(draw(), first);
}

// A text whose size animates (a damage number's pop) is rendered at a few steps and drawn scaled
// to each size asked for: it covers the box a rendering at that very size covers.
TEST(SdlPainterTextTest, AnAnimatedSizeRendersAFewStepsAndDrawsEachSizeWhereItsOwnRenderingWouldBe)
{
    std::string error;
    auto fonts = SdlFonts::Open(error);
    ASSERT_TRUE(fonts) << error;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 400, 200, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    {
        // The inner scope ends the painter's life before the renderer it draws through is
        // destroyed.
        SdlPainter painter(renderer, *fonts);
        const Rect box{0, 0, 400, 200};
        TextStyle style;
        style.bold = true;
        style.outline = 3;
        style.color = {1, 1, 1, 1};
        // The lit columns and rows of one drawing.
        auto extent = [&](float size, bool animates) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            style.size = size;
            style.sizeAnimates = animates;
            painter.DrawText("+20", box, style);
            // The painter is flushed first, then SDL's own command queue. SDL batches draw calls,
            // so the surface may lack the text until that queue has run.
            painter.Flush();
            SDL_RenderFlush(renderer);
            // The start values lie the wrong way round, so the first lit pixel sets all four. With
            // nothing lit x1 stays -1, which the caller checks.
            int x0 = 400, x1 = -1, y0 = 200, y1 = -1;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 400; ++x) {
                    uint8_t r, g, b;
                    SDL_GetRGB(static_cast<const uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x], surface->format,
                               &r, &g, &b);
                    if (r > 128)
                        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
            return std::array<int, 4>{x0, x1, y0, y1};
        };
        for (float size : {35.5f, 55.5f}) {   // each just over a step: drawn 10 % smaller than rendered
            const auto own = extent(size, false), scaled = extent(size, true);
            ASSERT_GE(own[1], 0) << "nothing drawn at " << size;
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(scaled[i], own[i], 2) << "edge " << i << " at " << size << " px";
        }
        const int before = painter.CachedTexts();
        // Steps of 0.25 from 30 to 40 make 41 sizes, yet at most 4 new renderings may be cached.
        // 0.25 is exact in binary, so the loop does reach 40.
        for (float size = 30; size <= 40; size += 0.25f)
            extent(size, true);
        EXPECT_LE(painter.CachedTexts() - before, 4) << "a rendering per size step, not per size";
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

// A window of the asked size on the display there is; without a display the test is skipped.
class SdlWindowTest : public ::testing::Test {
protected:
    // Leaves window empty when the test is skipped or has failed.
    void OpenWindow(int width, int height)
    {
        // GTEST_SKIP returns from this helper alone, so a test that calls it must check window and
        // return by itself. Either an X11 or a Wayland display will do.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            GTEST_SKIP() << "no display (run under xvfb-run -a)";
        std::string error;
        fonts = SdlFonts::Open(error);
        ASSERT_TRUE(fonts) << error;
        SdlWindow::Options options;
        options.width = width;
        options.height = height;
        window = SdlWindow::Open(*fonts, options, error);
        if (!window)
            GTEST_SKIP() << error;
    }

    std::unique_ptr<SdlFonts> fonts;
    std::unique_ptr<SdlWindow> window;
};

TEST_F(SdlWindowTest, MouseAndFirstTouchReachThePointerInReferencePixels)
{
    // The 9:16 picture is 540 wide at a height of 960, which leaves a bar of 30 pixels on each
    // side and a scale of 0.5.
    OpenWindow(600, 960);   // wider than 9:16: bars left and right
    if (!window)
        return;
    Input input;
    // Opening a window can itself produce events. They are pumped and consumed first, so that the
    // next BeginFrame delivers the press pushed below.
    window->PumpEvents(input);
    while (input.HasPending())
        input.BeginFrame();
    const Vector2 target{540, 1400};
    window->PushPointer(Input::EventKind::Down, target);
    // An event passes through three stages: pushed to the window, pumped into the input, and made
    // current by BeginFrame. The pointer is checked after the last.
    ASSERT_TRUE(window->PumpEvents(input));
    input.BeginFrame();
    ASSERT_TRUE(input.PointerDown());
    // One window pixel spans 2 reference pixels at this scale, so whole-pixel mouse positions can
    // be off by up to that much; 2.5 allows for it.
    EXPECT_NEAR(input.PointerPosition().x, target.x, 2.5f);
    EXPECT_NEAR(input.PointerPosition().y, target.y, 2.5f);
    window->PushPointer(Input::EventKind::Up, target);
    window->PumpEvents(input);
    input.BeginFrame();
    EXPECT_TRUE(input.PointerUp());

    // Touches: the first finger is the pointer; a second one is ignored until the first lifts.
    auto finger = [&](Uint32 type, SDL_FingerID id, Vector2 reference) {
        // SDL gives finger positions as fractions of the window, not in pixels. Reference (200,
        // 300) is window (30 + 100, 150), which becomes 130 / 600 = 0.217 and 150 / 960 = 0.156.
        const Vector2 at = window->ToWindow(reference);
        int w = 0, h = 0;
        SDL_GetWindowSize(SDL_GetWindowFromID(window->WindowId()), &w, &h);
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = at.x / float(w);
        e.tfinger.y = at.y / float(h);
        SDL_PushEvent(&e);
    };
    finger(SDL_FINGERDOWN, 7, {200, 300});
    finger(SDL_FINGERDOWN, 8, {900, 1800});
    finger(SDL_FINGERMOTION, 8, {900, 1700});
    window->PumpEvents(input);
    input.BeginFrame();
    ASSERT_TRUE(input.PointerDown());
    EXPECT_NEAR(input.PointerPosition().x, 200, 2.5f);
    EXPECT_NEAR(input.PointerPosition().y, 300, 2.5f);
    EXPECT_FALSE(input.HasPending());
    // Lifted somewhere else than it was put down, so that the check on y shows the release brings
    // its own position.
    finger(SDL_FINGERUP, 7, {210, 320});
    window->PumpEvents(input);
    input.BeginFrame();
    EXPECT_TRUE(input.PointerUp());
    EXPECT_NEAR(input.PointerPosition().y, 320, 2.5f);

    // The letterbox: with bars at the sides, the reference screen's corners sit inside the window.
    EXPECT_NEAR(window->ToWindow({0, 0}).x, (600 - 960 * 9.0f / 16) / 2, 1.0f);
    EXPECT_NEAR(window->ToReference(300, 480).x, 540, 1.0f);
}

TEST_F(SdlWindowTest, AKeptLayerLooksAsItsShapesDrawnInPlaceAndIsRedrawnOnlyWhenTheyChange)
{
    OpenWindow(300, 480);
    if (!window)
        return;
    // The caching switch and the redraw counter are reached through SdlPainter. A failed reference
    // cast throws std::bad_cast, and the test relies on later BeginFrame calls returning this same
    // painter.
    auto& painter = dynamic_cast<SdlPainter&>(window->BeginFrame());
    // Soft edges and see-through shapes over a gradient, in the layer and over it.
    auto frame = [&](float circleX) {
        Painter& p = window->BeginFrame();
        p.FillGradientQuad({0, 0, 1080, 1920}, {0.2f, 0.4f, 0.9f, 1}, {0.2f, 0.4f, 0.9f, 1}, {0.9f, 0.9f, 0.8f, 1},
                           {0.9f, 0.9f, 0.8f, 1});
        p.BeginLayer();
        p.FillRect({0, 900, 1080, 1020}, {0.3f, 0.6f, 0.3f, 1});
        p.FillCircle({circleX, 700}, 260, {0.9f, 0.2f, 0.1f, 0.6f});
        p.FillRoundedRect({200, 1200, 500, 300}, 60, {1, 1, 1, 0.5f});
        p.EndLayer();
        // Drawn after the layer and overlapping its white panel: the layer must go down at its own
        // place in the order, not on top at the end.
        p.FillCircle({540, 1300}, 120, {0.1f, 0.1f, 0.5f, 0.8f});
        int w = 0, h = 0;
        // Read before EndFrame, since SDL does not promise the back buffer's content after
        // presenting.
        std::vector<uint8_t> pixels = window->ReadPixels(w, h);
        window->EndFrame(1000);
        return pixels;
    };
    painter.SetLayerCaching(false);
    const std::vector<uint8_t> inPlace = frame(400), movedInPlace = frame(600);
    painter.SetLayerCaching(true);
    const int before = painter.LayerRedraws();
    const std::vector<uint8_t> kept = frame(400);
    ASSERT_EQ(kept.size(), inPlace.size());
    ASSERT_FALSE(kept.empty());
    // No redraw counted means no picture was kept, so the checks below would have nothing to test.
    if (painter.LayerRedraws() == before)
        GTEST_SKIP() << "this renderer (" << window->RendererName() << ") draws layers in place";
    auto largestDifference = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int most = 0;
        for (size_t i = 0; i < a.size(); ++i)
            most = std::max(most, std::abs(int(a[i]) - int(b[i])));
        return most;
    };
    // 3 levels of 255 allow for rounding when shapes are blended into a picture first and onto the
    // screen afterwards.
    EXPECT_LE(largestDifference(kept, inPlace), 3);
    EXPECT_EQ(frame(400), kept);   // shown again from the picture
    EXPECT_EQ(painter.LayerRedraws(), before + 1);
    const std::vector<uint8_t> moved = frame(600);   // a shape moved: drawn anew
    EXPECT_EQ(painter.LayerRedraws(), before + 2);
    EXPECT_LE(largestDifference(moved, movedInPlace), 3);
    // Rules out a stale picture: the circle moved by 200, so somewhere the colour must change
    // strongly.
    EXPECT_GT(largestDifference(moved, kept), 50);
}

TEST_F(SdlWindowTest, AKeptPictureLooksAsItsShapesDrawnInPlaceWhereverItIsShown)
{
    // 1080 / 270 = 4, and the places used below divide by 4: (400, 700) lands on pixel (100, 175).
    // Off the pixel grid, soft edges could differ by more than the margin allows.
    OpenWindow(270, 480);   // a quarter of the reference screen: reference points on whole pixels
    if (!window)
        return;
    auto& painter = dynamic_cast<SdlPainter&>(window->BeginFrame());
    if (!painter.KeepsPictures())
        GTEST_SKIP() << "this renderer (" << window->RendererName() << ") keeps no pictures";
    // Opaque and see-through shapes with soft edges about a point, over a gradient; turned a
    // quarter clockwise on the screen when asked.
    auto shapes = [](Painter& p, Vector2 at, bool turned = false) {
        std::vector<Vector2> points;
        auto fill = [&](Color c) {
            // Moves the points in place, so the list is rebuilt before each fill. Turning maps (x,
            // y) to (-y, x), which is clockwise with y pointing down: (160, -160), upper right,
            // goes to (160, 160), lower right.
            for (Vector2& q : points)
                q = turned ? Vector2{at.x - q.y, at.y + q.x} : at + q;
            p.FillConvex(points, c);
        };
        p.EllipsePoints({0, 0}, {90, 90}, points);
        fill({0.9f, 0.2f, 0.1f, 1});
        p.RoundedRectPoints({-40, -160, 200, 120}, 30, points);
        fill({1, 1, 1, 0.5f});
        p.EllipsePoints({-60, 60}, {70, 30}, points);
        fill({0, 0, 0, 0.3f});
    };
    auto frame = [&](auto&& draw) {
        Painter& p = window->BeginFrame();
        p.FillGradientQuad({0, 0, 1080, 1920}, {0.2f, 0.4f, 0.9f, 1}, {0.2f, 0.4f, 0.9f, 1}, {0.9f, 0.9f, 0.8f, 1},
                           {0.9f, 0.9f, 0.8f, 1});
        draw(p);
        int w = 0, h = 0;
        std::vector<uint8_t> pixels = window->ReadPixels(w, h);
        window->EndFrame(1000);
        return pixels;
    };
    auto show = [&](Painter& p, Vector2 at) {
        const PicturePlace place{at};
        // Shows picture 7 if it is kept; otherwise draws it about the origin first and shows it
        // then, which must succeed.
        if (p.ShowPicture(7, place))
            return;
        p.BeginPicture(7);
        shapes(p, {0, 0});
        p.EndPicture();
        EXPECT_TRUE(p.ShowPicture(7, place));
    };
    auto largestDifference = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int most = 0;
        for (size_t i = 0; i < a.size(); ++i)
            most = std::max(most, std::abs(int(a[i]) - int(b[i])));
        return most;
    };
    const int before = painter.PicturesDrawn();
    for (Vector2 at : {Vector2{400, 700}, Vector2{640, 1200}}) {
        const std::vector<uint8_t> inPlace = frame([&](Painter& p) { shapes(p, at); });
        // The first pass draws the picture and shows it; the second finds it kept and just shows
        // it elsewhere, so the count rises by one.
        const std::vector<uint8_t> kept = frame([&](Painter& p) { show(p, at); });
        ASSERT_EQ(kept.size(), inPlace.size());
        ASSERT_FALSE(kept.empty());
        EXPECT_LE(largestDifference(kept, inPlace), 3) << "at " << at.x << ", " << at.y;
    }
    EXPECT_EQ(painter.PicturesDrawn(), before + 1) << "drawn once, shown twice";
    // Turned: the same picture, its axes along the screen's y and -x.
    const std::vector<uint8_t> turned = frame([&](Painter& p) { p.ShowPicture(7, {{540, 960}, {0, 1}, {-1, 0}}); });
    // Axes (0, 1) and (-1, 0) put a point (x, y) at (540 - y, 960 + x), the same sum that shapes
    // makes when turned.
    EXPECT_LE(largestDifference(turned, frame([&](Painter& p) { shapes(p, {540, 960}, true); })), 3);
    EXPECT_EQ(painter.PicturesDrawn(), before + 1);
}

}  // namespace
}  // namespace kestrel
