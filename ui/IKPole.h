#pragma once
// Marks the pole (the bend direction) point of a unit figure's inverse-kinematics set-up; no run-time
// behaviour. A debug view may draw it as a solid sphere of GIZMO_RADIUS in GIZMO_COLOR.
#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace TovikKestrel {

class IKPole : public kestrel::Behaviour<IKPole> {
public:
    static constexpr float GIZMO_RADIUS = 0.2f;
    static constexpr kestrel::Color GIZMO_COLOR{0, 1, 0, 1};
};

}  // namespace TovikKestrel
