#include "ui/GameSounds.h"

#include "engine/audio/SoundSynth.h"

namespace TovikKestrel {

GameSounds GameSounds::Synthesize()
{
    using kestrel::SoundSynth;
    return {SoundSynth::Click(), SoundSynth::Hit(), SoundSynth::Win(), SoundSynth::Bonus(),
            SoundSynth::Lose(), SoundSynth::NewUnit(), SoundSynth::Merge()};
}

}  // namespace TovikKestrel
