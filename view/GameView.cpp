/*
 * Paints a frame of the game with a 2D painter: world points are projected through the main camera
 * and filled as flat shapes, and drawing from far to near takes the place of a depth buffer. Draw
 * first sets the camera and light members, which the world helpers read, so those helpers work
 * only while Draw runs. DrawWorld gathers units, shots and trees into one list, sorts it by depth,
 * puts what it can into a background layer, then draws the rest and the health bars over it.
 * Between frames, the hit memory carries unit health so that a drop can be shown as a flash.
 */
#include "view/GameView.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "game/balance/GameData.h"
#include "game/board/Board.h"
#include "game/board/Grid.h"
#include "game/board/Player.h"
#include "game/board/PlayerCanvas.h"
#include "game/board/ShootObject.h"
#include "game/board/UnitModel.h"
#include "game/match/GameManager.h"
#include "game/scenes/BoardBuilder.h"
#include "sdk/ads/AdNetworkScreen.h"
#include "view/Palette.h"
#include "view/UnitFigure.h"

namespace TovikKestrel::view {

using kestrel::Color;
using kestrel::GameObject;
using kestrel::Painter;
using kestrel::Rect;
using kestrel::Vector2;
using kestrel::Vector3;

namespace {

constexpr float DRAG_LIFT = 0.35f;   // world units a dragged unit floats above the board

// The grass field around the board, in world units, and the trees on it.
constexpr float FIELD_LEFT = -13, FIELD_RIGHT = 13, FIELD_NEAR = -11, FIELD_FAR = 12.5f, FIELD_TILE = 2.6f;
constexpr Vector3 TREES[] = {{-9.5f, 0, 11.2f}, {-6.2f, 0, 11.8f}, {-2.4f, 0, 12.0f}, {1.8f, 0, 11.6f},
                             {5.6f, 0, 12.0f},  {9.2f, 0, 11.3f},  {-7.4f, 0, 8.2f},  {7.6f, 0, 8.6f},
                             {-6.6f, 0, 4.8f},  {6.8f, 0, 5.2f},   {-6.2f, 0, 1.0f},  {6.4f, 0, 1.6f}};

Color SkyTopDefault() { return {0.36f, 0.58f, 0.9f, 1}; }

// White serves as the mark for "no colour set" in the sky and the scene light. The small tolerance
// absorbs rounding, and alpha is not looked at.
bool IsWhite(Color c) { return c.r >= 0.999f && c.g >= 0.999f && c.b >= 0.999f; }

// Maps an animator state name to a drawn action. The match is exact, so a name not listed here,
// the empty one included, draws as Idle.
FigurePose::Action ActionOf(const std::string& state)
{
    using A = FigurePose::Action;
    if (state == "run")
        return A::Run;
    if (state == "attack")
        return A::Attack;
    if (state == "shoot")
        return A::Shoot;
    if (state == "win")
        return A::Win;
    if (state == "die")
        return A::Die;
    return A::Idle;
}

}  // namespace

float GameView::PixelsPerUnit(float depth) const
{
    return camera->PixelsPerUnit(depth);
}

Color GameView::Lit(Color c) const { return Tint(c, light); }

// Fills a flat world polygon. The points must run in order around a convex outline, since both the
// clipping and the convex fill rely on it. Clipping comes before projection because a point behind
// the camera has no usable place on the screen. Cutting by a single plane adds at most one corner:
// a quad with one corner behind it becomes five points.
void GameView::FillWorld(Painter& p, const Vector3* points, int count, Color color, Painter::Edge edge)
{
    // Sutherland–Hodgman against the near plane, then projection.
    const float near = camera->nearClipPlane + 0.01f;
    // The polygon is copied into member buffers that keep their capacity, so filling hundreds of
    // tiles a frame does not allocate for each one.
    clipIn.assign(points, points + count);
    clipOut.clear();
    for (int i = 0; i < count; ++i) {
        const Vector3 a = clipIn[size_t(i)], b = clipIn[size_t((i + 1) % count)];
        const float da = camera->WorldToScreenPoint(a).z, db = camera->WorldToScreenPoint(b).z;
        if (da >= near)
            clipOut.push_back(a);
        // The edge crosses the plane, so the crossing point is added. With depths 2 and -1 and the
        // plane at 0.5, the fraction is (0.5 - 2) / (-1 - 2) = 0.5. The two depths lie on
        // different sides, so the divisor cannot be zero.
        if ((da >= near) != (db >= near))
            clipOut.push_back(Vector3::Lerp(a, b, (near - da) / (db - da)));
    }
    // Nothing of the polygon reaches in front of the near plane.
    if (clipOut.size() < 3)
        return;
    screen.clear();
    for (const Vector3& w : clipOut) {
        Vector3 s = camera->WorldToScreenPointTopLeft(w);
        screen.push_back({s.x, s.y});
    }
    p.FillConvex(screen, color, edge);
}

void GameView::Draw(Painter& p)
{
    kestrel::Engine::Scope scope(engine);
    GameManager* gm = engine.Instance<GameManager>();
    camera = kestrel::Camera::Main(engine);
    if (!gm || !camera) {
        DrawSplash(p);
    } else {
        // Reset for this frame, so a missing or inactive light object leaves plain white rather
        // than the last frame's tint.
        light = {1, 1, 1, 1};
        if (GameObject* lightObject = gm->DirectionalLight.Get())
            if (auto* l = lightObject->GetComponent<kestrel::Light>(); l && lightObject->activeInHierarchy()) {
                // The scene light's own colour when it has one, else the tint the level set.
                Color c = IsWhite(l->color) ? gm->directionalLightColor : l->color;
                // Intensity multiplies the colour without a cap: a red of 0.9 at intensity 1.2
                // gives 1.08. Alpha stays 1 whatever the intensity.
                light = {c.r * l->intensity, c.g * l->intensity, c.b * l->intensity, 1};
            }
        DrawSky(p, gm);
        DrawWorld(p, *gm, *camera);
    }
    // The ad network's screen stays above everything the game draws, its particles included. Below
    // it, effects lie over the interface, except under a backdrop's panel (a win's confetti).
    constexpr int ADS = kestrel::sdk::AdNetworkScreen::SORTING_ORDER;
    // Records whether the interface pass called back to draw the effects. The check after the pass
    // draws them if it did not, so they appear with or without a backdrop and are not drawn a
    // second time.
    bool effectsDrawn = false;
    interface.Draw(p, INT_MIN, ADS - 1, [&] {
        DrawParticles(p);
        effectsDrawn = true;
    });
    if (!effectsDrawn)
        DrawParticles(p);
    // The first pass ended at ADS - 1, so starting here at ADS leaves no gap and draws no sorting
    // order twice.
    interface.Draw(p, ADS, INT_MAX);
    // The pointer serves this frame alone; the next Draw looks the main camera up again.
    camera = nullptr;
}

// Shown while there is no game manager or no main camera, so it must not use the camera or the
// light. Positions are laid out for a screen 1080 wide, with the emblem centred at x 540.
void GameView::DrawSplash(Painter& p)
{
    const Rect screenRect{0, 0, kestrel::REFERENCE_WIDTH, kestrel::REFERENCE_HEIGHT};
    const Color top{0.1f, 0.16f, 0.34f, 1}, bottom{0.16f, 0.42f, 0.62f, 1};
    p.FillGradientQuad(screenRect, top, top, bottom, bottom);
    const Vector2 c{540, 760};
    // The emblem: a shield with the kestrel's wings.
    p.FillCircle({c.x, c.y + 10}, 230, {0, 0, 0, 0.18f});
    p.FillCircle(c, 220, {1, 1, 1, 0.08f});
    p.FillConvex(std::vector<Vector2>{{c.x - 130, c.y - 150}, {c.x + 130, c.y - 150}, {c.x + 120, c.y + 40},
                                      {c.x, c.y + 170}, {c.x - 120, c.y + 40}},
                 GOLD);
    // The same shield, smaller, over the gold one: what stays uncovered is a rim 22 deep at the
    // top, 25 wide at the upper corners and 30 at the tip.
    p.FillConvex(std::vector<Vector2>{{c.x - 105, c.y - 128}, {c.x + 105, c.y - 128}, {c.x + 97, c.y + 32},
                                      {c.x, c.y + 140}, {c.x - 97, c.y + 32}},
                 FRIEND_TEAM);
    // The sign mirrors the wing's x offsets, so one outline serves both sides.
    for (int side : {-1, 1}) {
        p.FillConvex(std::vector<Vector2>{{c.x, c.y - 40}, {c.x + side * 90.0f, c.y - 90}, {c.x + side * 70.0f, c.y - 20},
                                          {c.x + side * 10.0f, c.y + 30}},
                     WHITE);
    }
    p.FillCircle({c.x, c.y - 55}, 24, WHITE);
    kestrel::TextStyle title;
    title.size = 150;
    title.bold = true;
    title.color = WHITE;
    title.outline = 8;
    title.outlineColor = WithAlpha(INK, 0.7f);
    title.shadow = {0, 8};
    p.DrawText("KESTREL", {0, 1020, 1080, 200}, title);
    kestrel::TextStyle sub;
    sub.size = 56;
    sub.color = WithAlpha(WHITE, 0.85f);
    p.DrawText("Merge & Fight", {0, 1210, 1080, 90}, sub);
}

void GameView::DrawSky(Painter& p, const GameManager* gm)
{
    Color top = gm->skyTop, horizon = gm->skyHorizon, bottom = gm->skyBottom;
    // A white top and horizon together mean that no sky was set, and the whole default sky is
    // taken, bottom included. It has to happen before lighting, since a tinted white would no
    // longer be recognised.
    if (IsWhite(top) && IsWhite(horizon))
        top = SkyTopDefault(), horizon = {0.72f, 0.84f, 0.96f, 1}, bottom = {0.86f, 0.9f, 0.94f, 1};
    top = Lit(top), horizon = Lit(horizon), bottom = Lit(bottom);
    // Both gradients carry the horizon colour at y 700, so the two halves join without a visible
    // step.
    p.FillGradientQuad({0, 0, 1080, 700}, top, top, horizon, horizon);
    p.FillGradientQuad({0, 700, 1080, 1220}, horizon, horizon, bottom, bottom);
    // Clouds drifting on the unscaled clock.
    const float t = float(engine.time().unscaledTime);
    const struct { float x, y, size, speed; } clouds[] = {{80, 110, 1.0f, 14}, {620, 60, 0.8f, 9}, {980, 200, 1.2f, 11},
                                                          {380, 250, 0.7f, 17}};
    for (const auto& c : clouds) {
        // Wraps the drift into -210 to 1290. The largest cloud reaches about 144 either side of
        // its centre, so on a 1080 wide screen the jump from right to left happens out of sight.
        // The first cloud, at 14 a second, comes round in about 107 seconds.
        const float x = std::fmod(c.x + t * c.speed, 1500.0f) - 210;
        const Color white{1, 1, 1, 0.85f};
        const float s = c.size;
        p.FillEllipse({x, c.y + 22 * s}, {120 * s, 34 * s}, white);
        p.FillCircle({x - 45 * s, c.y + 8 * s}, 40 * s, white);
        p.FillCircle({x + 10 * s, c.y - 10 * s}, 55 * s, white);
        p.FillCircle({x + 62 * s, c.y + 10 * s}, 38 * s, white);
    }
}

void GameView::DrawGround(Painter& p)
{
    const GameDataAsset* data = engine.Service<GameDataAsset>();
    Color ground{0.42f, 0.62f, 0.34f, 1}, accent{0.36f, 0.55f, 0.3f, 1};
    if (data && data->SceneBackgroundTemplate) {
        ground = data->SceneBackgroundTemplate->ground;
        accent = data->SceneBackgroundTemplate->accent;
    }
    // The far edge of the field: a darker rim of earth under the grass.
    const Vector3 rim[4] = {{FIELD_LEFT, -0.6f, FIELD_FAR + 0.4f}, {FIELD_RIGHT, -0.6f, FIELD_FAR + 0.4f},
                            {FIELD_RIGHT, -0.6f, FIELD_NEAR}, {FIELD_LEFT, -0.6f, FIELD_NEAR}};
    // Drawn before the tiles, so the grass covers it wherever the two overlap on the screen.
    FillWorld(p, rim, 4, Lit({0.45f, 0.34f, 0.24f, 1}));
    int row = 0;
    // The small tolerance keeps rounding in the repeated addition from starting an extra sliver of
    // a row. The depth of 23.5 gives nine full rows up to 12.4 and a tenth cut off at 12.5; the
    // width of 26 gives ten full columns.
    for (float z = FIELD_NEAR; z < FIELD_FAR - 1e-3f; z += FIELD_TILE, ++row) {
        int col = 0;
        for (float x = FIELD_LEFT; x < FIELD_RIGHT - 1e-3f; x += FIELD_TILE, ++col) {
            const float z1 = std::min(z + FIELD_TILE, FIELD_FAR), x1 = std::min(x + FIELD_TILE, FIELD_RIGHT);
            const Vector3 q[4] = {{x, 0, z1}, {x1, 0, z1}, {x1, 0, z}, {x, 0, z}};
            // Row plus column picks the colour, so tiles that share a side differ, as on a
            // chessboard.
            FillWorld(p, q, 4, Lit((row + col) % 2 == 0 ? ground : accent), Painter::Edge::Hard);
        }
    }
    const Vector3 lip[4] = {{FIELD_LEFT, 0, FIELD_FAR}, {FIELD_RIGHT, 0, FIELD_FAR}, {FIELD_RIGHT, 0, FIELD_FAR - 0.25f},
                            {FIELD_LEFT, 0, FIELD_FAR - 0.25f}};
    // Comes after the tiles, or they would paint over this lighter strip along the far edge.
    FillWorld(p, lip, 4, Lit(Lighter(ground, 0.25f)));
}

void GameView::DrawBoard(Painter& p, GameManager& gm)
{
    Board* board = gm.board.Get();
    if (!board || !board->gameObject()->activeInHierarchy())
        return;
    const float spacing = BoardBuilder::CELL_SPACING;
    // The column count spans the whole width and is halved, but the row count belongs to one side
    // and is not. With a spacing of 1, five columns and three rows give half extents of 2.85 and
    // 3.35, margin included.
    const float halfWidth = float(board->cols) * spacing / 2 + 0.35f;
    const float halfDepth = float(board->rows) * spacing + 0.35f;
    const Vector3 centre = board->transform().position();
    // Takes two opposite corners relative to the board's centre and lists the four points around
    // the outline, the order that FillWorld needs. Callers light the colour themselves.
    auto quad = [&](float x0, float z0, float x1, float z1, float y, Color c) {
        const Vector3 q[4] = {centre + Vector3{x0, y, z1}, centre + Vector3{x1, y, z1}, centre + Vector3{x1, y, z0},
                              centre + Vector3{x0, y, z0}};
        FillWorld(p, q, 4, c);
    };
    // The arena: a raised slab with its near face showing, one half for each side.
    const Vector3 face[4] = {centre + Vector3{-halfWidth, 0, -halfDepth}, centre + Vector3{halfWidth, 0, -halfDepth},
                             centre + Vector3{halfWidth, -0.45f, -halfDepth}, centre + Vector3{-halfWidth, -0.45f, -halfDepth}};
    FillWorld(p, face, 4, Lit({0.42f, 0.36f, 0.3f, 1}));
    // This base reaches 0.1 beyond the slab and the two halves stop 0.1 inside it, which leaves a
    // border 0.2 wide showing around them.
    quad(-halfWidth - 0.1f, -halfDepth - 0.1f, halfWidth + 0.1f, halfDepth + 0.1f, 0, Lit({0.5f, 0.43f, 0.35f, 1}));
    quad(-halfWidth + 0.1f, -halfDepth + 0.1f, halfWidth - 0.1f, 0, 0, Lit({0.74f, 0.7f, 0.62f, 1}));
    quad(-halfWidth + 0.1f, 0, halfWidth - 0.1f, halfDepth - 0.1f, 0, Lit({0.77f, 0.68f, 0.6f, 1}));
    for (int i = 0; i < 12; ++i) {   // the centre line, dashed
        // Twelve equal steps, with each dash half a step long, so gaps and dashes match. A half
        // width of 2.85 gives a span of 5.1, steps of 0.425 and dashes of 0.2125.
        const float x0 = -halfWidth + 0.3f + float(i) * (2 * halfWidth - 0.6f) / 12;
        quad(x0, -0.05f, x0 + (2 * halfWidth - 0.6f) / 24, 0.05f, 0, WithAlpha(WHITE, 0.7f));
    }
    // The cells in their current look: shown before the battle, hidden once it starts.
    const float half = spacing * 0.44f;
    for (bool isEnemy : {false, true}) {
        const auto& cells = isEnemy ? board->enemyGrids : board->friendGrids;
        for (const auto& ref : cells) {
            GameObject* cell = ref.Get();
            if (!cell || !cell->activeInHierarchy())
                continue;
            auto* grid = cell->GetComponent<Grid>();
            if (!grid)
                continue;
            const Vector3 c = cell->transform().position();
            // A rounded tile: the corners cut off in eight points.
            const float cut = half * 0.28f;
            // Positions come from the cell itself, not from the board's row and column, so a cell
            // that moves is drawn where it stands. The eight points run around the outline to keep
            // it convex.
            const Vector3 pts[8] = {c + Vector3{-half + cut, 0.01f, half},  c + Vector3{half - cut, 0.01f, half},
                                    c + Vector3{half, 0.01f, half - cut},   c + Vector3{half, 0.01f, -half + cut},
                                    c + Vector3{half - cut, 0.01f, -half},  c + Vector3{-half + cut, 0.01f, -half},
                                    c + Vector3{-half, 0.01f, -half + cut}, c + Vector3{-half, 0.01f, half - cut}};
            Color look = grid->meshColor;
            // The reddish mix marks the enemy's half on cells in the normal state; cells in
            // another state keep their own colour on both sides. The cell's alpha passes through
            // unchanged.
            if (grid->status == Grid::Status::NORMAL && isEnemy)
                look = Mix(look, {0.75f, 0.45f, 0.45f, look.a}, 0.35f);
            FillWorld(p, pts, 8, Lit(look));
        }
    }
}

// Gives the strength of a unit's hit flash, from 1 at the blow down to 0. No event reports a hit:
// it is found by comparing the health with that of the previous call, so the unit has to be
// sampled on the frames it is drawn. It runs on game time, so the flash slows and stops with the
// game.
float GameView::HitFlash(const Player& unit)
{
    const double now = engine.time().time;
    // Creates the entry on first sight. DrawWorld later drops the entries of units that are gone,
    // once the map has grown well past the rosters.
    HitMemory& m = hits[&unit];
    // The key is a bare address, which a new unit can reuse after an old one is destroyed. The
    // stored reference tells them apart, and starting from the present health keeps a newcomer
    // from flashing for its predecessor's loss.
    if (m.unit.Get() != &unit) {
        m = HitMemory{};
        m.unit = kestrel::Ref<Player>(const_cast<Player*>(&unit));
        m.health = unit.CurrentHealth();
    }
    // A drop since a sample older than the flash itself is old news (frames went by undrawn).
    if (unit.CurrentHealth() < m.health && now - m.seenAt < HIT_FLASH_SECONDS)
        m.struckAt = now;
    // Stored whether the health fell or rose, so healing moves the baseline up without a flash and
    // the next blow is measured from there.
    m.health = unit.CurrentHealth();
    m.seenAt = now;
    if (m.struckAt < 0)
        return 0;
    const double since = now - m.struckAt;
    // Fades evenly: halfway through the flash time the result is 0.5. A clock that has gone back
    // gives a negative span and no flash.
    return since >= 0 && since < HIT_FLASH_SECONDS ? float(1 - since / HIT_FLASH_SECONDS) : 0;
}

// Translates a unit's game state into a figure's look and pose. The look holds what the unit is,
// the pose what it is doing now. Without a UnitModel, plain colours and the unit's own type and
// level stand in.
void GameView::DrawUnit(Painter& p, const Player& unit, Vector3 at)
{
    const GameObject* o = unit.gameObject();
    const auto* model = o->GetComponent<UnitModel>();
    const Vector3 s0 = camera->WorldToScreenPointTopLeft(at);
    FigureLook look;
    look.body = model ? model->body : Color{0.6f, 0.6f, 0.65f, 1};
    look.accent = model ? model->accent : Color{0.6f, 0.45f, 0.3f, 1};
    look.team = unit.isEnemy ? ENEMY_TEAM : FRIEND_TEAM;
    look.shooter = model ? model->isShooter : unit.type == Player::Type::SHOOTER;
    look.level = model ? model->level : unit.level;

    FigurePose pose;
    pose.feet = {s0.x, s0.y};
    // Pixels per unit at the depth of the feet give the perspective, and the object's world y
    // scale is included, so an animated scale changes the drawn figure too.
    pose.scale = PixelsPerUnit(s0.z) * FigureSize(model ? model->drawSize : 1) * o->transform().lossyScale().y;
    // Facing: where the unit's forward goes on the screen.
    const Vector3 s1 = camera->WorldToScreenPointTopLeft(at + o->transform().forward() * 0.5f);
    const float dx = s1.x - s0.x, dy = s1.y - s0.y;
    // The figure turns left only when its leftward part exceeds a fifth of the vertical one. With
    // dx -10 and dy 100 it still faces right, which stops a unit walking almost straight up or
    // down from flipping to and fro.
    pose.side = dx < -0.2f * std::fabs(dy) ? -1 : 1;
    // Screen y grows downwards here, so a forward point lower on the screen means that the unit
    // faces the viewer.
    pose.towardViewer = dy > 0;
    if (const kestrel::Animator* a = unit.animator.Get()) {
        pose.action = ActionOf(a->CurrentStateName());
        const float t = a->NormalizedTime();
        // Looping actions keep the fraction of the current round, so 2.25 gives 0.25. Dying is
        // clamped instead, so the body stays in its last pose rather than falling again.
        pose.phase = pose.action == FigurePose::Action::Die ? std::clamp(t, 0.0f, 1.0f) : t - std::floor(t);
    }
    pose.dead = unit.state == Player::State::DEAD;
    // A dead unit whose animator is missing or in another state is shown as already fallen.
    if (pose.dead && pose.action != FigurePose::Action::Die)
        pose.action = FigurePose::Action::Die, pose.phase = 1;
    pose.dieColor = model && model->hasDieMaterial ? model->dieMaterial : Grey(look.body);
    pose.hitFlash = pose.dead ? 0 : HitFlash(unit);
    pose.outline = model && model->outline;
    // The outline flag also marks a unit being dragged; the health bar and the item's screen box
    // allow for the same lift.
    pose.lift = pose.outline ? DRAG_LIFT : 0;
    pose.light = light;
    DrawFigure(p, look, pose);
}

// Draws a unit's health bar, level badge and damage number. DrawWorld calls it after the figures,
// so a nearer figure does not hide the bar of one behind it.
void GameView::DrawUnitOverlay(Painter& p, const Player& unit)
{
    const PlayerCanvas* canvas = unit.playerCanvas.Get();
    if (!canvas || !canvas->gameObject()->activeInHierarchy())
        return;
    const GameObject* o = unit.gameObject();
    const auto* model = o->GetComponent<UnitModel>();
    const float lift = model && model->outline ? DRAG_LIFT : 0;
    // The canvas rides just over the drawn head rather than at its own height in the world: figures
    // stand upright on the screen whatever the camera's pitch, the world's vertical does not.
    const Vector3 feet = camera->WorldToScreenPointTopLeft(o->transform().position());
    if (feet.z <= camera->nearClipPlane)
        return;
    const float ppu = PixelsPerUnit(feet.z);
    const float figure = FigureSize(model ? model->drawSize : 1) * std::fabs(o->transform().lossyScale().y);
    const float k = ppu / 118.0f;   // 1 at the board's middle
    const float height = std::max(9.0f, BAR_HEIGHT * ppu);
    // The centre of the bar: up the screen means a smaller y, so the figure's height, its lift,
    // the gap and half the bar are subtracted from the feet.
    Vector2 s{feet.x, feet.y - ((FIGURE_HEIGHT + lift) * figure + BAR_OVER_HEAD) * ppu - height / 2};
    // Level badge on the left end of the health bar in the side's colour; the pair stays on the screen.
    if (const kestrel::Image* bar = canvas->healthBar.Get()) {
        const float width = 0.8f * ppu;
        const float r = std::max(12.0f, BADGE_RADIUS * ppu);
        const float left = s.x - width / 2 + 0.1f * ppu;
        const float margin = 6;
        // Pushes the bar and badge back inside the screen, counting their rims of 3. If the
        // badge's rim would start at -4, the first term moves the pair 10 to the right to keep the
        // margin of 6; the second does the same leftwards at the other edge. The damage number
        // follows, since the shift is added to its anchor as well.
        const float shift = std::max(0.0f, margin - (left - r - 3)) -
                            std::max(0.0f, left + width + 3 - (camera->pixelWidth() - margin));
        s.x += shift;
        const Rect back{left + shift, s.y - height / 2, width, height};
        const float fill = bar->fillAmount();
        const Color c = bar->color;
        const Vector2 badge{back.x, s.y};
        const Color team = unit.isEnemy ? ENEMY_TEAM : FRIEND_TEAM;
        // The bar's back and fill, then the badge over its left end.
        auto shapes = [&](const Rect& at, float fillWidth, Vector2 centre, float radius) {
            p.FillRoundedRect({at.x - 3, at.y - 3, at.width + 6, at.height + 6}, at.height / 2 + 3, WithAlpha(INK, 0.8f));
            if (fillWidth > 0)
                p.FillRoundedRectGradient({at.x, at.y, fillWidth, at.height}, at.height / 2, Lighter(c, 0.35f), c);
            p.FillCircle(centre, radius + 3, WithAlpha(INK, 0.85f));
            p.FillCircle(centre, radius, Scale(team, 0.8f));
        };
        // The fill is at least as wide as it is high, so its rounded ends keep their shape and a
        // unit with a trace of health still shows some. At zero it is left out.
        const float fillWidth = fill > 0 ? std::max(height, back.width * fill) : 0;
        if (p.KeepsPictures()) {
            // One kept picture for the shapes, its sizes to half an output pixel.
            const float half = 2 * p.PixelScale();
            // Rounding lets bars of nearly the same size share a picture instead of making a new
            // one for each tiny change in depth. At a pixel scale of 1.5 the steps are a third of
            // a unit, so 10.4 becomes 10.33.
            auto q = [half](float v) { return std::round(v * half) / half; };
            const Rect at{0, 0, q(back.width), q(height)};
            const float w = q(fillWidth), radius = q(r);
            kestrel::PicturePlace place{{back.x, back.y}};
            uint64_t key = 0xba5e;
            // Whatever changes the look of the shapes has to go into the key, or a stale picture
            // would be shown. The side is represented by the red part of its colour alone, so the
            // two team colours must differ in red.
            for (float v : {at.width, at.height, w, radius, c.r, c.g, c.b, c.a, team.r})
                key = (key ^ std::hash<float>{}(v)) * 1099511628211ull;
            // The picture is recorded once at the origin and then placed, so a unit that moves at
            // the same size reuses it. On a miss it has to be shown after recording, since the
            // first attempt drew nothing.
            if (!p.ShowPicture(key, place)) {
                p.BeginPicture(key);
                shapes(at, w, {0, at.height / 2}, radius);
                p.EndPicture();
                p.ShowPicture(key, place);
            }
        } else {
            shapes(back, fillWidth, badge, r);
        }
        kestrel::TextStyle style;
        style.size = r * 1.25f;
        style.bold = true;
        style.color = WHITE;
        // Drawn outside the kept picture, so a change of level needs no new picture and the level
        // is not part of the key.
        p.DrawText(std::to_string(model ? model->level : unit.level), {badge.x - r, badge.y - r, 2 * r, 2 * r}, style);
    }
    // The floating damage number while its pop plays: rising and fading.
    const ChangeText* change = canvas->changeText.Get();
    if (!change || !change->gameObject()->activeInHierarchy())
        return;
    const kestrel::Text* text = change->text.Get();
    const kestrel::Animator* anim = change->animator.Get();
    if (!text || !anim || text->text.empty() || anim->CurrentStateName() != "ChangeText")
        return;
    const float t = anim->NormalizedTime();
    if (t >= 1)
        return;
    kestrel::TextStyle style;
    // Grows from 0.7 to 1.3 over the first 15 % of the animation, then settles to 1 by 35 %. At
    // 0.25 it is 1.15.
    const float pop = t < 0.15f ? 0.7f + 0.6f * (t / 0.15f) : 1.3f - 0.3f * std::min(1.0f, (t - 0.15f) / 0.2f);
    style.size = text->fontSize * k * pop * 1.2f;
    style.sizeAnimates = true;
    style.bold = true;
    // Opaque up to 65 % of the animation, then fading evenly: 0.825 gives half the alpha, and
    // nothing is left at the end.
    style.color = WithAlpha(text->color, t < 0.65f ? 1 : 1 - (t - 0.65f) / 0.35f);
    style.outline = 4 * k;
    style.outlineColor = WithAlpha(INK, 0.85f);
    const float rise = (40 + 110 * t) * k;
    p.DrawText(text->text, {s.x - 150 * k, s.y - rise - 40 * k, 300 * k, 80 * k}, style);
}

// Draws a shot as an arrow from its position back along its flight direction. Both ends are
// projected separately, so the arrow shortens on the screen when it flies towards or away from the
// camera.
void GameView::DrawProjectile(Painter& p, const GameObject& shot, Vector3 at)
{
    const auto* model = shot.GetComponent<UnitModel>();
    const Vector3 s = camera->WorldToScreenPointTopLeft(at);
    // The shadow lies straight below the shot on the ground plane at height 0, which shows how
    // high it flies.
    const Vector3 ground = camera->WorldToScreenPointTopLeft({at.x, 0, at.z});
    const float ppu = PixelsPerUnit(s.z);
    const Vector3 forward = shot.transform().forward();
    const Vector3 tail = camera->WorldToScreenPointTopLeft(at - forward * 0.85f);
    const Vector2 head{s.x, s.y}, back{tail.x, tail.y};
    p.FillEllipse({ground.x, ground.y}, {0.16f * ppu, 0.06f * ppu}, {0, 0, 0, 0.22f});
    const Color shaft = model ? model->accent : Color{0.6f, 0.45f, 0.3f, 1};
    const Color tip = model ? model->body : STEEL;
    p.Line(back, head, std::max(6.0f, 0.1f * ppu), {1, 1, 0.85f, 0.35f});   // a bright streak behind it
    p.Line(back, head, std::max(3.0f, 0.05f * ppu), Lit(Scale(shaft, 0.8f)));
    Vector2 d{head.x - back.x, head.y - back.y};
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // A shot flying along the line of sight has both ends on one point and no direction to
    // normalise, so its head and feathers are left out. Otherwise (3, 4) becomes d = (0.6, 0.8)
    // with the normal n = (-0.8, 0.6).
    if (len > 1e-3f) {
        d = {d.x / len, d.y / len};
        const Vector2 n{-d.y, d.x};
        const float w = std::max(5.0f, 0.08f * ppu), l = std::max(10.0f, 0.16f * ppu);
        p.FillConvex(std::vector<Vector2>{head + n * w, head + d * l, head - n * w}, Lit(Lighter(tip, 0.3f)));
        p.FillConvex(std::vector<Vector2>{back + n * w + d * (w * 0.2f), back + d * (w * 1.8f), back - n * w + d * (w * 0.2f), back - d * (w * 0.4f)},
                     WHITE);
    }
}

// Sizes are world units times u, measured from the foot. The drawing must stay inside the tree
// bounds in ScreenBox: it reaches 1.0 to each side, 2.45 up and 0.35 down, against 1.1, 2.55 and
// 0.45 there.
void GameView::DrawTree(Painter& p, Vector3 at)
{
    const Vector3 s = camera->WorldToScreenPointTopLeft(at);
    const float u = PixelsPerUnit(s.z);
    p.FillEllipse({s.x, s.y}, {0.9f * u, 0.35f * u}, {0, 0, 0, 0.2f});
    p.FillRoundedRect({s.x - 0.14f * u, s.y - 1.0f * u, 0.28f * u, 1.0f * u}, 0.08f * u, Lit({0.45f, 0.3f, 0.18f, 1}));
    const Color dark = Lit({0.2f, 0.45f, 0.22f, 1}), mid = Lit({0.27f, 0.56f, 0.27f, 1}), bright = Lit({0.38f, 0.68f, 0.33f, 1});
    p.FillCircle({s.x - 0.45f * u, s.y - 1.25f * u}, 0.55f * u, dark);
    p.FillCircle({s.x + 0.45f * u, s.y - 1.3f * u}, 0.55f * u, dark);
    p.FillCircle({s.x, s.y - 1.75f * u}, 0.7f * u, mid);
    p.FillCircle({s.x - 0.2f * u, s.y - 1.95f * u}, 0.35f * u, bright);
}

// DrawWorld uses this box to decide whether a tree may be drawn early. A box that is too large
// merely keeps a tree out of the background, while one that is too small would let a tree slip
// behind something it should cover. Whoever enlarges a drawing must enlarge its bounds here.
Rect GameView::ScreenBox(const Item& item) const
{
    // Generous bounds of what the item draws (rims and swung weapons included).
    const Vector3 s = camera->WorldToScreenPointTopLeft(item.at);
    const float u = PixelsPerUnit(s.z);
    float left, right, top, bottom;
    if (item.kind == Item::Kind::Unit) {
        const GameObject* o = item.unit->gameObject();
        const auto* model = o->GetComponent<UnitModel>();
        // The absolute value keeps left below right when the object has a negative y scale.
        const float k = u * FigureSize(model ? model->drawSize : 1) * std::fabs(o->transform().lossyScale().y);
        left = s.x - 2.3f * k, right = s.x + 2.3f * k;
        // The drag lift is included for units at rest too, so picking one up does not change its
        // box.
        top = s.y - (2.8f + DRAG_LIFT) * k, bottom = s.y + 0.6f * k;
    } else if (item.kind == Item::Kind::Projectile) {
        const Vector3 tail = camera->WorldToScreenPointTopLeft(item.at - item.shot->transform().forward() * 0.85f);
        const Vector3 ground = camera->WorldToScreenPointTopLeft({item.at.x, 0, item.at.z});
        const float pad = std::max(16.0f, 0.3f * u);
        left = std::min({s.x, tail.x, ground.x}) - pad, right = std::max({s.x, tail.x, ground.x}) + pad;
        top = std::min({s.y, tail.y, ground.y}) - pad, bottom = std::max({s.y, tail.y, ground.y}) + pad;
    } else {
        left = s.x - 1.1f * u, right = s.x + 1.1f * u;
        top = s.y - 2.55f * u, bottom = s.y + 0.45f * u;
    }
    const float margin = 4;
    return {left - margin, top - margin, right - left + 2 * margin, bottom - top + 2 * margin};
}

void GameView::DrawWorld(Painter& p, GameManager& gm, const kestrel::Camera& cam)
{
    // The ground, the board and the trees that nothing farther overlaps form the background layer,
    // which the painter may keep while the camera and the board stand still.
    p.BeginLayer();
    DrawGround(p);
    DrawBoard(p, gm);

    items.clear();
    for (const auto* roster : {&gm.friends, &gm.enemies})
        for (const auto& ref : *roster) {
            const Player* unit = ref.Get();
            if (!unit || !unit->gameObject()->activeInHierarchy())
                continue;
            const Vector3 at = unit->transform().position();
            items.push_back({cam.WorldToScreenPoint(at).z, Item::Kind::Unit, at, unit});
        }
    // Shots belong to no roster, so they are found by going through the engine's objects.
    engine.ForEachObject([this](GameObject* o) {
        if (!o->GetComponent<ShootObject>() || !o->activeInHierarchy())
            return;
        const auto* mover = o->GetComponent<ProjectileMover>();
        if (mover && mover->stopped)
            return;   // it has struck: only its removal is left
        const Vector3 at = o->transform().position();
        items.push_back({camera->WorldToScreenPoint(at).z, Item::Kind::Projectile, at, nullptr, o});
    });
    for (const Vector3& tree : TREES)
        items.push_back({cam.WorldToScreenPoint(tree).z, Item::Kind::Tree, tree});
    // Farthest first. The stable sort keeps items of equal depth in the order they were added, so
    // they do not swap places from frame to frame.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
    // In the unlock close-up nothing stands between the camera and the new character.
    if (const kestrel::Animator* rig = gm.VcamAnimator.Get(); rig && rig->CurrentStateName() == "Character" && gm.VcamCharacterAim) {
        const float hero = cam.WorldToScreenPoint(gm.VcamCharacterAim->transform().position()).z;
        // Removes what stands more than 0.6 nearer than the character's aim point: with that point
        // at depth 5, items nearer than 4.4 go. The allowance keeps the character itself.
        std::erase_if(items, [hero](const Item& item) { return item.depth < hero - 0.6f; });
    }
    // A tree joins the background when nothing drawn before it in depth order would show over it
    // there: then drawing it earlier changes no pixel.
    drawnBoxes.clear();
    // Goes from far to near, so the boxes collected so far belong to items that are drawn before
    // this one. A tree that has to wait adds its own box too, which also holds back nearer trees
    // that overlap it.
    for (Item& item : items) {
        if (item.depth <= cam.nearClipPlane)
            continue;
        const Rect box = ScreenBox(item);
        bool free = item.kind == Item::Kind::Tree;
        for (const Rect& other : drawnBoxes)
            if (free && box.x < other.x + other.width && other.x < box.x + box.width && box.y < other.y + other.height &&
                other.y < box.y + box.height)
                free = false;
        if (free) {
            DrawTree(p, item.at);
            // The new kind makes the second pass skip this tree, which is already in the layer.
            item.kind = Item::Kind::BackgroundTree;
        } else {
            drawnBoxes.push_back(box);
        }
    }
    // Closed before the moving items are drawn, so they stay out of the picture the painter may
    // keep.
    p.EndLayer();
    for (const Item& item : items) {
        if (item.depth <= cam.nearClipPlane)
            continue;
        switch (item.kind) {
        case Item::Kind::Unit:
            DrawUnit(p, *item.unit, item.at);
            break;
        case Item::Kind::Projectile:
            DrawProjectile(p, *item.shot, item.at);
            break;
        case Item::Kind::Tree:
            DrawTree(p, item.at);
            break;
        case Item::Kind::BackgroundTree:
            break;
        }
    }
    // Bars and badges are interface: they go with the interface layer (off during the unlock show).
    if (cam.SeesLayer(kestrel::UI_LAYER))
        for (const Item& item : items)
            if (item.kind == Item::Kind::Unit && item.depth > cam.nearClipPlane)
                DrawUnitOverlay(p, *item.unit);

    // Forget units that are gone.
    if (hits.size() > 4 * (gm.friends.size() + gm.enemies.size()) + 16)
        for (auto it = hits.begin(); it != hits.end();)
            it = it->second.unit ? std::next(it) : hits.erase(it);
}

// Draws the active effects straight in screen coordinates, without the world camera, so they also
// show over the splash. The unscaled clock keeps them moving while game time is slowed or stopped.
void GameView::DrawParticles(Painter& p)
{
    const double now = engine.time().unscaledTime;
    engine.ForEachObject([&](GameObject* o) {
        auto* effect = o->GetComponent<kestrel::ParticleSystem>();
        if (!effect || !effect->isActiveAndEnabled())
            return;
        particles.clear();
        effect->Evaluate(now, particles);
        for (const auto& q : particles) {
            const float c = std::cos(q.angle), s = std::sin(q.angle);
            // The flip narrows the piece as it tumbles. It stops at 15 % of the width, so a piece
            // seen edge-on stays visible as a thin strip.
            const float w = q.size.x / 2 * std::max(0.15f, std::fabs(q.flip)), h = q.size.y / 2;
            // Half the width and half the height as rotated axes; adding and subtracting them from
            // the centre gives the four corners in order.
            const Vector2 ax{c * w, s * w}, ay{-s * h, c * h};
            const Vector2 pts[4] = {q.position - ax - ay, q.position + ax - ay, q.position + ax + ay, q.position - ax + ay};
            // A negative flip shows the back of the piece, drawn in a darker shade.
            p.FillConvex(pts, 4, q.flip < 0 ? Scale(q.color, 0.75f) : q.color);
        }
    });
}

}  // namespace TovikKestrel::view
