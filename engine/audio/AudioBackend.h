#pragma once
// Where sounds go: the device in a window, nowhere in headless runs, a list in tests. The app owns
// the back end and sets it as the engine service AudioBackend. Every source shares its one pool of
// voices.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace kestrel {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts the clip at the given volume (0..1) alongside whatever is playing. The clip must
    // outlive its playback.
    virtual void PlayOneShot(const AudioClip& clip, float volume) = 0;
    virtual void StopAll() = 0;
};

class SilentAudioBackend : public AudioBackend {
public:
    void PlayOneShot(const AudioClip&, float) override {}
    void StopAll() override {}
};

// Remembers what was asked of it, for tests.
class RecordingAudioBackend : public AudioBackend {
public:
    struct Play {
        std::string clip;
        float volume;
    };
    void PlayOneShot(const AudioClip& clip, float volume) override { plays.push_back({clip.name, volume}); }
    void StopAll() override { ++stops; }

    std::vector<Play> plays;       // in call order
    int stops = 0;                 // StopAll calls
};

}  // namespace kestrel
