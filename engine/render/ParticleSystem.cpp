/*
 * Works out where falling confetti is at a given moment, keeping no particles between calls.
 * OnEnable notes the start time, and Evaluate derives each piece from the time since then and from
 * hashes of the seed, the piece's index and a channel number. Each property draws from its own
 * channel; sharing one would tie two properties together.
 */
#include "engine/render/ParticleSystem.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Rect.h"

namespace kestrel {
namespace {

constexpr float PI = 3.14159265358979f;

// A well-mixed number in [0, 1) for (seed, piece, channel): the same arguments, the same number.
float Hash01(uint32_t seed, uint32_t piece, uint32_t channel)
{
    uint64_t z = (uint64_t(seed) << 32) ^ (uint64_t(piece) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(channel) << 17);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // 24 bits fit a float exactly, so the largest result is 1 - 2^-24; more bits could round up to
    // 1.
    return float(z >> 40) / float(1u << 24);
}

}  // namespace

void ParticleSystem::OnEnable() { startedAt = engine().time().unscaledTime; }

void ParticleSystem::Evaluate(double unscaledTime, std::vector<Particle>& out) const
{
    // An empty palette or a zero fall time would lead to a division by zero below.
    if (palette.empty() || count <= 0 || fallSeconds <= 0)
        return;
    const double elapsed = unscaledTime - startedAt;
    if (elapsed < 0)
        return;
    for (int i = 0; i < count; ++i) {
        const uint32_t p = uint32_t(i);
        // The first wave leaves within the first half second; later ones follow a fall apart.
        const double delay = double(Hash01(seed, p, 0)) * 0.6 * fallSeconds;
        double age = elapsed - delay;
        if (age < 0)
            continue;
        // With a 3.2 s fall, a piece aged 4 s is 0.8 s into its second fall, on the same path;
        // without loop it is gone.
        if (loop)
            age = std::fmod(age, double(fallSeconds));
        else if (age > fallSeconds)
            continue;
        const float t = float(age);
        const float speed = (REFERENCE_HEIGHT + 200) / fallSeconds * (0.75f + 0.5f * Hash01(seed, p, 1));
        const float sway = 30 + 50 * Hash01(seed, p, 2);
        const float swayRate = 1.5f + 2.0f * Hash01(seed, p, 3);
        const float phase = 2 * PI * Hash01(seed, p, 4);
        Particle q;
        q.position = {REFERENCE_WIDTH * Hash01(seed, p, 5) + sway * std::sin(swayRate * t + phase), -60 + speed * t};
        q.size = {14 + 12 * Hash01(seed, p, 6), 8 + 8 * Hash01(seed, p, 7)};
        q.angle = phase + (1 + 3 * Hash01(seed, p, 8)) * t;
        q.flip = std::cos((3 + 5 * Hash01(seed, p, 9)) * t + phase);
        q.color = palette[size_t(Hash01(seed, p, 10) * float(palette.size())) % palette.size()];
        out.push_back(q);
    }
}

}  // namespace kestrel
