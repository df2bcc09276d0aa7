/*
 * Checks that a unit figure drawn from kept pictures covers the same area as one drawn directly as
 * shapes, and that its pictures are recorded once. A recording painter stands in for the screen:
 * it stores triangles under a key while a picture is being captured, and otherwise adds them to
 * what was shown. For each pose the test draws once with a painter that keeps no pictures and
 * twice with one that does, then compares the edges and counts of the results.
 */
#include "view/UnitFigure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace TovikKestrel::view {
namespace {

using kestrel::PaintVertex;
using kestrel::Vector2;

// Records the triangles it is given. Keeping pictures, it keeps a picture's triangles and shows
// them where the place puts them.
class RecordingPainter : public kestrel::Painter {
public:
    explicit RecordingPainter(bool keeps) : keeps(keeps) {}
    void Triangles(const PaintVertex* v, int count) override
    {
        // Triangles given during a capture are only stored; they count as shown once ShowPicture
        // places them.
        auto& to = capturing ? pictures[key] : out;
        to.insert(to.end(), v, v + count);
        loose += capturing ? 0 : count;
    }
    void DrawText(std::string_view, const kestrel::Rect&, const kestrel::TextStyle&) override {}
    float PixelScale() const override { return 0.5f; }
    bool KeepsPictures() const override { return keeps; }
    // False means that nothing is kept under this key, and nothing is shown.
    bool ShowPicture(uint64_t k, const kestrel::PicturePlace& place) override
    {
        const auto it = pictures.find(k);
        if (it == pictures.end())
            return false;
        for (PaintVertex v : it->second) {
            // Works on a copy, so the kept picture can be placed again elsewhere. With origin
            // (300, 800) and axes (2, 0) and (0, 2), the point (3, 4) lands on (306, 808).
            v.position = place.origin + place.axisX * v.position.x + place.axisY * v.position.y;
            out.push_back(v);
        }
        return true;
    }
    void BeginPicture(uint64_t k) override
    {
        capturing = true;
        key = k;
        // Recording a key again replaces its old triangles, and drawn still goes up, so the test
        // notices a repeat.
        pictures[k].clear();
        ++drawn;
    }
    void EndPicture() override { capturing = false; }

    // Left, top, right, bottom of what was shown.
    std::vector<float> Bounds() const
    {
        // The edges start inside out, so the first vertex sets all four.
        std::vector<float> b{1e9f, 1e9f, -1e9f, -1e9f};
        for (const PaintVertex& v : out)
            b = {std::min(b[0], v.position.x), std::min(b[1], v.position.y), std::max(b[2], v.position.x),
                 std::max(b[3], v.position.y)};
        return b;
    }
    std::vector<PaintVertex> out;
    int drawn = 0;
    size_t loose = 0;   // vertices drawn as shapes

private:
    bool keeps;
    bool capturing = false;
    uint64_t key = 0;
    std::unordered_map<uint64_t, std::vector<PaintVertex>> pictures;
};

TEST(UnitFigureTest, AFigureFromKeptPicturesCoversWhatItsShapesCoverAndIsDrawnOnce)
{
    using A = FigurePose::Action;
    struct Case {
        A action;
        float phase;
        bool shooter, towardViewer, dead;
        int side;
        float hitFlash;
    };
    // The cases mix both sides, both facings, shooters and others, hit flashes, and figures that
    // are falling or already dead.
    const Case cases[] = {
        {A::Idle, 0.3f, false, true, false, 1, 0},     {A::Run, 0.2f, false, false, false, -1, 0},
        {A::Attack, 0.4f, false, true, false, -1, 0},  {A::Attack, 0.45f, false, true, false, 1, 0.7f},
        {A::Shoot, 0.3f, true, true, false, 1, 0},     {A::Shoot, 0.6f, true, false, false, -1, 0},
        {A::Shoot, 0.8f, true, true, false, -1, 0.2f}, {A::Run, 0.6f, true, true, false, 1, 0},
        {A::Win, 0.5f, true, true, false, 1, 0},       {A::Die, 0.3f, false, true, false, 1, 0},
        {A::Die, 1, true, true, true, -1, 0},          {A::Die, 1, false, false, true, 1, 0},
    };
    for (const Case& c : cases) {
        FigureLook look;
        look.body = {0.6f, 0.6f, 0.65f, 1};
        look.accent = {0.6f, 0.45f, 0.3f, 1};
        look.team = {0.9f, 0.3f, 0.2f, 1};
        look.shooter = c.shooter;
        look.level = 5;
        FigurePose pose;
        pose.feet = {300.3f, 800.7f};
        pose.scale = 101;
        pose.side = c.side;
        pose.towardViewer = c.towardViewer;
        pose.action = c.action;
        pose.phase = c.phase;
        pose.dead = c.dead;
        pose.dieColor = {0.4f, 0.4f, 0.4f, 1};
        pose.hitFlash = c.hitFlash;
        // New painters for each case, so no picture kept for an earlier pose can serve this one.
        RecordingPainter shapes(false), kept(true);
        DrawFigure(shapes, look, pose);
        DrawFigure(kept, look, pose);
        const int drawn = kept.drawn;
        // Only the shown triangles and the loose count are cleared. The pictures stay, so the next
        // draw has to find them, and its bounds hold nothing from the first.
        kept.out.clear();
        kept.loose = 0;
        DrawFigure(kept, look, pose);
        SCOPED_TRACE(testing::Message() << "action " << int(c.action) << " phase " << c.phase << " side " << c.side);
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(kept.drawn, drawn) << "the second time from the kept pictures alone";
        const std::vector<float> want = shapes.Bounds(), got = kept.Bounds();
        // Sizes are kept 1 % apart; and a falling figure's ellipses (a plume) turn with its picture,
        // where drawn as shapes they stay level.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], want[i], 3.0f) << "edge " << i;
        // Counts the second draw alone: if the shapes took 900 vertices, fewer than 300 may be
        // drawn outside pictures.
        EXPECT_LT(kept.loose, shapes.out.size() / 3) << "most of it from pictures";
    }
}

}  // namespace
}  // namespace TovikKestrel::view
