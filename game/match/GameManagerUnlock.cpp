// GameManager: the show for a newly reached character, and the collection.
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/board/Player.h"
#include "game/match/GameManager.h"
#include "game/match/PlayerScrollItem.h"
#include "game/match/PopupNewCharacter.h"
#include "services/StatManager.h"
#include "ui/SoundManager.h"

namespace TovikKestrel {

namespace {

// Changes only the interface layer's bit in the mask, so the camera goes on drawing its other
// layers as before. Without a main camera nothing happens.
void ShowUiLayer(kestrel::Engine& engine, bool show)
{
    if (kestrel::Camera* camera = kestrel::Camera::Main(engine)) {
        const int bit = 1 << kestrel::UI_LAYER;
        camera->cullingMask = show ? (camera->cullingMask | bit) : (camera->cullingMask & ~bit);
    }
}

}  // namespace

// Runs in three stages: it sets up the close-up and records the unlock, waits until the time is up
// or the menu is closed, then undoes the set-up and opens the popup. What the first stage hides or
// turns has its counterpart after the loop, so a change to one needs the other.
kestrel::Routine GameManager::UnlockNewCharacterEnumerator(kestrel::Ref<Player> player)
{
    if (!player)
        co_return;
    const int id = player->playerId;
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlayOneShot(sound->winSound);
    TovikSDK::StatManager::LogNormalEvent("ns_game_unlock_item", "itemId", std::to_string(id));
    if (VcamCharacterAim)
        VcamCharacterAim->transform().SetPosition(player->transform().position());
    if (VcamAnimator)
        VcamAnimator->Play("Character");
    if (VcamCharacterParticle)
        VcamCharacterParticle->SetActive(true);
    // A unit made this frame gets its controller at its start-up, next frame; it plays "attack" as
    // soon as it has one.
    bool attackPlayed = false;
    // Called once now and again after every frame of the wait; attackPlayed keeps it from
    // restarting the animation. The captured references stay valid across co_await because the
    // locals live in the coroutine's frame.
    auto playAttack = [&] {
        if (!attackPlayed && player && player->animator) {
            player->animator->Play("attack");
            attackPlayed = true;
        }
    };
    playAttack();
    // Stored before the wait, so the unlock doesn't depend on the show reaching its end. The check
    // keeps an id from being listed twice: "1,2" becomes "1,2,7" for id 7, and stays so the next
    // time.
    if (!isPlayerUnlocked(id))
        SetUnlockedPlayers(UnlockedPlayers() + "," + std::to_string(id));
    ShowUiLayer(engine(), false);
    if (StartMenu)
        StartMenu->SetActive(false);
    kestrel::Quaternion lightRotation;
    if (DirectionalLight) {
        // Remembered so the light can be turned back once the show is over.
        lightRotation = DirectionalLight->transform().rotation();
        DirectionalLight->transform().SetRotation(kestrel::Quaternion::Euler(160, -30, 0));
    }
    if (NewCharNameText)
        NewCharNameText->text = player->playerName;
    if (NewCharAnimationMenu)
        NewCharAnimationMenu->SetActive(true);

    float waitTime = 5;
    // Ends after 5 seconds of accumulated frame time, or sooner once OnNewCharAnimationMenuOk
    // hides the menu. Without a menu there is no wait at all.
    while (waitTime > 0 && NewCharAnimationMenu && NewCharAnimationMenu->activeInHierarchy()) {
        waitTime -= engine().time().deltaTime;
        co_await kestrel::WaitForFrame();
        playAttack();
    }

    if (NewCharAnimationMenu)
        NewCharAnimationMenu->SetActive(false);
    // The restoring steps stand before the check on player, so the interface and start menu come
    // back even when the unit has vanished meanwhile.
    ShowUiLayer(engine(), true);
    if (DirectionalLight)
        DirectionalLight->transform().SetRotation(lightRotation);
    if (StartMenu)
        StartMenu->SetActive(true);
    if (VcamAnimator)
        VcamAnimator->Play("BoardPortrait");
    if (VcamCharacterParticle)
        VcamCharacterParticle->SetActive(false);
    if (!player)
        co_return;   // the unit was merged away during the show
    if (player->animator)
        player->animator->Play("idle");
    if (PopupNewCharacter* popup = popupNewCharacter.Get()) {
        // Filled while still inactive on a first showing, so the card already has its content when
        // the popup appears.
        popup->Init(player->playerId, player->thumbnail, player->attack, player->health, player->playerName);
        popup->gameObject()->SetActive(true);
    }
}

// Only hides the menu; the waiting routine notices this when it next tests its loop condition and
// does the rest of the clean-up.
void GameManager::OnNewCharAnimationMenuOk()
{
    if (NewCharAnimationMenu)
        NewCharAnimationMenu->SetActive(false);
}

void GameManager::OnShowCollection()
{
    if (!CollectionMenu)
        return;
    CollectionMenu->SetActive(true);
    kestrel::GridLayout* content = ShooterContent.Get();
    PlayerScrollItem* cardTemplate = playerScrollItemTemplate.Get();
    if (!content || !cardTemplate)
        return;
    // Immediate, so the rebuilt grid does not count last opening's cards until the frame ends.
    const std::vector<kestrel::Transform*> cards = content->transform().children();
    // Walks a copy of the child list, since destroying a card changes the parent's own list.
    for (kestrel::Transform* child : cards)
        engine().DestroyImmediate(child->gameObject());
    for (const auto& ref : playerTemplates) {
        const Player* t = ref.Get();
        if (!t)
            continue;
        kestrel::GameObject* card = engine().Instantiate(cardTemplate->gameObject(), content->gameObject());
        card->transform().SetLocalScale(kestrel::Vector3::One());
        card->SetActive(true);
        // The card is a clone of the template's object, which carries a PlayerScrollItem, so the
        // component is used without a check.
        card->GetComponent<PlayerScrollItem>()->Init(t->playerId, t->thumbnail, t->attack, t->health, t->playerName,
                                                     PlayerScrollItem::Portrait::IfUnlocked);
    }
    // Runs once after the last card, so the grid is arranged with the complete set.
    content->LayoutNow();
}

void GameManager::OnCollectionMenuClose()
{
    if (CollectionMenu)
        CollectionMenu->SetActive(false);
}

}  // namespace TovikKestrel
