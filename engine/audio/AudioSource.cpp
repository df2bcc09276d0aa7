#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace kestrel {

void AudioSource::Awake() { output = engine().Service<AudioBackend>(); }

AudioBackend& AudioSource::backend()
{
    static SilentAudioBackend silent;
    if (!output && gameObject())
        output = engine().Service<AudioBackend>();   // the app may set the service after the scene is built
    return output ? *output : silent;
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale)
{
    if (mute || !isActiveAndEnabled())
        return;
    backend().PlayOneShot(clip, std::clamp(volume * volumeScale, 0.0f, 1.0f));
}

void AudioSource::Stop() { backend().StopAll(); }

}  // namespace kestrel
