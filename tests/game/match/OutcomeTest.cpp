// What a level pays and what leaving its result stores: the coins of level 1 and later levels, the
// win screen's buttons with and without bonus or video, the claim, the progress keys, and the
// set-up popups under fixed draws with their rewards.
#include "game/match/PlayerScrollItem.h"
#include "tests/game/FakeAds.h"
#include "tests/support/BoardFixture.h"
#include "tests/support/CommaLocale.h"

namespace TovikKestrel::testing {
namespace {

using State = GameManager::State;

// A null reference counts as not shown, because the test of the reference comes before activeSelf
// is read.
bool Shown(const kestrel::Ref<kestrel::GameObject>& o) { return o && o->activeSelf(); }

// Adds two walks to the board fixture, to be called in this order: Finish stops as soon as the
// result is decided, and ToResultScreen goes on until its menu is up. Tests read the payment and
// the sounds between the two.
class OutcomeTest : public BoardTest {
protected:
    // Wins or loses the level by wiping out one side, and runs to the result screen.
    void Finish(bool win)
    {
        // Both sides get a unit, so the loop below has one to mark dead whichever side is to lose.
        Spawn(201, 2, Side::Friend);
        Spawn(201, 2, Side::Enemy);
        StepFrames(1);
        manager().OnStartGame();
        StepUntil([&] { return manager().state == State::Playing; });
        // Only the units' state is changed here. The game has to notice the dead side by itself in
        // the frames that follow, so the result comes from its own decision and is not set by the
        // test.
        for (auto& p : win ? manager().enemies : manager().friends)
            p->state = Player::State::DEAD;
        StepUntil([&] { return manager().state == (win ? State::Win : State::Lose); });
    }
    void ToResultScreen()
    {
        StepUntil([&] { return Shown(manager().WinMenu) || Shown(manager().LoseMenu); }, 2000);
    }
};

TEST_F(OutcomeTest, LevelOnePaysFixedAmountsWhateverTheDamage)
{
    for (bool win : {true, false}) {
        SCOPED_TRACE(win ? "won" : "lost");
        LoadEmptyBoard(1);
        // The 40 coins of the friendly side must leave no trace in the result: level 1 pays 500
        // for a win and 100 for a loss. The 30 of the enemy side are kept as they are.
        manager().AddEarnedCoins(40, Side::Friend);
        manager().AddEarnedCoins(30, Side::Enemy);
        Finish(win);
        EXPECT_EQ(manager().levelEarnCoins, win ? 500.0f : 100.0f);
        EXPECT_EQ(manager().levelEarnCoinsEnemy, 30.0f);   // the raw damage taken by enemy units
        EXPECT_EQ((win ? manager().WinCoinText : manager().LoseCoinText)->text, win ? "+500" : "+100");
    }
}

// The end of a level is heard once, as it is decided: the win clip for a win, the lose clip for a
// loss, and nothing more until the result screen.
TEST_F(OutcomeTest, LevelEndPlaysTheWinOrTheLoseClip)
{
    for (bool win : {true, false}) {
        SCOPED_TRACE(win ? "won" : "lost");
        LoadEmptyBoard(3);
        // Drops whatever the load played. The count of one after Finish then covers everything
        // from the start of the battle to its decision.
        audio.plays.clear();
        Finish(win);
        ASSERT_EQ(audio.plays.size(), 1u);
        EXPECT_EQ(audio.plays[0].clip, win ? "win" : "lose");
        ToResultScreen();
        EXPECT_EQ(audio.plays.size(), 1u);
    }
}

TEST_F(OutcomeTest, LeavingAResultStoresTheProgressTable)
{
    struct Case {
        bool win;
        int checkpointBefore, checkpointAfter;
    };
    // A win moves checkpoint 1 to 2 and 2 to 3 but leaves 0 alone. A loss moves 0 to 1 and leaves
    // 2 alone.
    for (Case c : {Case{true, 0, 0}, Case{true, 1, 2}, Case{true, 2, 3}, Case{false, 0, 1}, Case{false, 2, 2}}) {
        SCOPED_TRACE(::testing::Message() << (c.win ? "won" : "lost") << " at checkpoint " << c.checkpointBefore);
        // Each case starts from an empty store. Otherwise the level, coins and trial counts
        // written by the case before would be carried into this one.
        store().DeleteAll();
        store().SetInt("TrialNumber", 3);
        store().SetInt("EnemyTrialNumber", 2);
        store().SetFloat("PlayerCoins", 1000);
        LoadEmptyBoard(7);
        // Written after the load, so the level is set up without a stored checkpoint and only the
        // steps from here on see this value.
        store().SetInt("tutoCheckPoint", c.checkpointBefore);
        Finish(c.win);
        // Read before the button is pressed, because the sums below need the amounts as they were
        // decided.
        const float paid = manager().levelEarnCoins, enemyPaid = manager().levelEarnCoinsEnemy;
        ToResultScreen();
        const float enemyCoins = GameManager::EnemyCoins();   // the enemy AI may have bought meanwhile
        c.win ? manager().OnWinNextButton() : manager().OnLoseNextButton();
        // The fallback of -1 matches no expected value here, so a key that was never written fails
        // the check instead of passing by its default.
        EXPECT_EQ(store().GetFloat("PlayerCoins", -1), 1000 + paid);
        EXPECT_EQ(store().GetFloat("EnemyCoins", -1), enemyCoins + enemyPaid);
        EXPECT_EQ(store().GetInt("CurrentLevel", -1), c.win ? 8 : 7);
        // The two counters move against each other. From 3 and 2, a win resets the player's to 1
        // and raises the enemy's to 3, while a loss raises the player's to 4 and resets the
        // enemy's to 1.
        EXPECT_EQ(store().GetInt("TrialNumber", -1), c.win ? 1 : 4);
        EXPECT_EQ(store().GetInt("EnemyTrialNumber", -1), c.win ? 3 : 1);
        EXPECT_EQ(store().GetInt("IsLastRoundWin", -1), c.win ? 1 : 0);
        EXPECT_EQ(store().GetInt("tutoCheckPoint", -1), c.checkpointAfter);
        // No frame is stepped after the button, so the requested load is still waiting and the
        // store holds just what leaving wrote.
        EXPECT_TRUE(engine.scenes().PendingLoad());
    }
}

TEST_F(OutcomeTest, BonusWinOffersOnlyContinueWithTheBonusLine)
{
    auto ads = InstallFakeAds(engine);
    LoadEmptyBoard(7);
    // With a chance of 1 the draw cannot be what hides the claim button; the level bonus takes
    // precedence over the video offer.
    balance().SetLevelVideoBonusChance(1);
    balance().hasLevelBonus = true;
    balance().SetLevelBonusMultiply(2);
    manager().WinClaim3xButton->SetActive(true);   // whatever the layout left on
    manager().DecideWinScreen();
    EXPECT_EQ(manager().WinMenuBounsCoinText->text, "Bonus Coin x2");
    EXPECT_TRUE(manager().WinMenuBounsCoinText->gameObject()->activeSelf());
    EXPECT_TRUE(Shown(manager().WinContinueButton));
    EXPECT_FALSE(Shown(manager().WinClaim3xButton));
    EXPECT_FALSE(Shown(manager().WinNoThanksButton));
    ASSERT_FALSE(audio.plays.empty());
    EXPECT_EQ(audio.plays.back().clip, "bonus");
}

TEST_F(OutcomeTest, BonusLineWritesTheMultiplierAsTheDeviceDoes)
{
    KESTREL_REQUIRE_COMMA_LOCALE(locale);
    std::string why;
    std::optional<kestrel::DeviceNumberFormat> comma = kestrel::DeviceNumberFormat::FromLocale(locale.name, &why);
    ASSERT_TRUE(comma) << why;
    // Set before the level loads and the line is written. The multiplier below is 1.5 because a
    // whole number such as 2 would show no decimal sign.
    numberFormat = *comma;
    LoadEmptyBoard(7);
    balance().hasLevelBonus = true;
    balance().SetLevelBonusMultiply(1.5f);
    manager().DecideWinScreen();
    EXPECT_EQ(manager().WinMenuBounsCoinText->text, "Bonus Coin x1,5");
}

TEST_F(OutcomeTest, ClaimOfferNeedsAReadyVideoALaterLevelAndALuckyDraw)
{
    struct Case {
        bool adsReady;
        int level;
        float chance;
        bool claim;
    };
    // The first case meets all three conditions and each other case breaks exactly one, so every
    // condition is shown to be needed. Level 6 qualifies and level 5 does not.
    for (Case c : {Case{true, 6, 1, true}, Case{false, 6, 1, false}, Case{true, 5, 1, false}, Case{true, 6, 0, false}}) {
        SCOPED_TRACE(::testing::Message() << "ready " << c.adsReady << " level " << c.level << " chance " << c.chance);
        auto ads = InstallFakeAds(engine);
        ads->rewardedReady = c.adsReady;
        LoadEmptyBoard(c.level);
        // A bonus win offers no claim at all, so the bonus has to be off for the other conditions
        // to matter.
        balance().hasLevelBonus = false;
        balance().SetLevelVideoBonusChance(c.chance);
        manager().DecideWinScreen();
        EXPECT_EQ(Shown(manager().WinClaim3xButton), c.claim);
        EXPECT_EQ(Shown(manager().WinNoThanksButton), c.claim);
        EXPECT_TRUE(Shown(manager().WinContinueButton));   // the claim is not active in the hidden screen
        // The ads object goes before the next turn installs its own, so no case meets the
        // readiness set by the one before.
        engine.DestroyImmediate(engine.Find("AdsManager"));
    }
}

TEST_F(OutcomeTest, ClaimPaysThreeTimesToThePlayerAndOnceToTheOpponent)
{
    auto ads = InstallFakeAds(engine);
    store().SetFloat("PlayerCoins", 100);
    store().SetFloat("EnemyCoins", 10);
    LoadEmptyBoard(7);
    // The amounts are set by hand, without a battle. The player gets 100 + 3 × 50 = 250 and the
    // opponent 10 + 20 = 30.
    manager().levelEarnCoins = 50;
    manager().levelEarnCoinsEnemy = 20;
    manager().OnWinVideoButton();
    ASSERT_EQ(ads->rewardedShown, std::vector<std::string>{"win"});
    ads->listener = nullptr;   // closed without a reward: nothing is paid
    // Two frames are more than the single frame a granted reward takes, so an unchanged balance
    // means no payment is on its way.
    StepFrames(2);
    EXPECT_EQ(GameManager::PlayerCoins(), 100.0f);
    manager().OnWinVideoButton();
    ads->GrantReward();
    EXPECT_EQ(GameManager::PlayerCoins(), 100.0f);   // paid one frame later
    StepFrames(1);
    EXPECT_EQ(GameManager::PlayerCoins(), 250.0f);
    EXPECT_EQ(GameManager::EnemyCoins(), 30.0f);
    EXPECT_EQ(GameManager::CurrentLevel(), 8);
    EXPECT_EQ(ads->interstitialsShown.size(), 1u);   // level 7 >= the first interstitial level
}

TEST_F(OutcomeTest, LevelDurationIsFirstWrittenAtTheSecondWin)
{
    LoadEmptyBoard(7);
    // The first win has no earlier one to measure from, so it stores only its time.
    manager().UpdateWinTimes();
    EXPECT_FALSE(store().HasKey("LevelDuration"));
    // Kept now, because the second call overwrites the last win time that the difference is taken
    // from.
    const int first = GameManager::LastWinTime();
    EXPECT_GT(first, 0);
    StepFrames(int(3.0 / FRAME));
    manager().UpdateWinTimes();
    EXPECT_EQ(GameManager::LevelDuration(), GameManager::LastWinTime() - first);
    // Win times are whole numbers, so about 3 seconds of play can come out as a difference of 2.
    EXPECT_GE(GameManager::LevelDuration(), 2);
}

TEST_F(OutcomeTest, SetUpPopupsFollowTheirDraws)
{
    struct Case {
        const char* name;
        int level;
        float tryChance, extraChance;
        bool adsReady;
        bool trial, extra;
    };
    // Chances of 0 and 1 settle each draw without a seed. In the first row both are 1 and only the
    // trial shows, so the trial is decided first and shuts out the extra coins.
    const Case cases[] = {
        {"trial first", 6, 1, 1, true, true, false},
        {"extra coins when no trial", 6, 0, 1, true, false, true},
        {"extra coins need a ready video", 6, 0, 1, false, false, false},
        {"the trial does not", 6, 1, 0, false, true, false},
        {"nothing at the first interstitial level", 5, 1, 1, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ads = InstallFakeAds(engine);
        ads->rewardedReady = c.adsReady;
        LoadEmptyBoard(c.level);
        balance().SetTryNewCharacterPopupChance(c.tryChance);
        balance().SetExtraCoinPopupChance(c.extraChance);
        manager().PopupFreeCharacter->SetActive(false);   // whatever the level's own set-up drew
        manager().PopupExtraCoins->SetActive(false);
        manager().CheckShowPopups();
        EXPECT_EQ(Shown(manager().PopupFreeCharacter), c.trial);
        EXPECT_EQ(Shown(manager().PopupExtraCoins), c.extra);
        if (c.extra) {
            // The offer equals the dearer of the two next prices, so it covers either unit: with
            // prices of 500 and 100 it is 500.
            EXPECT_EQ(manager().extraCoins, std::max(GameManager::NextAttackerRequireCoins(),
                                                     GameManager::NextShooterRequireCoins()));
            EXPECT_EQ(manager().ExtraCoinText->text, manager().FormatFloat(manager().extraCoins));
        }
        if (c.trial) {
            ASSERT_TRUE(manager().tryFreePlayer);
            EXPECT_FALSE(GameManager::isPlayerUnlocked(manager().tryFreePlayer->playerId));
            // The offer's card shows the picture although the character is locked.
            EXPECT_TRUE(manager().popupTryNewPlayerScrollItem->thumbnailImage->gameObject()->activeSelf());
        }
        engine.DestroyImmediate(engine.Find("AdsManager"));
    }
}

TEST_F(OutcomeTest, TrialRewardFightsThisLevelOnlyAndExtraCoinsArriveAfterTheDelay)
{
    auto ads = InstallFakeAds(engine);
    store().SetInt("FastForwardSpeed", 2);
    // Starting from zero lets the final balance be compared directly with the extra coins.
    store().SetFloat("PlayerCoins", 0);
    LoadEmptyBoard(6);
    balance().SetTryNewCharacterPopupChance(1);
    manager().CheckShowPopups();
    const int trialId = manager().tryFreePlayer->playerId;
    manager().OnTryNewCharacterConfirmButton();
    EXPECT_EQ(ads->rewardedShown, std::vector<std::string>{"popup_try_character"});
    EXPECT_FALSE(Shown(manager().PopupFreeCharacter));
    ads->GrantReward();
    StepFrames(int(0.15 / FRAME));   // 0.1 × speed 2 = 0.2 s of game time
    EXPECT_TRUE(manager().friends.empty());
    // Together with the step before, 0.25 s have passed, which is beyond the 0.2 s delay, so the
    // unit now stands on the board.
    StepFrames(int(0.1 / FRAME));
    ASSERT_EQ(manager().friends.size(), 1u);
    EXPECT_EQ(manager().friends[0]->playerId, trialId);
    EXPECT_EQ(audio.plays.back().clip, "hit");
    manager().SavePlayerPositions();   // as at battle start: the trial unit is not kept
    // The fallback "?" tells an army stored as empty text from a key that was never written.
    EXPECT_EQ(store().GetString("PlayerPositions", "?"), "");

    // Cleared first, so the amount read below is the one the popup itself works out.
    manager().extraCoins = 0;
    manager().ShowExtraCoinsPopup();
    const float extra = manager().extraCoins;
    manager().OnExtraCoinConfirm();
    EXPECT_EQ(ads->rewardedShown.back(), "popup_extra_coin");
    ads->GrantReward();
    StepFrames(int(0.25 / FRAME));
    EXPECT_EQ(GameManager::PlayerCoins(), extra);
    EXPECT_EQ(manager().PlayerCoinText->text, manager().FormatFloat(extra));
}

TEST_F(OutcomeTest, PopupCloseButtonsHideThem)
{
    LoadEmptyBoard(6);
    manager().PopupExtraCoins->SetActive(true);
    manager().PopupFreeCharacter->SetActive(true);
    manager().OnPopupExtraCoinsClose();
    manager().OnPopupFreeCharacterClose();
    EXPECT_FALSE(Shown(manager().PopupExtraCoins));
    EXPECT_FALSE(Shown(manager().PopupFreeCharacter));
}

}  // namespace
}  // namespace TovikKestrel::testing
