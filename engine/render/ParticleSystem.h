#pragma once
// A particle effect drawn over the screen while its object is active: confetti falling from the
// top edge, fluttering as it falls. Drawing only: the particles are a pure function of the effect's
// own seed and the unscaled time since it was activated, so they never touch the engine's random
// source and a headless run draws the same particles at the same frame every time.
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kestrel {

class ParticleSystem : public Behaviour<ParticleSystem> {
public:
    struct Particle {
        Vector2 position;   // reference pixels, origin top-left
        Vector2 size;       // width and height before the turn
        float angle;        // radians
        float flip;         // -1..1: the piece turning over shows narrower
        Color color;
    };

    int count = 150;              // pieces alive at once
    float fallSeconds = 3.2f;     // time one piece takes from the top edge to below the bottom
    bool loop = true;             // pieces that fell out start again at the top
    uint32_t seed = 20240611;
    std::vector<Color> palette{{1.0f, 0.8f, 0.2f, 1}, {0.95f, 0.3f, 0.35f, 1}, {0.3f, 0.75f, 1.0f, 1},
                               {0.45f, 0.9f, 0.45f, 1}, {0.85f, 0.45f, 0.95f, 1}, {1, 1, 1, 1}};

    void OnEnable() override;
    double StartedAt() const { return startedAt; }
    // The pieces on screen at the given unscaled time. Appends to out.
    void Evaluate(double unscaledTime, std::vector<Particle>& out) const;

private:
    double startedAt = 0;   // unscaled time of the last activation
};

}  // namespace kestrel
