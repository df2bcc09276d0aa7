#pragma once
// Plays the game's short sound effects through one audio source and honours the player's sound
// switch ("SoundEnabled"), read from the store at every play.
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace kestrel {
struct AudioClip;
}

namespace TovikKestrel {

class SoundManager : public kestrel::Behaviour<SoundManager> {
public:
    static SoundManager* Instance();

    // Set by the scene builder from the game's synthesised clips; null means no clip.
    const kestrel::AudioClip* clickSound = nullptr;
    const kestrel::AudioClip* hitSound = nullptr;
    const kestrel::AudioClip* winSound = nullptr;
    const kestrel::AudioClip* bonusSound = nullptr;
    const kestrel::AudioClip* loseSound = nullptr;
    const kestrel::AudioClip* newPlayerSound = nullptr;
    const kestrel::AudioClip* mergePlayerSound = nullptr;
    kestrel::Ref<kestrel::AudioSource> audioSource;
    bool muteSound = false;

    void Awake() override;
    void PlayOneShot(const kestrel::AudioClip* audioClip);
    // Plays the clip of that field on the current sound manager; without a manager the game runs silent.
    static void Play(const kestrel::AudioClip* SoundManager::*field);
    void PlayRandomSound(const std::vector<const kestrel::AudioClip*>& sounds);
    void StopPlayingSound();
    kestrel::Routine MuteSound(float delay);

    static bool SoundEnabled();
    static void SetSoundEnabled(bool enabled);

private:
    // The name of the field that holds the clip, "" when none does.
    const char* FieldOf(const kestrel::AudioClip* clip) const;
    void Played(const kestrel::AudioClip& clip);
};

}  // namespace TovikKestrel
