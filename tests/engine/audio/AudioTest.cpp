// Sounds made in code and one-shot play: every named clip is distinct, short, in range and starts
// and ends in silence; a source reaches the engine's back end only while it is enabled, active and
// not muted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundSynth.h"
#include "engine/core/Engine.h"

namespace kestrel {
namespace {

TEST(SoundSynth, EveryClipIsShortBoundedDistinctAndQuietAtItsEnds)
{
    std::set<std::vector<float>> seen;
    for (const std::string& name : SoundSynth::Names()) {
        SCOPED_TRACE(name);
        const AudioClip& clip = SoundSynth::Get(name);
        EXPECT_EQ(clip.name, name);
        EXPECT_EQ(clip.sampleRate, SoundSynth::SAMPLE_RATE);
        EXPECT_GT(clip.Length(), 0.02f);
        EXPECT_LE(clip.Length(), 1.0f);
        float peak = 0;
        for (float s : clip.samples) {
            ASSERT_TRUE(std::isfinite(s));
            peak = std::max(peak, std::fabs(s));
        }
        EXPECT_GT(peak, 0.1f);   // audible
        EXPECT_LE(peak, SoundSynth::MAX_PEAK + 1e-6f);
        EXPECT_LT(std::fabs(clip.samples.front()), 0.01f);   // no click at either end
        EXPECT_LT(std::fabs(clip.samples.back()), 0.01f);
        seen.insert(clip.samples);
    }
    EXPECT_EQ(seen.size(), SoundSynth::Names().size());
    EXPECT_EQ(SoundSynth::Synthesize("hit").samples, SoundSynth::Get("hit").samples);   // deterministic
    EXPECT_TRUE(SoundSynth::Synthesize("no such sound").samples.empty());
}

TEST(AudioSource, PlaysThroughTheBackEndOnlyWhenItMay)
{
    Engine engine;
    Engine::Scope scope(engine);
    RecordingAudioBackend backend;
    engine.SetService<AudioBackend>(&backend);
    GameObject* o = engine.CreateGameObject("sound");
    auto* source = o->AddComponent<AudioSource>();
    source->volume = 0.5f;
    const AudioClip& click = SoundSynth::Get("click");

    source->PlayOneShot(click, 3.0f);   // clamped to full volume
    source->mute = true;
    source->PlayOneShot(click);
    source->mute = false;
    source->SetEnabled(false);
    source->PlayOneShot(click);
    source->SetEnabled(true);
    o->SetActive(false);
    source->PlayOneShot(click);
    o->SetActive(true);
    source->PlayOneShot(click);
    source->Stop();

    ASSERT_EQ(backend.plays.size(), 2u);
    EXPECT_EQ(backend.plays[0].clip, "click");
    EXPECT_FLOAT_EQ(backend.plays[0].volume, 1.0f);
    EXPECT_FLOAT_EQ(backend.plays[1].volume, 0.5f);
    EXPECT_EQ(backend.stops, 1);
}

}  // namespace
}  // namespace kestrel
