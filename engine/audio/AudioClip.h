#pragma once
// A mono sound held in memory as float samples in [-1, 1].
#include <string>
#include <vector>

namespace kestrel {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;        // samples per second
    std::vector<float> samples;

    float Length() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0.0f; }
};

}  // namespace kestrel
