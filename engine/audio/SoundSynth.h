#pragma once
// The game's sounds, made in code: short tones and filtered noise under attack/decay envelopes,
// mono at 44100 Hz, peak at most 0.8, starting and ending in silence. Deterministic: the noise
// comes from a fixed seed.
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace kestrel {

class SoundSynth {
public:
    static constexpr int SAMPLE_RATE = 44100;
    static constexpr float MAX_PEAK = 0.8f;

    static AudioClip Click();     // 40 ms soft tick
    static AudioClip Hit();       // 120 ms thump
    static AudioClip Win();       // 900 ms rising major arpeggio
    static AudioClip Bonus();     // 600 ms sparkle
    static AudioClip Lose();      // 900 ms falling minor
    static AudioClip NewUnit();   // 250 ms pop
    static AudioClip Merge();     // 400 ms whoosh and chime

    // "click", "hit", "win", "bonus", "lose", "new_unit", "merge".
    static const std::vector<std::string>& Names();
    // A fresh clip by name; an unknown name is logged and gives an empty clip of that name.
    static AudioClip Synthesize(std::string_view name);
    // The same, made once per process and kept, so a back end may play it for as long as it likes.
    static const AudioClip& Get(std::string_view name);
};

}  // namespace kestrel
