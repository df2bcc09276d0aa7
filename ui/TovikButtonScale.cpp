#include "ui/TovikButtonScale.h"

#include "engine/core/GameObject.h"
#include "ui/SoundManager.h"

namespace TovikKestrel {

void TovikButtonScale::Awake() { localScale = transform().localScale(); }

void TovikButtonScale::OnPointerDown(const kestrel::PointerEvent&)
{
    // From the resting scale, so a second press does not shrink it further.
    transform().SetLocalScale(localScale * PRESSED_SCALE);
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlayOneShot(sound->clickSound);
}

void TovikButtonScale::OnPointerUp(const kestrel::PointerEvent&) { transform().SetLocalScale(localScale); }

}  // namespace TovikKestrel
