#pragma once
// The sound switch's button: flips the stored switch and shows the matching picture.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace TovikKestrel {

class SoundButton : public kestrel::Behaviour<SoundButton> {
public:
    using OnSoundButtonClicked = std::function<void(bool isEnabled)>;
    static std::vector<OnSoundButtonClicked>& onSoundButtonClicked();

    kestrel::Ref<kestrel::GameObject> SoundEnableImage;
    kestrel::Ref<kestrel::GameObject> SoundDisableImage;

    void Start() override { UpdateGUI(); }
    void UpdateGUI();
    void OnClick();
    void RemapReferences(const kestrel::CloneMap& map) override
    {
        map.Remap(SoundEnableImage);
        map.Remap(SoundDisableImage);
    }
};

// Opens and closes the settings panel, and opens the privacy page in the system's browser.
class SettingButton : public kestrel::Behaviour<SettingButton> {
public:
    kestrel::Ref<kestrel::GameObject> SettingGroup;
    bool active = false;
    static std::string& PrivacyPageAddress();   // per-build setting

    void Start() override;
    void OnSettingButton();
    void OnInfoButton();
    void RemapReferences(const kestrel::CloneMap& map) override { map.Remap(SettingGroup); }
};

}  // namespace TovikKestrel
