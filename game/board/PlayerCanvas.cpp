/*
 * Shows a unit's health and side on its bar and pops a number over it. PlayerCanvas passes a
 * message on to its ChangeText, which writes the text and replays its clip if the object is
 * active. ChangeText takes its text and animator from its own object in Start; while the text is
 * unset, Play drops its message.
 */
#include "game/board/PlayerCanvas.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"

namespace TovikKestrel {

void ChangeText::Start()
{
    text = gameObject()->GetComponent<kestrel::Text>();
    animator = gameObject()->GetComponent<kestrel::Animator>();
}

void ChangeText::Play(const std::string& value)
{
    kestrel::Text* t = text.Get();
    if (!t)
        return;
    t->text = value;
    if (gameObject()->activeInHierarchy())
        if (kestrel::Animator* a = animator.Get())
            a->Play("ChangeText", 0.0f);   // every hit pops its number again from the start
}

void PlayerCanvas::SetIsEnemy(bool isEnemy)
{
    if (kestrel::Image* bar = healthBar.Get())
        bar->color = isEnemy ? kestrel::Color{1, 0, 0, 1} : kestrel::Color{0, 0, 1, 1};
}

void PlayerCanvas::UpdateHealthBar(float health, float StartHealth)
{
    // StartHealth is the divisor, so it has to be above zero: 45 of 150 fills 0.3 of the bar.
    if (kestrel::Image* bar = healthBar.Get())
        bar->SetFillAmount(health / StartHealth);
}

void PlayerCanvas::ShowChangeText(const std::string& message)
{
    if (ChangeText* c = changeText.Get())
        c->Play(message);
}

void ChangeText::RemapReferences(const kestrel::CloneMap& map)
{
    map.Remap(text);
    map.Remap(animator);
}

void PlayerCanvas::RemapReferences(const kestrel::CloneMap& map)
{
    map.Remap(healthBar);
    map.Remap(changeText);
}

}  // namespace TovikKestrel
