#pragma once
// The popup that presents a newly unlocked character's card. Closing it flies the card into the
// collection icon, shrinking as it goes. Interface positions are screen pixels (the interface's
// world), taken at the centres of the elements' rectangles.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace TovikKestrel {

class PlayerScrollItem;

class PopupNewCharacter : public kestrel::Behaviour<PopupNewCharacter> {
public:
    kestrel::Ref<kestrel::GameObject> background;
    kestrel::Ref<kestrel::GameObject> dialogParent;
    float moveSpeed = 2400;   // pixels per second of game time
    kestrel::Ref<PlayerScrollItem> playerScrollItem;
    kestrel::Ref<kestrel::Animator> collectionAnimator;   // on the collection icon; state "Collect"
    kestrel::Vector3 collectionPosition;

    void OnEnable() override;
    void Init(int playerId, const std::string& thumbnail, int attack, int health, const std::string& playerName);
    void Reset();
    void OnClose();
    void OnCloseAnimationFinished();
    kestrel::Routine MoveToRoutine();

    // Where an element stands: the centre of its rectangle for an interface element, else its
    // transform's position.
    static kestrel::Vector3 WorldPosition(const kestrel::GameObject& o);
    void RemapReferences(const kestrel::CloneMap& map) override;

private:
    void MoveDialogTo(kestrel::Vector3 point);
    bool positionTaken = false;
    bool homeTaken = false;
    kestrel::Vector2 home;   // the dialog's own rectangle position, its "local origin"
};

}  // namespace TovikKestrel
