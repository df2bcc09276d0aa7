#pragma once
// Sound through SDL_mixer: each synthesised clip is converted once to the device's format and kept
// as a chunk, then played on a free channel. Where no audio device opens, Open logs one line and
// hands back a silent back end, so the game plays on without sound.
#include <memory>

#include "engine/audio/AudioBackend.h"

namespace kestrel {

class SdlAudioBackend : public AudioBackend {
public:
    static std::unique_ptr<AudioBackend> Open();
    ~SdlAudioBackend() override;

    void PlayOneShot(const AudioClip& clip, float volume) override;
    void StopAll() override;

    int CachedClips() const;

private:
    SdlAudioBackend();
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace kestrel
