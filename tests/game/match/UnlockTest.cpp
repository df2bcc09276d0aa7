// The show for a newly reached character: what it changes and restores, its end at 5 seconds of game
// time or at a tap on its overlay (through the pointer while the interface layer is off), one show
// per character, the popup's flight into the collection icon, and the collection's cards.
#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "game/match/PlayerScrollItem.h"
#include "game/match/PopupNewCharacter.h"
#include "tests/support/BoardFixture.h"

namespace TovikKestrel::testing {
namespace {

class UnlockTest : public BoardTest {
protected:
    void SetUp() override
    {
        store().SetString("UnlockedPlayers", "201,251");
        LoadEmptyBoard();
    }
    // Two first-level attackers dragged together: a 202, which is not unlocked yet.
    Player* MergeTo202(int from = 7, int to = 2)
    {
        Spawn(201, to);
        Spawn(201, from);
        StepFrames(1);
        Press(ScreenOf(from));
        MoveTo(ScreenOf(to));
        Release(ScreenOf(to));
        return UnitOn(to);
    }
    bool UiShown() { return kestrel::Camera::Main(engine)->SeesLayer(kestrel::UI_LAYER); }
    bool ShowRunning() { return manager().NewCharAnimationMenu->activeSelf(); }
};

TEST_F(UnlockTest, ShowChangesTheSceneForFiveSecondsOfGameTimeAndPutsItBack)
{
    const kestrel::Quaternion light = manager().DirectionalLight->transform().rotation();
    engine.time().timeScale = 2;   // game time runs twice as fast: 2.5 s of real time
    Player* unit = MergeTo202();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(GameManager::UnlockedPlayers(), "201,251,202");   // unlocked from the first step
    EXPECT_TRUE(ShowRunning());
    EXPECT_FALSE(UiShown());
    EXPECT_FALSE(manager().StartMenu->activeSelf());
    EXPECT_TRUE(manager().VcamCharacterParticle->activeSelf());
    EXPECT_NE(manager().DirectionalLight->transform().rotation(), light);
    EXPECT_EQ(Plays("win"), 1);
    StepFrames(2);
    EXPECT_EQ(manager().VcamAnimator->CurrentStateName(), "Character");
    EXPECT_EQ(unit->animator->CurrentStateName(), "attack");   // once it has its controller
    EXPECT_LT(kestrel::Vector3::Distance(manager().VcamCharacterAim->transform().position(),
                                         unit->transform().position()), 1e-4f);

    StepFrames(int(2.4 / FRAME));
    EXPECT_TRUE(ShowRunning());
    StepFrames(int(0.2 / FRAME));
    EXPECT_FALSE(ShowRunning());
    EXPECT_TRUE(UiShown());
    EXPECT_TRUE(manager().StartMenu->activeSelf());
    EXPECT_FALSE(manager().VcamCharacterParticle->activeSelf());
    EXPECT_EQ(manager().DirectionalLight->transform().rotation(), light);
    EXPECT_TRUE(manager().PopupNewCharacterUnlocked->activeSelf());
    StepFrames(1);
    EXPECT_EQ(manager().VcamAnimator->CurrentStateName(), "BoardPortrait");
    EXPECT_EQ(unit->animator->CurrentStateName(), "idle");
    PlayerScrollItem& card = *manager().popupNewCharacter->playerScrollItem;
    EXPECT_EQ(card.playerId, 202);
    EXPECT_EQ(card.playerNameText->text, unit->playerName);
    EXPECT_FALSE(card.lockImage->activeSelf());   // unlocked by now
}

TEST_F(UnlockTest, TapOnTheOverlayEndsTheShowAtTheNextFrame)
{
    MergeTo202();
    ASSERT_TRUE(ShowRunning());
    // The interface layer is off the camera, so the tap can only land on the overlay.
    Press({540, 960});
    Release({540, 960});
    EXPECT_FALSE(ShowRunning());
    StepFrames(1);
    EXPECT_TRUE(UiShown());
    EXPECT_TRUE(manager().PopupNewCharacterUnlocked->activeSelf());
}

TEST_F(UnlockTest, OneShowPerCharacterAndNoneForAnUnlockedOne)
{
    MergeTo202(7, 2);
    MergeTo202(8, 3);   // during the show: already unlocked
    EXPECT_EQ(Plays("win"), 1);
    StepFrames(int(5.1 / FRAME));
    EXPECT_FALSE(ShowRunning());
    EXPECT_EQ(GameManager::UnlockedPlayers(), "201,251,202");
    manager().PopupNewCharacterUnlocked->SetActive(false);
    MergeTo202(9, 4);
    EXPECT_FALSE(ShowRunning());
    EXPECT_EQ(Plays("win"), 1);
}

TEST_F(UnlockTest, ClosingThePopupFliesTheCardIntoTheCollectionIcon)
{
    PopupNewCharacter& popup = *manager().popupNewCharacter;
    manager().PopupNewCharacterUnlocked->SetActive(true);
    popup.Init(202, "unit:202", 30, 120, "Knight");
    StepFrames(1);
    const kestrel::Vector3 icon = PopupNewCharacter::WorldPosition(*engine.Find("CollectionButton"));
    EXPECT_EQ(popup.collectionPosition, icon);
    popup.OnClose();
    StepFrames(3);
    ASSERT_TRUE(popup.gameObject()->activeSelf());   // in flight, shrinking
    const float scale = popup.dialogParent->transform().localScale().x;
    EXPECT_GT(scale, 0.0f);
    EXPECT_LT(scale, 1.0f);
    StepUntil([&] { return !popup.gameObject()->activeSelf(); }, 120);
    EXPECT_EQ(popup.collectionAnimator->CurrentStateName(), "Collect");
    EXPECT_EQ(popup.dialogParent->transform().localScale(), kestrel::Vector3::One());   // reset for next time

    // With the icon at the origin there is no flight.
    popup.collectionPosition = {};
    manager().PopupNewCharacterUnlocked->SetActive(true);
    popup.OnClose();
    EXPECT_FALSE(popup.gameObject()->activeSelf());
}

TEST_F(UnlockTest, CollectionShowsEveryCharacterRebuiltOnEachOpening)
{
    for (int opening = 0; opening < 2; ++opening) {
        manager().OnShowCollection();
        StepFrames(1);
    }
    std::vector<PlayerScrollItem*> cards;
    for (kestrel::Transform* child : manager().ShooterContent->transform().children())
        cards.push_back(child->gameObject()->GetComponent<PlayerScrollItem>());
    ASSERT_EQ(cards.size(), manager().playerTemplates.size());
    for (size_t i = 0; i < cards.size(); ++i) {
        const Player& t = *manager().playerTemplates[i];
        SCOPED_TRACE(t.playerId);
        EXPECT_EQ(cards[i]->playerId, t.playerId);
        EXPECT_EQ(cards[i]->playerNameText->text, t.playerName);   // name and figures even when locked
        EXPECT_EQ(cards[i]->attackText->text, PlayerScrollItem::FormatFloat(float(t.attack)));
        const bool unlocked = t.playerId == 201 || t.playerId == 251;
        EXPECT_EQ(cards[i]->lockImage->activeSelf(), !unlocked);
        EXPECT_EQ(cards[i]->thumbnailImage->gameObject()->activeSelf(), unlocked);
    }
    EXPECT_EQ(PlayerScrollItem::FormatFloat(12345), "12K");
    manager().OnCollectionMenuClose();
    EXPECT_FALSE(manager().CollectionMenu->activeSelf());
}

}  // namespace
}  // namespace TovikKestrel::testing
