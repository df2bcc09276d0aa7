#pragma once
// The small canvas over a unit: a health bar in the side's colour and the floating damage text.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"

namespace kestrel {
class Image;
class Text;
}

namespace TovikKestrel {

// Pops up a short text (the damage an enemy takes) with its own little animation.
class ChangeText : public kestrel::Behaviour<ChangeText> {
public:
    kestrel::Ref<kestrel::Text> text;
    kestrel::Ref<kestrel::Animator> animator;
    void Start() override;
    void Play(const std::string& value);
    void RemapReferences(const kestrel::CloneMap& map) override;
};

class PlayerCanvas : public kestrel::Behaviour<PlayerCanvas> {
public:
    kestrel::Ref<kestrel::Image> healthBar;
    kestrel::Ref<ChangeText> changeText;

    void SetIsEnemy(bool isEnemy);
    void UpdateHealthBar(float health, float StartHealth);
    void ShowChangeText(const std::string& message);
    void RemapReferences(const kestrel::CloneMap& map) override;
};

}  // namespace TovikKestrel
