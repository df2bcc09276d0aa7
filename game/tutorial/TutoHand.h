#pragma once
// The tutorial's pointer hand with its text. The match controller also uses it as its waiting notice.
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"

namespace TovikKestrel {

class TutoHand : public kestrel::Behaviour<TutoHand> {
public:
    kestrel::Ref<kestrel::Text> text;
    kestrel::Ref<kestrel::GameObject> hand;   // the hand picture, moved by the animation
    std::string currentAnimation;

    void Show();
    void Hide();
    void SetAnimation(const std::string& stateName);
    void SetText(const std::string& value);
    void RemapReferences(const kestrel::CloneMap& map) override
    {
        map.Remap(text);
        map.Remap(hand);
    }
};

}  // namespace TovikKestrel
