/*
 * Handles clicks on the sound and settings buttons. A sound click goes from the stored preference
 * through SoundManager to the pictures and then to the listeners, which therefore find the new
 * state already saved. The settings button keeps its open state in its own flag.
 */
#include "ui/SoundButton.h"

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "ui/SoundManager.h"

namespace TovikKestrel {

std::vector<SoundButton::OnSoundButtonClicked>& SoundButton::onSoundButtonClicked()
{
    static std::vector<OnSoundButtonClicked> listeners;
    return listeners;
}

void SoundButton::UpdateGUI()
{
    const bool on = SoundManager::SoundEnabled();
    if (SoundEnableImage)
        SoundEnableImage->SetActive(on);
    if (SoundDisableImage)
        SoundDisableImage->SetActive(!on);
}

void SoundButton::OnClick()
{
    // 1 becomes 0; anything else becomes 1.
    const bool enable = engine().prefs().GetInt("SoundEnabled", 1) != 1;
    SoundManager::SetSoundEnabled(enable);
    UpdateGUI();
    // Works on a copy, so a listener may add or remove listeners without upsetting this loop.
    auto listeners = onSoundButtonClicked();
    for (auto& l : listeners)
        l(enable);
}

std::string& SettingButton::PrivacyPageAddress()
{
    static std::string address = "https://example.invalid/kestrel/privacy";
    return address;
}

void SettingButton::Start()
{
    if (SettingGroup)
        SettingGroup->SetActive(active);
}

void SettingButton::OnSettingButton()
{
    active = !active;
    if (SettingGroup)
        SettingGroup->SetActive(active);
}

void SettingButton::OnInfoButton() { kestrel::Platform::OpenUrl(PrivacyPageAddress()); }

}  // namespace TovikKestrel
