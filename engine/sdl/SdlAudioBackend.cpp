/*
 * Plays clips through SDL_mixer. Open starts SDL's audio and the mixer, and falls back to a silent
 * back end if either fails. PlayOneShot gets a chunk in the device's format from a cache keyed by
 * the clip's address, converting it on first use, and starts it on a free channel. The chunks
 * point into buffers the cache owns, so they must be freed before those buffers go.
 */
#include "engine/sdl/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"

namespace kestrel {

struct SdlAudioBackend::Impl {
    struct Converted {
        std::vector<uint8_t> bytes;   // in the device's format; the chunk points into it
        Mix_Chunk* chunk = nullptr;
        size_t sampleCount = 0;       // of the clip it was made from: a changed clip is made again
    };
    int frequency = 44100;
    Uint16 format = AUDIO_S16SYS;
    int channels = 1;
    std::unordered_map<const AudioClip*, Converted> chunks;

    // Returns null for an empty clip or a failed conversion. Failures are not cached, so the next
    // play tries again. The key is the address and the check is the sample count: new samples of
    // the same count at the same address keep the old sound.
    Mix_Chunk* ChunkFor(const AudioClip& clip)
    {
        auto it = chunks.find(&clip);
        if (it != chunks.end() && it->second.sampleCount == clip.samples.size())
            return it->second.chunk;
        if (it != chunks.end()) {
            // Mix_FreeChunk also stops any channel still playing the chunk, so it must come before
            // the erase releases the bytes.
            Mix_FreeChunk(it->second.chunk);
            chunks.erase(it);
        }
        if (clip.samples.empty() || clip.sampleRate <= 0)
            return nullptr;
        std::vector<int16_t> pcm(clip.samples.size());
        // Clamped first, since a sample beyond ±1 would overflow 16 bits: 0.5 becomes 16384, and
        // 1.7 becomes 32767 as 1.0 does.
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = int16_t(std::lround(std::clamp(clip.samples[i], -1.0f, 1.0f) * 32767.0f));
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip.sampleRate, format, Uint8(channels), frequency) < 0) {
            Log::Warning(std::string("SdlAudioBackend: cannot convert the clip '") + clip.name + "': " + SDL_GetError());
            return nullptr;
        }
        Converted c;
        c.sampleCount = clip.samples.size();
        const size_t length = pcm.size() * sizeof(int16_t);
        // SDL converts in place, and the data may grow on the way, so the buffer is len_mult times
        // the source length.
        c.bytes.resize(length * size_t(std::max(1, cvt.len_mult)));
        std::memcpy(c.bytes.data(), pcm.data(), length);
        cvt.buf = c.bytes.data();
        cvt.len = int(length);
        if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
            Log::Warning(std::string("SdlAudioBackend: cannot convert the clip '") + clip.name + "': " + SDL_GetError());
            return nullptr;
        }
        c.bytes.resize(cvt.needed ? size_t(cvt.len_cvt) : length);
        // The chunk only refers to these bytes; nothing may resize the vector from here on. Moving
        // it into the map keeps its heap block, and so the pointer, valid.
        c.chunk = Mix_QuickLoad_RAW(c.bytes.data(), Uint32(c.bytes.size()));
        if (!c.chunk)
            return nullptr;
        Mix_Chunk* chunk = c.chunk;
        chunks.emplace(&clip, std::move(c));
        return chunk;
    }
};

std::unique_ptr<AudioBackend> SdlAudioBackend::Open()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("Audio: no audio device (") + SDL_GetError() + "); the game plays silently");
        return std::make_unique<SilentAudioBackend>();
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Info(std::string("Audio: no audio device (") + Mix_GetError() + "); the game plays silently");
        // Balances the successful SDL_InitSubSystem above, as the silent back end will not do it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::make_unique<SilentAudioBackend>();
    }
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend());
    // The device may run at other values than those requested; ChunkFor converts to what is
    // reported here.
    Mix_QuerySpec(&backend->impl->frequency, &backend->impl->format, &backend->impl->channels);
    // At most 24 sounds play at once; one more finds no free channel and is dropped in
    // PlayOneShot.
    Mix_AllocateChannels(24);
    Log::Info("Audio: " + std::to_string(backend->impl->frequency) + " Hz, " +
              std::to_string(backend->impl->channels) + " channels, driver " +
              (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?"));
    return backend;
}

SdlAudioBackend::SdlAudioBackend() : impl(std::make_unique<Impl>()) {}

SdlAudioBackend::~SdlAudioBackend()
{
    // Playback stops first, then the chunks go, then their buffers, and the mixer closes last.
    Mix_HaltChannel(-1);
    for (auto& [clip, c] : impl->chunks)
        Mix_FreeChunk(c.chunk);
    impl->chunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::PlayOneShot(const AudioClip& clip, float volume)
{
    Mix_Chunk* chunk = impl->ChunkFor(clip);
    if (!chunk)
        return;
    // The channel is known only once playing starts, so the volume follows. It is set for each
    // sound because a channel keeps its last volume. 0.5 gives 64 of 128.
    const int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel >= 0)
        Mix_Volume(channel, int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void SdlAudioBackend::StopAll() { Mix_HaltChannel(-1); }

int SdlAudioBackend::CachedClips() const { return int(impl->chunks.size()); }

}  // namespace kestrel
