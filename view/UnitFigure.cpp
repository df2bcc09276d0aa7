#include "view/UnitFigure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "view/Palette.h"

namespace TovikKestrel::view {

using kestrel::Color;
using kestrel::Vector2;

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float DEG = PI / 180;

float Smooth(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

struct Key {
    float at, arm, weapon;   // phase, arm angle, weapon angle (degrees from facing, counter-clockwise)
};

// Arm and weapon angles through a clip, eased between keys.
void Interpolate(const Key* keys, int count, float phase, float& arm, float& weapon)
{
    for (int i = 0; i + 1 < count; ++i)
        if (phase <= keys[i + 1].at) {
            float t = Smooth((phase - keys[i].at) / std::max(1e-4f, keys[i + 1].at - keys[i].at));
            arm = keys[i].arm + (keys[i + 1].arm - keys[i].arm) * t;
            weapon = keys[i].weapon + (keys[i + 1].weapon - keys[i].weapon) * t;
            return;
        }
    arm = keys[count - 1].arm;
    weapon = keys[count - 1].weapon;
}

Vector2 Dir(float degrees) { return {std::cos(degrees * DEG), std::sin(degrees * DEG)}; }
Vector2 operator*(float k, Vector2 v) { return {v.x * k, v.y * k}; }

// Draws shapes given in the figure's own frame (world units, x toward the facing, y up) onto the
// screen. In the outline pass every shape is drawn grown by the rim width in the rim colour.
class Sketch {
public:
    Sketch(kestrel::Painter& p, const FigurePose& pose, float size)
        : p(p), pose(pose), unit(pose.scale * size), screen(ScreenScratch()), grown(GrownScratch())
    {
    }

    float rotation = 0;    // radians, about the feet; positive tips the head backward
    Vector2 shift;         // frame units, before the turn
    bool outlinePass = false;
    float rimPixels = 0;

    Vector2 ToScreen(Vector2 local) const
    {
        Vector2 q = local + shift;
        const float c = std::cos(rotation), s = std::sin(rotation);
        Vector2 r{q.x * c - q.y * s, q.x * s + q.y * c};
        return {pose.feet.x + float(pose.side) * r.x * unit, pose.feet.y - (r.y + pose.lift) * unit};
    }
    Color Shade(Color c) const
    {
        if (outlinePass)
            return OUTLINE;
        if (pose.dead) {
            const float l = Luminance(c);
            c = Scale(pose.dieColor, 0.7f + 0.6f * l);
        } else {
            c = Tint(c, pose.light);
        }
        if (pose.hitFlash > 0)
            c = Mix(c, {1, 1, 1, c.a}, pose.hitFlash * 0.65f);
        return c;
    }
    void Circle(Vector2 c, float r, Color col)
    {
        const float grow = outlinePass ? rimPixels : 0;
        p.FillCircle(ToScreen(c), r * unit + grow, Shade(col));
    }
    void Ellipse(Vector2 c, Vector2 radii, Color col)
    {
        const float grow = outlinePass ? rimPixels : 0;
        p.FillEllipse(ToScreen(c), {radii.x * unit + grow, radii.y * unit + grow}, Shade(col));
    }
    void Poly(std::initializer_list<Vector2> pts, Color col)
    {
        screen.clear();
        for (Vector2 q : pts)
            screen.push_back(ToScreen(q));
        Fill(col);
    }
    // A limb: a bar with round ends from a to b.
    void Capsule(Vector2 a, Vector2 b, float radius, Color col)
    {
        screen.clear();
        Vector2 d = b - a;
        float len = std::sqrt(d.x * d.x + d.y * d.y);
        Vector2 u = len > 1e-5f ? Vector2{d.x / len, d.y / len} : Vector2{0, 1};
        Vector2 n{-u.y, u.x};
        const int arc = ArcSegments(radius);
        for (int i = 0; i <= arc; ++i) {
            float t = PI * float(i) / float(arc);
            Vector2 e = std::cos(t) * n + std::sin(t) * u;
            screen.push_back(ToScreen(b + radius * e));
        }
        for (int i = 0; i <= arc; ++i) {
            float t = PI * float(i) / float(arc);
            Vector2 e = -std::cos(t) * n - std::sin(t) * u;
            screen.push_back(ToScreen(a + radius * e));
        }
        Fill(col);
    }
    void Bar(Vector2 a, Vector2 b, float width, Color col)
    {
        Vector2 d = b - a;
        float len = std::sqrt(d.x * d.x + d.y * d.y);
        if (len < 1e-5f)
            return;
        Vector2 n{-d.y / len * width / 2, d.x / len * width / 2};
        Poly({a + n, b + n, b - n, a - n}, col);
    }

private:
    // Segments of a limb's round end: its corners within 0.4 output pixels of the round, and never
    // more than five (a large figure's limbs).
    int ArcSegments(float radius) const
    {
        const float pixels = radius * unit * p.PixelScale();
        return pixels < 1.4f ? 2 : pixels < 3.0f ? 3 : pixels < 5.2f ? 4 : 5;
    }
    void Fill(Color col)
    {
        if (outlinePass)
            Grow(rimPixels);
        p.FillConvex(screen, Shade(col));
    }
    // Pushes each point out along its corner's normal by w pixels.
    void Grow(float w)
    {
        const size_t n = screen.size();
        if (n < 3)
            return;
        float area = 0;
        for (size_t i = 0; i < n; ++i) {
            const Vector2& a = screen[i];
            const Vector2& b = screen[(i + 1) % n];
            area += a.x * b.y - b.x * a.y;
        }
        const float sign = area > 0 ? 1.0f : -1.0f;
        grown.resize(n);
        for (size_t i = 0; i < n; ++i) {
            Vector2 prev = screen[(i + n - 1) % n], at = screen[i], next = screen[(i + 1) % n];
            auto norm = [](Vector2 v) {
                float m = std::sqrt(v.x * v.x + v.y * v.y);
                return m > 1e-6f ? Vector2{v.x / m, v.y / m} : Vector2{0, 0};
            };
            Vector2 e0 = norm(at - prev), e1 = norm(next - at);
            Vector2 n0{e0.y * sign, -e0.x * sign}, n1{e1.y * sign, -e1.x * sign};
            Vector2 m = norm(n0 + n1);
            float d = std::max(0.4f, m.x * n1.x + m.y * n1.y);
            grown[i] = at + (w / d) * m;
        }
        screen.swap(grown);
    }

    kestrel::Painter& p;
    const FigurePose& pose;
    float unit;   // screen pixels per frame unit
    // Kept between figures, so drawing a frame allocates nothing once warm.
    static std::vector<Vector2>& ScreenScratch()
    {
        static thread_local std::vector<Vector2> v;
        return v;
    }
    static std::vector<Vector2>& GrownScratch()
    {
        static thread_local std::vector<Vector2> v;
        return v;
    }
    std::vector<Vector2>& screen;
    std::vector<Vector2>& grown;
};

struct Motion {
    float bob = 0;          // up, frame units
    float stride = 0;       // -1..1: which foot leads
    float arm = -70;        // weapon arm, degrees
    float weapon = 25;      // sword or bow, degrees
    float pull = 0;         // 0..1: bow string drawn
    bool arrowNocked = true;
};

Motion MotionFor(const FigureLook& look, const FigurePose& pose)
{
    Motion m;
    const float ph = pose.phase;
    const float wave = std::sin(2 * PI * ph);
    using A = FigurePose::Action;
    switch (pose.action) {
    case A::Idle:
        m.bob = 0.012f * wave;
        m.arm = look.shooter ? -65 : -70;
        m.weapon = look.shooter ? 25 : 25;
        break;
    case A::Run:
        m.bob = 0.07f * std::fabs(wave);
        m.stride = wave;
        m.arm = (look.shooter ? -55 : -45) + 12 * wave;
        m.weapon = look.shooter ? 35 : 45 + 10 * wave;
        break;
    case A::Attack: {
        // Swordsman: wind up over the head, strike at mid-clip (the blow lands there), recover.
        static const Key sword[] = {{0, -70, 25}, {0.35f, 75, 160}, {0.5f, -25, -35}, {0.75f, -60, 10}, {1, -70, 25}};
        static const Key bash[] = {{0, -50, 30}, {0.38f, 45, 120}, {0.5f, -5, 20}, {0.8f, -45, 30}, {1, -50, 30}};
        Interpolate(look.shooter ? bash : sword, 5, ph, m.arm, m.weapon);
        break;
    }
    case A::Shoot:
        // Draw until the release at mid-clip, then a new arrow comes to the string.
        m.arm = 8;
        m.weapon = 8;
        if (ph < 0.5f) {
            m.pull = Smooth(ph / 0.5f);
        } else {
            m.pull = 0;
            m.arrowNocked = ph > 0.72f;
            m.arm = 8 + 6 * std::max(0.0f, 1 - (ph - 0.5f) / 0.12f);
        }
        break;
    case A::Win:
        m.bob = 0.22f * std::fabs(wave);
        m.arm = 105;
        m.weapon = look.shooter ? 100 : 95;
        break;
    case A::Die:
        m.arm = -40;
        m.weapon = 0;
        break;
    }
    return m;
}

void Legs(Sketch& s, const FigureLook& look, const Motion& m)
{
    const Color boot = Scale(look.accent, 0.55f);
    const Color leg = look.shooter ? Scale(look.body, 0.7f) : Scale(look.body, 0.8f);
    for (int i = 0; i < 2; ++i) {
        const float sideX = i == 0 ? -0.12f : 0.12f;
        const float swing = (i == 0 ? 1 : -1) * m.stride * 0.16f;
        const float liftFoot = std::max(0.0f, (i == 0 ? 1 : -1) * m.stride) * 0.08f;
        Vector2 hip{sideX * 0.8f, 0.56f}, foot{sideX + swing, 0.1f + liftFoot};
        s.Capsule(hip, foot, look.shooter ? 0.075f : 0.085f, leg);
        s.Ellipse({foot.x + 0.03f, foot.y - 0.03f}, {0.1f, 0.06f}, boot);
    }
}

void Cape(Sketch& s, const FigureLook& look, bool front)
{
    const Color cape = Scale(look.team, front ? 0.85f : 0.6f);
    s.Poly({{-0.3f, 1.12f}, {0.3f, 1.12f}, {0.42f, 0.3f}, {0.0f, 0.24f}, {-0.42f, 0.3f}}, cape);
}

// The parts of a figure in drawing order. Kept as pictures, the body is the parts that stand still
// in the figure's frame, the arm and the weapon turn about the shoulder and the hand.
enum Part : unsigned {
    UNDER = 1,       // what lies behind the legs: a cape seen from the front, a quiver
    LEGS = 2,
    BODY = 4,        // torso, head, shield
    ARM = 8,
    WEAPON = 16,     // the sword; the bow's limbs
    STRINGS = 32,    // the bow's string, drawn to the nock
    ARROW = 64,
    HANDS = 128,     // on the bow's string and grip
    ALL = 255,
};

void KnightSword(Sketch& s, const FigureLook& look, Vector2 hand, Vector2 d)
{
    const Vector2 n{-d.y, d.x};
    s.Bar(hand - 0.1f * d, hand + 0.07f * d, 0.055f, look.accent);
    s.Bar(hand + 0.07f * d - 0.12f * n, hand + 0.07f * d + 0.12f * n, 0.05f, GOLD);
    const float blade = 0.62f + 0.02f * float(std::min(look.level, 10));
    const Vector2 b0 = hand + 0.08f * d, b1 = hand + blade * d;
    s.Poly({b0 + 0.038f * n, b1 + 0.03f * n, b1 + 0.09f * d, b1 - 0.03f * n, b0 - 0.038f * n}, STEEL);
    s.Circle(hand, 0.06f, Scale(look.accent, 0.7f));
}

constexpr Vector2 KNIGHT_SHOULDER{0.3f, 1.04f}, ARCHER_SHOULDER{0.26f, 1.04f};
constexpr float ARM_LENGTH = 0.36f;

// The weapon arm in the armour or the tunic.
void Arm(Sketch& s, const FigureLook& look, Vector2 shoulder, Vector2 hand)
{
    s.Capsule(shoulder, hand, look.shooter ? 0.065f : 0.075f, look.body);
}

void Knight(Sketch& s, const FigureLook& look, const FigurePose& pose, const Motion& m, unsigned parts)
{
    const bool front = pose.towardViewer;
    const Color armour = look.body;
    const Color dark = Scale(look.body, 0.7f);
    if ((parts & UNDER) && front && look.level >= 5)
        Cape(s, look, false);
    if (parts & LEGS)
        Legs(s, look, m);
    if (parts & BODY) {
        // Torso: armour, the side's tabard, a belt.
        s.Poly({{-0.28f, 0.52f}, {0.28f, 0.52f}, {0.34f, 1.12f}, {-0.34f, 1.12f}}, armour);
        if (front) {
            s.Poly({{-0.15f, 0.44f}, {0.15f, 0.44f}, {0.18f, 1.06f}, {-0.18f, 1.06f}}, look.team);
            s.Circle({0, 0.86f}, 0.065f, GOLD);
        } else {
            Cape(s, look, true);
        }
        s.Poly({{-0.3f, 0.58f}, {0.3f, 0.58f}, {0.3f, 0.66f}, {-0.3f, 0.66f}}, Scale(look.accent, 0.8f));
        s.Circle({-0.31f, 1.08f}, 0.11f, dark);
        s.Circle({0.31f, 1.08f}, 0.11f, dark);
        // Head in a helmet; the face shows toward the viewer.
        s.Circle({0, 1.4f}, 0.22f, Lighter(armour, 0.15f));
        if (front) {
            s.Poly({{-0.13f, 1.23f}, {0.13f, 1.23f}, {0.14f, 1.41f}, {-0.14f, 1.41f}}, SKIN);
            s.Bar({-0.16f, 1.42f}, {0.16f, 1.42f}, 0.05f, dark);
            s.Circle({-0.055f, 1.34f}, 0.026f, INK);
            s.Circle({0.065f, 1.34f}, 0.026f, INK);
        } else {
            s.Bar({-0.2f, 1.36f}, {0.2f, 1.36f}, 0.04f, dark);
        }
        if (look.level >= 3) {   // a plume from level 3, longer from level 8
            const float len = look.level >= 8 ? 0.34f : 0.22f;
            s.Ellipse({-0.05f, 1.64f}, {len * 0.55f, 0.075f}, look.team);
            s.Circle({0.08f, 1.63f}, 0.06f, Lighter(look.team, 0.2f));
        }
        if (look.level >= 12)
            s.Poly({{-0.12f, 1.6f}, {-0.06f, 1.74f}, {0, 1.64f}, {0.06f, 1.74f}, {0.12f, 1.6f}}, GOLD);
        // The shield on the off hand.
        const Vector2 sc{-0.34f, 0.86f};
        s.Poly({{sc.x - 0.17f, sc.y + 0.24f}, {sc.x + 0.17f, sc.y + 0.24f}, {sc.x + 0.15f, sc.y - 0.1f},
                {sc.x, sc.y - 0.3f}, {sc.x - 0.15f, sc.y - 0.1f}},
               dark);
        s.Poly({{sc.x - 0.13f, sc.y + 0.2f}, {sc.x + 0.13f, sc.y + 0.2f}, {sc.x + 0.115f, sc.y - 0.08f},
                {sc.x, sc.y - 0.24f}, {sc.x - 0.115f, sc.y - 0.08f}},
               look.team);
        s.Circle({sc.x, sc.y + 0.02f}, 0.05f, front ? GOLD : Scale(look.team, 0.8f));
    }
    // The sword arm and the sword.
    const Vector2 shoulder = KNIGHT_SHOULDER;
    const Vector2 hand = shoulder + ARM_LENGTH * Dir(m.arm);
    if (parts & ARM)
        Arm(s, look, shoulder, hand);
    if (parts & WEAPON)
        KnightSword(s, look, hand, Dir(m.weapon));
}

void BowLimbs(Sketch& s, const FigureLook& look, Vector2 grip, Vector2 d)
{
    const Color wood = Scale(look.accent, 0.75f);
    const Vector2 n{-d.y, d.x};
    const float span = 0.44f + 0.01f * float(std::min(look.level, 10));
    const Vector2 tipA = grip + span * n - 0.16f * d, tipB = grip - span * n - 0.16f * d;
    const Vector2 midA = grip + 0.55f * span * n + 0.02f * d, midB = grip - 0.55f * span * n + 0.02f * d;
    for (auto [a, b] : {std::pair{grip, midA}, std::pair{midA, tipA}, std::pair{grip, midB}, std::pair{midB, tipB}})
        s.Capsule(a, b, 0.028f, wood);
}

void Arrow(Sketch& s, const FigureLook& look, Vector2 nock, Vector2 d)
{
    const Vector2 n{-d.y, d.x};
    s.Bar(nock, nock + 0.72f * d, 0.025f, Scale(look.accent, 0.9f));
    const Vector2 head = nock + 0.72f * d;
    s.Poly({head + 0.05f * n, head + 0.12f * d, head - 0.05f * n}, STEEL);
}

// How far behind the grip the nock is, along the aim.
float NockBack(const Motion& m) { return 0.15f + 0.3f * m.pull; }

void Archer(Sketch& s, const FigureLook& look, const FigurePose& pose, const Motion& m, unsigned parts)
{
    const bool front = pose.towardViewer;
    const Color tunic = look.body;
    auto quiver = [&] {
        s.Bar({-0.2f, 0.72f}, {-0.08f, 1.3f}, 0.14f, Scale(look.accent, 0.6f));
        for (float dx : {-0.05f, 0.0f, 0.05f})
            s.Poly({{-0.1f + dx, 1.3f}, {-0.05f + dx, 1.44f}, {-0.02f + dx, 1.3f}}, Lighter(look.team, 0.3f));
    };
    if (parts & UNDER) {
        if (front)
            quiver();
        if (front && look.level >= 5)
            Cape(s, look, false);
    }
    if (parts & LEGS)
        Legs(s, look, m);
    if (parts & BODY) {
        s.Poly({{-0.3f, 0.42f}, {0.3f, 0.42f}, {0.27f, 1.08f}, {-0.27f, 1.08f}}, tunic);
        if (front)
            s.Poly({{-0.27f, 1.0f}, {-0.15f, 1.08f}, {0.28f, 0.64f}, {0.16f, 0.56f}}, look.team);
        else if (look.level >= 5)
            Cape(s, look, true);
        s.Poly({{-0.28f, 0.58f}, {0.28f, 0.58f}, {0.28f, 0.65f}, {-0.28f, 0.65f}}, Scale(look.accent, 0.55f));
        if (!front)
            quiver();
        // Head under a hood of the side's colour, pointed at the back.
        s.Poly({{-0.16f, 1.46f}, {0.16f, 1.46f}, {0, 1.74f}}, Scale(look.team, 0.85f));
        s.Circle({0, 1.4f}, 0.225f, look.team);
        if (front) {
            s.Ellipse({0.01f, 1.36f}, {0.135f, 0.15f}, SKIN);
            s.Circle({-0.045f, 1.36f}, 0.025f, INK);
            s.Circle({0.07f, 1.36f}, 0.025f, INK);
        } else {
            s.Poly({{-0.2f, 1.25f}, {0.2f, 1.25f}, {0.12f, 1.15f}, {-0.12f, 1.15f}}, Scale(look.team, 0.75f));
        }
        if (look.level >= 3)
            s.Poly({{0.12f, 1.55f}, {0.3f, 1.78f}, {0.2f, 1.52f}}, look.level >= 8 ? GOLD : WHITE);   // a feather
    }
    // The bow arm, the bow across the aim and its string.
    const Vector2 shoulder = ARCHER_SHOULDER;
    const Vector2 grip = shoulder + ARM_LENGTH * Dir(m.arm);
    if (parts & ARM)
        Arm(s, look, shoulder, grip);
    const Vector2 d = Dir(m.weapon), n{-d.y, d.x};
    const float span = 0.44f + 0.01f * float(std::min(look.level, 10));
    const Vector2 tipA = grip + span * n - 0.16f * d, tipB = grip - span * n - 0.16f * d;
    const Vector2 nock = grip - NockBack(m) * d;
    if (parts & STRINGS) {
        s.Bar(tipA, nock, 0.016f, WHITE);
        s.Bar(tipB, nock, 0.016f, WHITE);
    }
    if (parts & WEAPON)
        BowLimbs(s, look, grip, d);
    if ((parts & ARROW) && m.arrowNocked)
        Arrow(s, look, nock, d);
    if (parts & HANDS) {
        s.Circle(nock, 0.05f, SKIN);
        s.Circle(grip, 0.055f, SKIN);
    }
}

// A key for a kept picture: FNV-1a over the values that shape it.
class PictureKey {
public:
    PictureKey& Add(uint32_t v)
    {
        for (int i = 0; i < 4; ++i, v >>= 8) {
            hash ^= v & 0xff;
            hash *= 1099511628211ull;
        }
        return *this;
    }
    PictureKey& Add(float f)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        return Add(bits);
    }
    PictureKey& Add(Color c) { return Add(c.r).Add(c.g).Add(c.b).Add(c.a); }
    uint64_t Value() const { return hash; }

private:
    uint64_t hash = 14695981039346656037ull;
};

// A kept figure is drawn at the nearest of sizes 1 % apart (half a pixel in a figure 100 pixels tall),
// so that its unturned parts are shown at their own size, pixel for pixel; a figure between 4 and
// 160 output pixels to the world unit (larger pictures would crowd the back end's store).
constexpr float SIZE_STEP = 1.01f;
constexpr float KEPT_FROM = 4, KEPT_UP_TO = 160;

void GroundMarks(kestrel::Painter& painter, const FigureLook& look, const FigurePose& pose, Vector2 feet, float scale)
{
    // Shadow and the side's ring stay on the ground, also while the figure floats or falls.
    const float r = 0.5f * scale;
    painter.FillEllipse(feet, {r, r * 0.42f}, {0, 0, 0, pose.lift > 0 ? 0.18f : 0.3f});
    if (!pose.dead)
        painter.StrokeEllipse(feet, {r * 0.92f, r * 0.92f * 0.42f}, std::max(2.0f, scale * 0.05f),
                              WithAlpha(look.team, 0.9f));
}

// The figure from kept pictures of its parts: the ground marks, the body, the arm turned about the
// shoulder, the weapon about the hand, each drawn once at a size step and shown moved, turned and
// scaled by the pose. A hit's flash takes four shades. What bends (a running figure's legs, a bow's
// string) and the small hands are drawn as shapes.
void DrawKeptFigure(kestrel::Painter& painter, const FigureLook& look, const FigurePose& pose, Sketch& s,
                    const Motion& m, bool fallen)
{
    const float stepScale = pose.scale;
    using A = FigurePose::Action;
    // The figure's own frame at the size step, feet at the picture's origin, facing right.
    FigurePose framePose = pose;
    framePose.feet = {0, 0};
    framePose.side = 1;
    framePose.lift = 0;
    framePose.scale = stepScale;
    Sketch frame(painter, framePose, 1.0f);
    PictureKey base;
    base.Add(stepScale).Add(look.body).Add(look.accent).Add(look.team).Add(uint32_t(look.shooter)).Add(uint32_t(look.level));
    base.Add(uint32_t(pose.towardViewer)).Add(pose.light).Add(uint32_t(pose.dead)).Add(pose.dead ? pose.dieColor : Color{});
    base.Add(pose.hitFlash);
    // Shows a part whose own frame has its origin at o and its x axis along dir in the figure's frame.
    auto part = [&](unsigned id, Vector2 o, Vector2 dir, auto&& draw) {
        const uint64_t key = PictureKey(base).Add(id).Value();
        const Vector2 at = s.ToScreen(o);
        const Vector2 ex = s.ToScreen(o + dir) - at, ey = s.ToScreen(o + Vector2{-dir.y, dir.x}) - at;
        const kestrel::PicturePlace place{at, ex * (1 / stepScale), ey * (-1 / stepScale)};
        if (painter.ShowPicture(key, place))
            return;
        painter.BeginPicture(key);
        draw();
        painter.EndPicture();
        painter.ShowPicture(key, place);
    };
    if (pose.groundMarks) {
        const uint64_t key =
            PictureKey().Add(stepScale).Add(look.team).Add(uint32_t(pose.lift > 0)).Add(uint32_t(pose.dead)).Value();
        const kestrel::PicturePlace place{pose.feet};
        if (!painter.ShowPicture(key, place)) {
            painter.BeginPicture(key);
            GroundMarks(painter, look, pose, {0, 0}, stepScale);
            painter.EndPicture();
            painter.ShowPicture(key, place);
        }
    }
    auto body = [&](unsigned parts) {
        if (look.shooter)
            Archer(frame, look, framePose, m, parts);
        else
            Knight(frame, look, framePose, m, parts);
    };
    if (fallen) {
        // Lying still: one picture of the whole figure as it lies, shown unturned.
        frame.rotation = s.rotation;
        frame.shift = s.shift;
        const uint64_t key = PictureKey(base).Add(uint32_t(ALL)).Add(s.rotation).Add(s.shift.x).Add(s.shift.y).Value();
        const kestrel::PicturePlace place{pose.feet + Vector2{0, -pose.lift * stepScale}, {float(pose.side), 0}, {0, 1}};
        if (!painter.ShowPicture(key, place)) {
            painter.BeginPicture(key);
            body(ALL);
            painter.EndPicture();
            painter.ShowPicture(key, place);
        }
        return;
    }
    const Vector2 along{1, 0};
    if (pose.action == A::Run) {   // the legs stride
        part(UNDER, {0, 0}, along, [&] { body(UNDER); });
        (look.shooter ? Archer : Knight)(s, look, pose, m, LEGS);
        part(BODY, {0, 0}, along, [&] { body(BODY); });
    } else {
        part(UNDER | LEGS | BODY, {0, 0}, along, [&] { body(UNDER | LEGS | BODY); });
    }
    const Vector2 shoulder = look.shooter ? ARCHER_SHOULDER : KNIGHT_SHOULDER;
    const Vector2 hand = shoulder + ARM_LENGTH * Dir(m.arm), d = Dir(m.weapon);
    part(ARM, shoulder, Dir(m.arm), [&] { Arm(frame, look, {0, 0}, {ARM_LENGTH, 0}); });
    if (!look.shooter) {
        part(WEAPON, hand, d, [&] { KnightSword(frame, look, {0, 0}, along); });
        return;
    }
    Archer(s, look, pose, m, STRINGS);
    part(WEAPON, hand, d, [&] { BowLimbs(frame, look, {0, 0}, along); });
    if (m.arrowNocked)
        part(ARROW, hand - NockBack(m) * d, d, [&] { Arrow(frame, look, {0, 0}, along); });
    Archer(s, look, pose, m, HANDS);
}

}  // namespace

void DrawFigure(kestrel::Painter& painter, const FigureLook& look, const FigurePose& pose)
{
    const float size = 1.0f;
    const float pixels = pose.scale * size * painter.PixelScale();
    const bool kept = painter.KeepsPictures() && !pose.outline && pixels >= KEPT_FROM && pixels <= KEPT_UP_TO;
    // Kept pictures take the hit's flash in four shades; its recoil stays smooth.
    FigurePose shaded = pose;
    if (kept) {
        shaded.scale = std::pow(SIZE_STEP, std::round(std::log(pixels) / std::log(SIZE_STEP))) / (size * painter.PixelScale());
        if (pose.hitFlash > 0)
            shaded.hitFlash = std::ceil(pose.hitFlash * 4) / 4;
    }
    Sketch s(painter, shaded, size);
    if (pose.groundMarks && !kept)
        GroundMarks(painter, look, pose, pose.feet, pose.scale);
    const Motion m = MotionFor(look, pose);
    float lean = 0;
    using A = FigurePose::Action;
    if (pose.action == A::Run)
        lean = -7 * DEG;
    if (pose.action == A::Attack)
        s.shift.x = 0.1f * std::sin(PI * std::clamp((pose.phase - 0.3f) / 0.4f, 0.0f, 1.0f));
    bool fallen = false;   // lying still
    if (pose.action == A::Die || pose.dead) {
        const float fall = pose.action == A::Die ? Smooth(std::min(1.0f, pose.phase * 1.6f)) : 1;
        fallen = fall >= 1 && pose.hitFlash <= 0;
        lean = 84 * DEG * fall;
        s.shift.y = -0.04f * fall;
    }
    if (pose.hitFlash > 0) {
        lean += 6 * DEG * pose.hitFlash;
        s.shift.x -= 0.06f * pose.hitFlash;
    }
    s.rotation = lean;
    s.shift.y += m.bob;
    if (kept) {
        DrawKeptFigure(painter, look, shaded, s, m, fallen);
        return;
    }
    auto compose = [&] {
        if (look.shooter)
            Archer(s, look, pose, m, ALL);
        else
            Knight(s, look, pose, m, ALL);
    };
    if (pose.outline) {
        s.outlinePass = true;
        s.rimPixels = std::max(3.0f, pose.scale * 0.045f);
        compose();
        s.outlinePass = false;
    }
    compose();
}

}  // namespace TovikKestrel::view
