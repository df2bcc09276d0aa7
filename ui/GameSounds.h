#pragma once
// The game's sound effects, synthesised in code once when the game starts and kept by the app.
#include "engine/audio/AudioClip.h"

namespace TovikKestrel {

struct GameSounds {
    kestrel::AudioClip click, hit, win, bonus, lose, newUnit, merge;
    static GameSounds Synthesize();
    // The same clips by name, without samples: for runs with no audio device (headless), where
    // sounds are only named (in the dump), never heard. Synthesising them costs some 40 ms of start.
    static GameSounds NamesOnly();
};

}  // namespace TovikKestrel
