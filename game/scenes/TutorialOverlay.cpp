#include "game/scenes/TutorialOverlay.h"

#include "engine/anim/Animator.h"
#include "game/match/GameManager.h"
#include "game/scenes/SceneColors.h"
#include "game/scenes/UiFactory.h"
#include "game/tutorial/DarkBlocker.h"
#include "game/tutorial/TutoHand.h"

namespace TovikKestrel {

namespace {
constexpr int TUTORIAL_CANVAS_ORDER = 7;   // over the simulator's canvases (5, 6), under the popups (8)
constexpr float HAND_MOVE_TIME = 1.2f;     // one glide over the board: slow enough to follow
}  // namespace

void TutorialOverlay::Build(UiFactory& ui, GameManager* gm)
{
    kestrel::GameObject* canvas = ui.Canvas("TutorialCanvas", TUTORIAL_CANVAS_ORDER);

    kestrel::GameObject* blocker = ui.Image(canvas, "DarkBlocker", kestrel::FULL_SCREEN, {0, 0, 0, 0.6f}, Hits::Take)->gameObject();
    blocker->AddComponent<DarkBlocker>();
    blocker->SetActive(false);
    gm->DarkBlocker = blocker;

    // Nothing of the hand catches the pointer: it rests on the start button and glides over the
    // cells the player drags.
    kestrel::GameObject* handObject = ui.Panel(canvas, "TutoHand", kestrel::FULL_SCREEN);
    auto* hand = handObject->AddComponent<TutoHand>();
    hand->MoveTime = HAND_MOVE_TIME;
    kestrel::Image* backdrop = ui.Image(handObject, "TutoHand.textBackground", {140, 1250, 800, 110},
                                        {0.05f, 0.07f, 0.12f, 0.88f}, Hits::Pass, "rounded");
    hand->textBackground = backdrop;
    hand->text = ui.Text(backdrop->gameObject(), "TutoHand.text", {0, 0, 800, 110}, "", 56, SceneColors::GOLD);
    kestrel::Image* picture = ui.Image(handObject, "TutoHand.hand", {0, 0, 150, 180}, {1, 1, 1, 1}, Hits::Pass, "hand");
    hand->HandAnimationHolder = picture->gameObject();
    hand->animator = picture->gameObject()->AddComponent<kestrel::Animator>(std::vector<kestrel::AnimatorState>{
        {"Idle", {"Idle", 1.0f, true, {}}},
        {"StartButton", {"StartButton", 0.9f, true, {}}},
        {"BuyButton", {"BuyButton", 1.2f, true, {}}},
        {"MoveAway", {"MoveAway", 1.0f, true, {}}}});
    // Until a step places it, the hand waits on the start button: that is where the waiting notice
    // shows after the press. Placed, not only aimed, so its first shown frame is already there.
    const kestrel::Vector3 start = TutoHand::ScreenPointOf(gm->StartButton.Get());
    hand->init("", start, start);
    gm->tutoHand = hand;
    handObject->SetActive(false);
}

}  // namespace TovikKestrel
