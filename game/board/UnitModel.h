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

}  // namespace TovikKestrel
