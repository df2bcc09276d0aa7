/*
 * Swells and shrinks an object around the scale it had on waking, along a cosine wave.
 */
#include "ui/ButtonPulse.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

namespace TovikKestrel {

float ButtonPulse::FactorAt(float seconds) const
{
    if (period <= 0)
        return 1;
    // With the default period 0.9 and amplitude 0.1, 0.45 seconds gives phase 0.5, cosine -1 and
    // the peak factor 1.1.
    const float phase = std::fmod(seconds, period) / period;
    return 1 + amplitude * 0.5f * (1 - std::cos(phase * 6.2831853f));
}

void ButtonPulse::Awake() { restingScale = transform().localScale(); }

void ButtonPulse::Update()
{
    elapsed += engine().time().deltaTime;
    transform().SetLocalScale(restingScale * FactorAt(elapsed));
}

void ButtonPulse::OnDisable()
{
    elapsed = 0;
    transform().SetLocalScale(restingScale);
}

}  // namespace TovikKestrel
