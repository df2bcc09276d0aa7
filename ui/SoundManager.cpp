#include "ui/SoundManager.h"

#include "engine/core/Engine.h"

namespace TovikKestrel {

SoundManager* SoundManager::Instance() { return kestrel::Engine::Current().Instance<SoundManager>(); }

void SoundManager::Awake()
{
    engine().SetInstance<SoundManager>(this);   // a later manager replaces the reference
    audioSource = gameObject()->GetComponent<kestrel::AudioSource>();
}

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
    if (kestrel::AudioSource* source = audioSource.Get())
        source->PlayOneShot(*audioClip);
}

void SoundManager::PlayRandomSound(const std::vector<const kestrel::AudioClip*>& sounds)
{
    if (!SoundEnabled() || sounds.empty())
        return;   // the mute window does not apply here
    const kestrel::AudioClip* clip = sounds[engine().random().Range(0, int(sounds.size()))];
    if (kestrel::AudioSource* source = audioSource.Get(); source && clip)
        source->PlayOneShot(*clip);
}

void SoundManager::StopPlayingSound()
{
    if (kestrel::AudioSource* source = audioSource.Get())
        source->Stop();
}

kestrel::Routine SoundManager::MuteSound(float delay)
{
    muteSound = true;
    co_await kestrel::WaitForSeconds(delay);
    muteSound = false;
}

}  // namespace TovikKestrel
