#pragma once
// Marks the target (where the limb reaches) point of a unit figure's inverse-kinematics set-up; no run-time
// behaviour. A debug view may draw it as a solid sphere of GIZMO_RADIUS in GIZMO_COLOR.
#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace TovikKestrel {

class IKTarget : public kestrel::Behaviour<IKTarget> {
public:
    static constexpr float GIZMO_RADIUS = 0.2f;
    static constexpr kestrel::Color GIZMO_COLOR{1, 0, 0, 1};
};

}  // namespace TovikKestrel
