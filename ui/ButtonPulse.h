#pragma once
// A slow scale pulse of an interface object that draws the eye to the button it holds. Runs while
// the component is enabled; disabling it puts the object back at its resting scale.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace TovikKestrel {

class ButtonPulse : public kestrel::Behaviour<ButtonPulse> {
public:
    float period = 0.9f;       // seconds of game time for one swell and return
    float amplitude = 0.1f;    // the largest growth, as a fraction of the resting scale

    kestrel::Vector3 restingScale = kestrel::Vector3::One();   // taken on creation

    // The scale factor at that time into the pulse: 1 at its start and end.
    float FactorAt(float seconds) const;
    bool Pulsing() const { return isActiveAndEnabled(); }

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    float elapsed = 0;
};

}  // namespace TovikKestrel
