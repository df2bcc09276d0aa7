#pragma once
// The engine's one seeded random source. Float draws cover the closed interval; integer ranges
// exclude their upper end.
#include <cstdint>
#include <random>

namespace kestrel {

class Random {
public:
    explicit Random(uint32_t seed = 1) : generator(seed), seedValue(seed) {}
    void Seed(uint32_t seed) { generator.seed(seed); seedValue = seed; }
    uint32_t SeedValue() const { return seedValue; }

    // Uniform in [0, 1], both ends included.
    float Value() { return float(double(generator()) / 4294967295.0); }
    // Uniform in [min, max], both ends included.
    float Range(float min, float max) { return min + (max - min) * Value(); }
    // Uniform in [min, max); min when max <= min.
    int Range(int min, int max)
    {
        if (max <= min)
            return min;
        uint64_t span = uint64_t(int64_t(max) - int64_t(min));
        return int(int64_t(min) + int64_t((uint64_t(generator()) * span) >> 32));
    }

private:
    std::mt19937 generator;
    uint32_t seedValue;
};

}  // namespace kestrel
