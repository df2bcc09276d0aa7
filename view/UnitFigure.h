#pragma once
// A unit drawn as a figure: an armoured swordsman with a shield for attackers, a hooded archer
// with a bow for shooters. The side shows in the tabard, shield, hood and the ring on the ground;
// the level in a helmet plume and cape that come with higher levels. The pose follows the unit's
// animation state: breathing, running, striking, drawing the bow, cheering, falling.
#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/render/Painter.h"
#include "game/board/UnitModel.h"   // FIGURE_HEIGHT, FigureSize

namespace TovikKestrel::view {

struct FigureLook {
    kestrel::Color body;     // armour or tunic
    kestrel::Color accent;   // leather, wood, trim
    kestrel::Color team;     // the side's colour
    bool shooter = false;
    int level = 1;
};

struct FigurePose {
    enum class Action { Idle, Run, Attack, Shoot, Win, Die };
    kestrel::Vector2 feet;          // screen point under the figure
    float scale = 100;              // screen pixels per world unit at the figure's depth
    int side = 1;                   // +1 facing right on screen, -1 facing left
    bool towardViewer = true;       // the face shows; else the back
    Action action = Action::Idle;
    float phase = 0;                // 0..1 through the current clip (loops wrap)
    float hitFlash = 0;             // 0..1, just struck
    bool dead = false;
    kestrel::Color dieColor;        // worn once dead
    bool outline = false;           // dragged
    float lift = 0;                 // world units above the ground (a dragged unit floats)
    kestrel::Color light{1, 1, 1, 1};
    bool groundMarks = true;        // shadow and side ring (off for icons)
};

void DrawFigure(kestrel::Painter& painter, const FigureLook& look, const FigurePose& pose);

}  // namespace TovikKestrel::view
