/*
 * Builds the set of sound clips, either with synthesised samples or with names and empty sample
 * lists.
 */
#include "ui/GameSounds.h"

#include "engine/audio/SoundSynth.h"

namespace TovikKestrel {

GameSounds GameSounds::Synthesize()
{
    using kestrel::SoundSynth;
    // Filled by position, so the order must match the fields declared in the struct.
    return {SoundSynth::Click(), SoundSynth::Hit(), SoundSynth::Win(), SoundSynth::Bonus(),
            SoundSynth::Lose(), SoundSynth::NewUnit(), SoundSynth::Merge()};
}

GameSounds GameSounds::NamesOnly()
{
    auto named = [](const char* name) { return kestrel::AudioClip{name, kestrel::SoundSynth::SAMPLE_RATE, {}}; };
    return {named("click"), named("hit"),      named("win"),  named("bonus"),
            named("lose"),  named("new_unit"), named("merge")};
}

}  // namespace TovikKestrel
