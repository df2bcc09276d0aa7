#pragma once
// Plays sounds for its object through the engine's AudioBackend service (silence when there is
// none). Mute and volume apply to each play as it starts.
#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"

namespace kestrel {

class AudioSource : public Behaviour<AudioSource> {
public:
    bool mute = false;             // a muted source sends nothing to the back end [ours]
    float volume = 1;              // 0..1

    // Plays the clip once, over whatever plays already, at volume × volumeScale. Does nothing on a
    // disabled source or an inactive object [obs] or while muted.
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1);
    // The back ends keep one pool of voices, so this stops every one-shot, not only this source's
    // [ours].
    void Stop();

    void Awake() override;
    AudioBackend& backend();

private:
    AudioBackend* output = nullptr;   // the engine's service, found at Awake or at the first play
};

}  // namespace kestrel
