#include "game/tutorial/TutoHand.h"

#include "engine/core/GameObject.h"

namespace TovikKestrel {

void TutoHand::Show() { gameObject()->SetActive(true); }

void TutoHand::Hide() { gameObject()->SetActive(false); }

void TutoHand::SetAnimation(const std::string& stateName) { currentAnimation = stateName; }

void TutoHand::SetText(const std::string& value)
{
    if (kestrel::Text* t = text.Get())
        t->text = value;
}

}  // namespace TovikKestrel
