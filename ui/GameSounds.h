#pragma once
// The game's sound effects, synthesised in code once when the game starts and kept by the app.
#include "engine/audio/AudioClip.h"

namespace TovikKestrel {

struct GameSounds {
    kestrel::AudioClip click, hit, win, bonus, lose, newUnit, merge;
    static GameSounds Synthesize();
};

}  // namespace TovikKestrel
