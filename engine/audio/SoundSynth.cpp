#include "engine/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "engine/core/Log.h"

namespace kestrel {
namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int RATE = SoundSynth::SAMPLE_RATE;

size_t Samples(float seconds) { return size_t(std::lround(double(seconds) * RATE)); }

// 0 → 1 over the length, with zero slope at both ends, so nothing starts with a step.
float SmoothRise(float t, float length) { return t >= length ? 1.0f : float(0.5 - 0.5 * std::cos(PI * t / length)); }

// A sine voice with optional overtones, a glide and a second, slightly detuned voice for shimmer.
struct Tone {
    float start;              // seconds into the clip
    float length;             // seconds; the last 10 ms release to silence
    float frequency;          // Hz at the start
    float glideTo = 0;        // Hz reached after glideTime (exponential glide); 0: no glide
    float glideTime = 0;      // seconds
    float amplitude = 1;
    float attack = 0.005f;    // seconds of rise
    float decay = 0.1f;       // time constant of the fall after the attack, seconds
    float second = 0;         // level of the 2nd harmonic
    float third = 0;          // level of the 3rd harmonic
    float detune = 0;         // relative offset of a second voice (0: none)
};

void AddTone(std::vector<float>& out, const Tone& tone)
{
    const size_t first = Samples(tone.start);
    const size_t count = Samples(tone.length);
    const float release = std::min(0.01f, tone.length * 0.25f);
    double phase = 0, phaseDetuned = 0;
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const float t = float(i) / RATE;
        double f = tone.frequency;
        if (tone.glideTo > 0 && tone.glideTime > 0)
            f = tone.frequency * std::pow(double(tone.glideTo) / tone.frequency, std::min(1.0f, t / tone.glideTime));
        phase += 2 * PI * f / RATE;
        double s = std::sin(phase) + tone.second * std::sin(2 * phase) + tone.third * std::sin(3 * phase);
        if (tone.detune != 0) {
            phaseDetuned += 2 * PI * f * (1 + tone.detune) / RATE;
            s = 0.5 * (s + std::sin(phaseDetuned));
        }
        float envelope = SmoothRise(t, tone.attack);
        if (t > tone.attack)
            envelope *= std::exp(-(t - tone.attack) / tone.decay);
        if (t > tone.length - release)
            envelope *= 1.0f - SmoothRise(t - (tone.length - release), release);
        out[first + i] += tone.amplitude * envelope * float(s);
    }
}

// Band-passed noise (the difference of two one-pole low-passes two octaves apart) whose centre and
// level follow the given curves of time. The generator has a fixed seed: every run sounds the same.
void AddNoise(std::vector<float>& out, float start, float length, uint32_t seed,
              const std::function<float(float)>& cutoff, const std::function<float(float)>& level)
{
    const size_t first = Samples(start);
    const size_t count = Samples(length);
    uint32_t state = seed ? seed : 1;
    float high = 0, low = 0;
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const float white = float(state) / 2147483648.0f - 1.0f;
        const float t = float(i) / RATE;
        const float fc = cutoff(t);
        high += (1.0f - std::exp(float(-2 * PI) * fc / RATE)) * (white - high);
        low += (1.0f - std::exp(float(-2 * PI) * fc * 0.25f / RATE)) * (white - low);
        out[first + i] += level(t) * (high - low);
    }
}

// Fades the ends and scales the loudest sample to peak, so each clip sits at its intended level.
AudioClip Finish(std::string name, std::vector<float> samples, float peak, float fadeOut)
{
    const size_t fadeIn = std::min(Samples(0.002f), samples.size() / 4);
    const size_t fadeOutCount = std::min(Samples(fadeOut), samples.size() / 4);
    for (size_t i = 0; i < fadeIn; ++i)
        samples[i] *= SmoothRise(float(i), float(fadeIn));
    for (size_t i = 0; i < fadeOutCount; ++i)
        samples[samples.size() - 1 - i] *= SmoothRise(float(i), float(fadeOutCount));
    float loudest = 0;
    for (float s : samples)
        loudest = std::max(loudest, std::fabs(s));
    if (loudest > 0) {
        const float gain = std::min(peak, SoundSynth::MAX_PEAK) / loudest;
        for (float& s : samples)
            s *= gain;
    }
    return AudioClip{std::move(name), RATE, std::move(samples)};
}

std::vector<float> Silence(float seconds) { return std::vector<float>(Samples(seconds), 0.0f); }

}  // namespace

AudioClip SoundSynth::Click()
{
    auto out = Silence(0.040f);
    AddTone(out, {.start = 0, .length = 0.040f, .frequency = 1500, .attack = 0.001f, .decay = 0.006f, .second = 0.3f});
    AddTone(out, {.start = 0, .length = 0.020f, .frequency = 4200, .amplitude = 0.2f, .attack = 0.0005f, .decay = 0.002f});
    return Finish("click", std::move(out), 0.35f, 0.005f);
}

AudioClip SoundSynth::Hit()
{
    auto out = Silence(0.120f);
    // A falling low sine is the body; a breath of low noise is the impact.
    AddTone(out, {.start = 0, .length = 0.120f, .frequency = 170, .glideTo = 55, .glideTime = 0.08f,
                  .attack = 0.002f, .decay = 0.035f, .second = 0.15f});
    AddNoise(out, 0, 0.030f, 0x1badb002u, [](float) { return 1200.0f; },
             [](float t) { return 0.6f * SmoothRise(t, 0.0005f) * std::exp(-t / 0.006f); });
    return Finish("hit", std::move(out), 0.75f, 0.010f);
}

AudioClip SoundSynth::Win()
{
    auto out = Silence(0.900f);
    // C5 E5 G5 C6, each left ringing under the next.
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.50f};
    for (int i = 0; i < 4; ++i) {
        const float start = 0.12f * float(i);
        AddTone(out, {.start = start, .length = 0.900f - start, .frequency = notes[i], .attack = 0.008f,
                      .decay = i == 3 ? 0.35f : 0.28f, .second = 0.3f, .third = 0.1f});
    }
    return Finish("win", std::move(out), 0.7f, 0.040f);
}

AudioClip SoundSynth::Bonus()
{
    auto out = Silence(0.600f);
    // A quick climb through E major two octaves up, each note shimmering against a detuned twin.
    const float notes[] = {1318.51f, 1661.22f, 1975.53f, 2637.02f, 3322.44f, 3951.07f};
    for (int i = 0; i < 6; ++i) {
        const float start = 0.06f * float(i);
        AddTone(out, {.start = start, .length = 0.600f - start, .frequency = notes[i],
                      .amplitude = 1.0f - 0.08f * float(i), .attack = 0.004f, .decay = 0.09f, .detune = 0.004f});
    }
    return Finish("bonus", std::move(out), 0.55f, 0.030f);
}

AudioClip SoundSynth::Lose()
{
    auto out = Silence(0.900f);
    // G4 E♭4 C4 downward, the last one sagging a semitone.
    const float notes[] = {392.00f, 311.13f, 261.63f};
    for (int i = 0; i < 3; ++i) {
        const float start = 0.25f * float(i);
        Tone tone{.start = start, .length = 0.900f - start, .frequency = notes[i], .attack = 0.012f,
                  .decay = i == 2 ? 0.4f : 0.3f, .second = 0.25f};
        if (i == 2) {
            tone.glideTo = 246.94f;
            tone.glideTime = 0.4f;
        }
        AddTone(out, tone);
    }
    return Finish("lose", std::move(out), 0.65f, 0.040f);
}

AudioClip SoundSynth::NewUnit()
{
    auto out = Silence(0.250f);
    AddTone(out, {.start = 0, .length = 0.250f, .frequency = 300, .glideTo = 900, .glideTime = 0.06f,
                  .attack = 0.003f, .decay = 0.06f, .second = 0.2f});
    AddTone(out, {.start = 0.05f, .length = 0.200f, .frequency = 1320, .amplitude = 0.3f, .attack = 0.003f, .decay = 0.04f});
    return Finish("new_unit", std::move(out), 0.7f, 0.015f);
}

AudioClip SoundSynth::Merge()
{
    auto out = Silence(0.400f);
    // Noise swelling and rising in pitch, then a bright fifth where the two units meet.
    AddNoise(out, 0, 0.300f, 0x5eed1234u, [](float t) { return 400.0f * std::pow(3500.0f / 400.0f, t / 0.3f); },
             [](float t) {
                 const float s = float(std::sin(PI * t / 0.3f));
                 return 0.6f * s * s;
             });
    AddTone(out, {.start = 0.18f, .length = 0.220f, .frequency = 1760, .amplitude = 0.8f, .attack = 0.003f, .decay = 0.09f});
    AddTone(out, {.start = 0.18f, .length = 0.220f, .frequency = 2637.02f, .amplitude = 0.45f, .attack = 0.003f, .decay = 0.07f});
    return Finish("merge", std::move(out), 0.7f, 0.020f);
}

const std::vector<std::string>& SoundSynth::Names()
{
    static const std::vector<std::string> names{"click", "hit", "win", "bonus", "lose", "new_unit", "merge"};
    return names;
}

AudioClip SoundSynth::Synthesize(std::string_view name)
{
    if (name == "click") return Click();
    if (name == "hit") return Hit();
    if (name == "win") return Win();
    if (name == "bonus") return Bonus();
    if (name == "lose") return Lose();
    if (name == "new_unit") return NewUnit();
    if (name == "merge") return Merge();
    Log::Warning("SoundSynth: no sound named '" + std::string(name) + "'; giving an empty clip");
    return AudioClip{std::string(name), RATE, {}};
}

const AudioClip& SoundSynth::Get(std::string_view name)
{
    static std::mutex mutex;
    static std::map<std::string, AudioClip, std::less<>> made;   // node-based: references stay valid
    std::lock_guard lock(mutex);
    auto it = made.find(name);
    if (it == made.end())
        it = made.emplace(std::string(name), Synthesize(name)).first;
    return it->second;
}

}  // namespace kestrel
