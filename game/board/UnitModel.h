#pragma once
// The drawn figure of a unit: its catalogue look, the material it wears (its own colours, or the
// side's death material), and the outline shown while it is dragged. Drawing only: the unit's scale,
// which the contact distance reads, stays the catalogue's.
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace TovikKestrel {

class UnitModel : public kestrel::Behaviour<UnitModel> {
public:
    kestrel::Color body;
    kestrel::Color accent;
    std::string shape;          // "knight", "archer", ...
    float drawSize = 1;         // grows with the level
    int level = 1;
    bool isShooter = false;
    bool hasDieMaterial = false;
    kestrel::Color dieMaterial;
    bool outline = false;
};

// Height of a figure in world units at drawSize 1, feet to the top of the head.
constexpr float FIGURE_HEIGHT = 1.75f;

// The drawn size of a unit for its catalogue size. Figures stand upright on the screen, so on the
// pitched board camera a level-1 figure at 0.8 is about one cell row tall plus a little; higher
// levels grow by less than the catalogue asks (a level-20 unit by 11 % rather than 38 %), so a
// column of high levels still shows every unit and bar.
constexpr float FigureSize(float drawSize) { return 0.8f * (1 + 0.3f * (drawSize - 1)); }

// The health bar's middle rides this far over the drawn head, and the level badge on its end
// reaches this far above and below that middle; world units at the figure's depth.
constexpr float BAR_OVER_HEAD = 0.14f;
constexpr float BAR_HEIGHT = 0.12f;
constexpr float BADGE_RADIUS = 0.17f;

// How far a level-1 figure with its bar and badge reaches above its feet, in world units at its depth.
constexpr float STANDING_HEIGHT = FIGURE_HEIGHT * FigureSize(1) + BAR_OVER_HEAD + BAR_HEIGHT / 2 + BADGE_RADIUS;

}  // namespace TovikKestrel
