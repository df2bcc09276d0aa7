/*
 * Gates sound requests by the stored switch, plays them on one audio source and logs what was
 * played. Static callers reach the current manager through the engine, so a manager's Awake has to
 * run before Play has an effect. One-shot requests also respect a timed mute that MuteSound opens
 * and closes.
 */
#include "ui/SoundManager.h"

#include <utility>

#include "engine/core/Engine.h"
#include "ui/PlayedSounds.h"

namespace TovikKestrel {

SoundManager* SoundManager::Instance() { return kestrel::Engine::Current().Instance<SoundManager>(); }

void SoundManager::Awake()
{
    engine().SetInstance<SoundManager>(this);   // a later manager replaces the reference
    audioSource = gameObject()->GetComponent<kestrel::AudioSource>();
}

// A player with no stored value has sound on; a stored value other than 1 counts as off.
bool SoundManager::SoundEnabled() { return kestrel::Engine::Current().prefs().GetInt("SoundEnabled", 1) == 1; }

void SoundManager::SetSoundEnabled(bool enabled)
{
    kestrel::PrefsStore& p = kestrel::Engine::Current().prefs();
    p.SetInt("SoundEnabled", enabled ? 1 : 0);
    p.Save();
}

void SoundManager::PlayOneShot(const kestrel::AudioClip* audioClip)
{
    if (!SoundEnabled() || muteSound || !audioClip)
        return;
    if (kestrel::AudioSource* source = audioSource.Get()) {
        source->PlayOneShot(*audioClip);
        Played(*audioClip);
    }
}

// Takes a member pointer rather than a clip, so the clip is looked up on whichever manager is
// current at the call.
void SoundManager::Play(const kestrel::AudioClip* SoundManager::*field)
{
    if (SoundManager* sound = Instance())
        sound->PlayOneShot(sound->*field);
}

void SoundManager::PlayRandomSound(const std::vector<const kestrel::AudioClip*>& sounds)
{
    if (!SoundEnabled() || sounds.empty())
        return;   // the mute window does not apply here
    const kestrel::AudioClip* clip = sounds[engine().random().Range(0, int(sounds.size()))];
    if (kestrel::AudioSource* source = audioSource.Get(); source && clip) {
        source->PlayOneShot(*clip);
        Played(*clip);
    }
}

// Compares addresses, not names. A clip held by two fields is reported under the one listed first,
// such as hitSound before winSound.
const char* SoundManager::FieldOf(const kestrel::AudioClip* clip) const
{
    static constexpr std::pair<const char*, const kestrel::AudioClip* SoundManager::*> FIELDS[] = {
        {"clickSound", &SoundManager::clickSound},   {"hitSound", &SoundManager::hitSound},
        {"winSound", &SoundManager::winSound},       {"bonusSound", &SoundManager::bonusSound},
        {"loseSound", &SoundManager::loseSound},     {"newPlayerSound", &SoundManager::newPlayerSound},
        {"mergePlayerSound", &SoundManager::mergePlayerSound},
    };
    for (const auto& [name, field] : FIELDS)
        if (this->*field == clip)
            return name;
    return "";
}

void SoundManager::Played(const kestrel::AudioClip& clip)
{
    if (PlayedSounds* played = engine().Service<PlayedSounds>())
        played->entries.push_back({FieldOf(&clip), clip.name});
}

void SoundManager::StopPlayingSound()
{
    if (kestrel::AudioSource* source = audioSource.Get())
        source->Stop();
}

kestrel::Routine SoundManager::MuteSound(float delay)
{
    // One-shots asked for while this is set are dropped, not played later.
    muteSound = true;
    co_await kestrel::WaitForSeconds(delay);
    muteSound = false;
}

}  // namespace TovikKestrel
