/*
 * Shows a card in a dialog and, on closing, moves the dialog frame by frame towards the collection
 * icon while shrinking it. OnEnable records the dialog's resting place and the icon's position
 * once each; OnClose starts the flight if a target is known and otherwise hides the popup at once.
 * Reset undoes the flight's shift and scale, so it runs both before a new card is filled in and
 * after the flight.
 */
#include "game/match/PopupNewCharacter.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"
#include "game/match/PlayerScrollItem.h"

namespace TovikKestrel {

using kestrel::Vector3;

Vector3 PopupNewCharacter::WorldPosition(const kestrel::GameObject& o)
{
    if (const auto* rect = o.GetComponent<kestrel::UiRect>()) {
        const kestrel::Vector2 c = rect->ScreenRect().Center();
        return {c.x, c.y, 0};
    }
    return o.transform().position();
}

void PopupNewCharacter::OnEnable()
{
    // Taken only once, so a later activation can't replace the resting place with a position
    // shifted by a flight.
    if (!homeTaken && dialogParent)
        if (auto* rect = dialogParent->GetComponent<kestrel::UiRect>()) {
            home = rect->position;
            homeTaken = true;
        }
    // Taken when the popup first becomes active.
    if (!positionTaken && collectionAnimator) {
        collectionPosition = WorldPosition(*collectionAnimator->gameObject());
        positionTaken = true;
    }
}

void PopupNewCharacter::Init(int playerId, const std::string& thumbnail, int attack, int health,
                             const std::string& playerName)
{
    Reset();
    if (PlayerScrollItem* card = playerScrollItem.Get())
        card->Init(playerId, thumbnail, attack, health, playerName, PlayerScrollItem::Portrait::IfUnlocked);
}

void PopupNewCharacter::Reset()
{
    if (kestrel::GameObject* dialog = dialogParent.Get()) {
        // On the first showing Init can run before OnEnable, when home still holds its initial
        // value; homeTaken prevents the dialog from being moved there.
        if (auto* rect = dialog->GetComponent<kestrel::UiRect>(); rect && homeTaken)
            rect->position = home;
        dialog->transform().SetLocalScale(Vector3::One());
        dialog->SetActive(true);
    }
    if (background)
        background->SetActive(false);
}

void PopupNewCharacter::OnClose()
{
    // A position of practically zero length counts as "no target", which covers an icon whose
    // place was never recorded.
    if (collectionAnimator && collectionPosition.Magnitude() > 0.00001f) {
        StartRoutine(MoveToRoutine());
        return;
    }
    Reset();
    gameObject()->SetActive(false);
}

void PopupNewCharacter::OnCloseAnimationFinished()
{
    if (collectionAnimator)
        collectionAnimator->Play("Collect");
}

// Expects dialogParent to be alive, which MoveToRoutine checks in the same frame.
void PopupNewCharacter::MoveDialogTo(Vector3 point)
{
    kestrel::GameObject* dialog = dialogParent.Get();
    if (auto* rect = dialog->GetComponent<kestrel::UiRect>()) {
        const Vector3 now = WorldPosition(*dialog);
        // The rectangle's position need not be in screen coordinates, so the distance is added
        // rather than the target assigned: from centre (100, 50) to (130, 40) adds (30, -10).
        rect->position = rect->position + kestrel::Vector2{point.x - now.x, point.y - now.y};
    } else {
        dialog->transform().SetPosition(point);
    }
}

kestrel::Routine PopupNewCharacter::MoveToRoutine()
{
    if (!dialogParent)
        co_return;
    // Measured once at the start, as the fixed reference for the shrinking scale.
    const float total = Vector3::Distance(WorldPosition(*dialogParent), collectionPosition);
    if (background)
        background->SetActive(false);
    for (;;) {
        kestrel::GameObject* dialog = dialogParent.Get();
        if (!dialog)
            co_return;
        const Vector3 at = WorldPosition(*dialog);
        const float remaining = Vector3::Distance(at, collectionPosition);
        // Within 30 pixels the card counts as arrived. This also keeps remaining above zero for
        // the division below.
        if (remaining <= 30) {
            if (collectionAnimator)
                collectionAnimator->Play("Collect");
            Reset();
            gameObject()->SetActive(false);
            co_return;
        }
        // Capped so that a long frame can't overshoot: at 2400 pixels per second a frame of 1/60 s
        // covers 40 pixels, but with 35 remaining the step is 35.
        const float step = std::min(moveSpeed * engine().time().deltaTime, remaining);
        const Vector3 next = at + (collectionPosition - at) * (step / remaining);
        MoveDialogTo(next);
        const float left = Vector3::Distance(next, collectionPosition);
        // The scale is the share of the way still ahead: 300 of 1200 pixels left gives 0.25.
        dialog->transform().SetLocalScale(Vector3::One() * (total > 0 ? left / total : 0));
        co_await kestrel::WaitForFrame();
    }
}

void PopupNewCharacter::RemapReferences(const kestrel::CloneMap& map)
{
    map.Remap(background);
    map.Remap(dialogParent);
    map.Remap(playerScrollItem);
    map.Remap(collectionAnimator);
}

}  // namespace TovikKestrel
