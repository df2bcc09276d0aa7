// GameManager: what a level pays, the result screens' buttons and the set-up popups.
#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DeviceNumberFormat.h"
#include "engine/ui/Ui.h"
#include "game/balance/GameBalance.h"
#include "game/board/Board.h"
#include "game/board/Grid.h"
#include "game/board/Player.h"
#include "game/match/GameManager.h"
#include "game/match/PlayerScrollItem.h"
#include "services/AdsManager.h"
#include "services/InAppReviewManager.h"
#include "services/StatManager.h"
#include "ui/SoundManager.h"

namespace TovikKestrel {

using TovikSDK::AdsManager;

namespace {

// A ready rewarded video behind an existing facade.
AdsManager* ReadyAds()
{
    // Null covers both a missing facade and a video that is not ready, so callers need to test
    // only the one pointer.
    AdsManager* ads = AdsManager::Existing();
    return ads && ads->IsRewardedAdReady() ? ads : nullptr;
}

}  // namespace

// Sums raw amounts during the level; AdjustEarnedCoins later replaces these sums with what is
// actually paid.
void GameManager::AddEarnedCoins(int amount, Side side)
{
    if (side == Side::Enemy)
        levelEarnCoinsEnemy += float(amount);
    else
        levelEarnCoins += float(amount);
}

// The coins a level pays each side, adjusted by the balance; level 1 pays a fixed amount.
static void AdjustEarnedCoins(GameManager& gm, bool isPlayerWin)
{
    // Without a balance both raw sums stay as they are, and the result buttons pay them
    // unadjusted.
    GameBalance* balance = GameBalance::Instance();
    if (!balance)
        return;
    // The early return leaves the opponent's sum unadjusted on level 1; only the player's pay is
    // fixed, at the attacker amount for a win and the shooter amount for a loss.
    if (GameManager::CurrentLevel() == 1) {
        gm.levelEarnCoins = float(isPlayerWin ? balance->DefaultAttackerCoin() : balance->DefaultShooterCoin());
        return;
    }
    // The result overwrites its own input, so this may run only once per level: a second run would
    // adjust an already adjusted amount.
    gm.levelEarnCoins = balance->AdjustLevelEarnedCoins(gm.levelEarnCoins, GameManager::NextAttackerRequireCoins(),
                                                        GameManager::NextShooterRequireCoins(), Side::Friend, isPlayerWin,
                                                        GameManager::TrialNumber());
    // The win flag means the player's win here too, although the side is the opponent's.
    gm.levelEarnCoinsEnemy = balance->AdjustLevelEarnedCoins(
        gm.levelEarnCoinsEnemy, GameManager::NextAttackerRequireCoins_Enemy(),
        GameManager::NextShooterRequireCoins_Enemy(), Side::Enemy, isPlayerWin, GameManager::EnemyTrialNumber());
}

void GameManager::ComputeWinCoins() { AdjustEarnedCoins(*this, true); }

void GameManager::ComputeLoseCoins() { AdjustEarnedCoins(*this, false); }

void GameManager::UpdateWinTimes()
{
    const int now = GetCurrentTimestamp();
    kestrel::PrefsTransaction winTimes(prefs());
    // A last win time of 0 means none is stored, so the first win records no duration. The old
    // time must be read before it is overwritten: a last win at 1000 and now 1090 give a duration
    // of 90.
    if (LastWinTime() != 0)
        SetLevelDuration(now - LastWinTime());
    SetLastWinTime(now);
    GameBalance* balance = GameBalance::Instance();
    // CurrentLevel is still the level just won, because WinNextLevel raises it only when the
    // player leaves the screen.
    if (balance && CurrentLevel() >= balance->FirstRateUsLevel())
        TovikSDK::InAppReviewManager::Instance()->RequestReview();
}

void GameManager::DecideWinScreen()
{
    GameBalance* balance = GameBalance::Instance();
    const bool ready = ReadyAds() != nullptr;
    bool offer = false;
    // Strictly above the first interstitial level, while WinNextLevel shows its ad from that level
    // on. At lower levels no number is drawn and the offer stays off.
    if (balance && CurrentLevel() > balance->FirstInterstitialLevel())
        offer = engine().random().Value() < balance->LevelVideoBonusChance();
    auto show = [](const kestrel::Ref<kestrel::GameObject>& o, bool on) {
        if (o)
            o->SetActive(on);
    };
    // A bonus level returns from this branch, so the bonus and the triple-coin offer never appear
    // together.
    if (balance && balance->hasLevelBonus) {
        if (WinMenuBounsCoinText) {
            WinMenuBounsCoinText->gameObject()->SetActive(true);
            WinMenuBounsCoinText->text = "Bonus Coin x" + kestrel::DeviceNumberFormat::Of(&engine()).FormatDecimal(balance->LevelBonusMultiply());
        }
        SoundManager::Play(&SoundManager::bonusSound);
        show(WinContinueButton, true);
        show(WinNoThanksButton, false);
        show(WinClaim3xButton, false);
        return;
    }
    show(WinNoThanksButton, ready && offer);
    // Must come before the continue button's test, which reads this button's state.
    // activeInHierarchy also depends on the parents, so under an inactive parent it reads false
    // even when the button was just switched on.
    show(WinClaim3xButton, ready && offer);
    // Decided while the win screen is still hidden, as the designers' layout expects.
    show(WinContinueButton, !(WinClaim3xButton && WinClaim3xButton->activeInHierarchy()));
}

void GameManager::OnWinNextButton()
{
    kestrel::PrefsTransaction leaving(prefs());   // the pay and the next level, or neither
    SetPlayerCoins(PlayerCoins() + levelEarnCoins);
    SetEnemyCoins(EnemyCoins() + levelEarnCoinsEnemy);
    WinNextLevel();
}

// Without a ready video nothing happens and the win screen stays as it is.
void GameManager::OnWinVideoButton() { ShowRewardedVideo("win", &GameManager::OnWinVideoButtonRewarded); }

bool GameManager::ShowRewardedVideo(const char* location, void (GameManager::*rewarded)())
{
    AdsManager* ads = ReadyAds();
    if (!ads)
        return false;
    // The ads facade outlives the scene: the reward holds the controller by handle.
    kestrel::Ref<GameManager> self(this);
    // Set before the video is shown, so the reward is already in place when it ends.
    ads->setVideoRewardedListener([self, rewarded] {
        if (GameManager* gm = self.Get())
            (gm->*rewarded)();
    });
    ads->ShowRewardedAd(location);
    return true;
}

void GameManager::OnWinVideoButtonRewarded() { StartRoutine(OnWinVideoButtonRewardedIEnumerator()); }

kestrel::Routine GameManager::OnWinVideoButtonRewardedIEnumerator()
{
    // The ad callback only starts this routine; the pay and the scene reload happen a frame later,
    // outside that callback.
    co_await kestrel::WaitForFrame();
    kestrel::PrefsTransaction leaving(prefs());
    // This replaces the continue button's pay and does not add to it: 20 earned coins give 60 in
    // all. The opponent still gets its single amount.
    SetPlayerCoins(PlayerCoins() + 3 * levelEarnCoins);
    SetEnemyCoins(EnemyCoins() + levelEarnCoinsEnemy);
    WinNextLevel();
}

void GameManager::WinNextLevel()
{
    kestrel::PrefsTransaction leaving(prefs());
    // The else keeps one win to one step: checkpoint 1 becomes 2 and does not run on to 3.
    // Checkpoint 0 is left alone here; a loss moves it to 1.
    if (TutoCheckPoint() == 1)
        SetTutoCheckPoint(2);
    else if (TutoCheckPoint() == 2)
        SetTutoCheckPoint(3);
    // Logged before the level and trial number change, so the event carries the level just
    // finished and the trial that won it.
    TovikSDK::StatManager::LogFinishLevel("", CurrentLevel(), true, TrialNumber());
    GameBalance* balance = GameBalance::Instance();
    if (AdsManager* ads = AdsManager::Existing(); ads && balance && CurrentLevel() >= balance->FirstInterstitialLevel())
        ads->ShowInterstitial();
    SetCurrentLevel(CurrentLevel() + 1);
    // The winner's trial count restarts and the loser's grows: trials 3 and 1 become 1 and 2 after
    // a win. OnLoseNextButton does the reverse.
    SetTrialNumber(1);
    SetEnemyTrialNumber(EnemyTrialNumber() + 1);
    SetIsLastRoundWin(true);
    ReloadScene();
}

void GameManager::OnLoseNextButton()
{
    kestrel::PrefsTransaction leaving(prefs());   // the pay and the trial counts, or neither
    SetPlayerCoins(PlayerCoins() + levelEarnCoins);
    SetEnemyCoins(EnemyCoins() + levelEarnCoinsEnemy);
    if (TutoCheckPoint() == 0)
        SetTutoCheckPoint(1);
    SetTrialNumber(TrialNumber() + 1);
    SetEnemyTrialNumber(1);
    SetIsLastRoundWin(false);
    // A loss leaves the level number as it is, so the same level is played again after the reload.
    TovikSDK::StatManager::LogFinishLevel("", CurrentLevel(), false);
    GameBalance* balance = GameBalance::Instance();
    if (AdsManager* ads = AdsManager::Existing(); ads && balance && CurrentLevel() >= balance->FirstInterstitialLevel())
        ads->ShowInterstitial();
    ReloadScene();
}

void GameManager::SetTutoCheckPoint(int checkpoint)
{
    SetTutoCheckPointValue(checkpoint);
    if (TutoCheckPoint() == 3)
        TovikSDK::StatManager::LogSimpleEvent("ns_tuto_complete");
}

void GameManager::CheckShowPopups()
{
    // At most one offer opens, and the coin offer draws only after the character offer is
    // declined. With chances of 0.5 and 0.4 and both otherwise possible, coins come up in about
    // 0.5 * 0.4 = 0.2 of the cases.
    if (ShouldShowTryNewCharacterPopup())
        ShowTryNewCharacterPopup();
    else if (ShouldShowExtraCoinsPopup())
        ShowExtraCoinsPopup();
}

bool GameManager::ShouldShowTryNewCharacterPopup()
{
    GameBalance* balance = GameBalance::Instance();
    // The reward puts a unit on the board, so a full board (-1) rules the offer out.
    if (!balance || GetEmptyPlayerGrid(Side::Friend) == -1)
        return false;
    if (CurrentLevel() <= balance->FirstInterstitialLevel())
        return false;
    // With every character unlocked there is nothing to try.
    const bool anyLocked = std::any_of(playerTemplates.begin(), playerTemplates.end(),
                                       [](const auto& t) { return t && !isPlayerUnlocked(t->playerId); });
    if (!anyLocked)
        return false;
    const float r = engine().random().Value();
    kestrel::Log::Info("ShouldShowTryNewCharacterPopup rand = " + std::to_string(r));
    return r < balance->TryNewCharacterPopupChance();
}

void GameManager::ShowTryNewCharacterPopup()
{
    std::vector<Player*> locked;
    for (const auto& t : playerTemplates)
        if (t && !isPlayerUnlocked(t->playerId))
            locked.push_back(t.Get());
    if (locked.empty())
        return;
    // Relies on Range leaving out its upper bound: three locked templates give indexes 0 to 2. The
    // empty list was turned away above.
    Player* pick = locked[engine().random().Range(0, int(locked.size()))];
    tryFreePlayer = pick;
    if (PlayerScrollItem* card = popupTryNewPlayerScrollItem.Get())
        card->Init(pick->playerId, pick->thumbnail, pick->attack, pick->health, pick->playerName,
                   PlayerScrollItem::Portrait::Always);
    if (PopupFreeCharacter)
        PopupFreeCharacter->SetActive(true);
}

bool GameManager::ShouldShowExtraCoinsPopup()
{
    GameBalance* balance = GameBalance::Instance();
    if (!ReadyAds() || !balance)
        return false;
    if (CurrentLevel() <= balance->FirstInterstitialLevel())
        return false;
    const float r = engine().random().Value();
    kestrel::Log::Info("ShouldShowExtraCoinsPopup rand = " + std::to_string(r));
    return r < balance->ExtraCoinPopupChance();
}

void GameManager::ShowExtraCoinsPopup()
{
    if (PopupExtraCoins)
        PopupExtraCoins->SetActive(true);
    // The dearer price covers either unit: prices 120 and 150 offer 150. The value is kept in the
    // field so that the reward pays the amount shown.
    extraCoins = std::max(NextAttackerRequireCoins(), NextShooterRequireCoins());
    if (ExtraCoinText)
        ExtraCoinText->text = FormatFloat(extraCoins);
}

void GameManager::OnExtraCoinConfirm()
{
    // Without a ready video the offer stays open, and the player can try again or close it.
    if (!ShowRewardedVideo("popup_extra_coin", &GameManager::ExtraCoinRewared))
        return;
    if (PopupExtraCoins)
        PopupExtraCoins->SetActive(false);
}

void GameManager::ExtraCoinRewared() { StartRoutine(ExtraCoinRewaredEnumerator()); }

kestrel::Routine GameManager::ExtraCoinRewaredEnumerator()
{
    // The wait is in game time: at speed x3 it lasts 0.3 game seconds, which is 0.1 real seconds
    // while the time scale is 3.
    co_await kestrel::WaitForSeconds(SpeedScaledSeconds(0.1f));
    kestrel::PrefsTransaction grant(prefs());
    SetPlayerCoins(PlayerCoins() + extraCoins);
    if (PlayerCoinText)
        PlayerCoinText->text = FormatFloat(PlayerCoins());
    SoundManager::Play(&SoundManager::hitSound);
    UpdateBuyButtons();   // the new coins may buy a unit
}

void GameManager::OnTryNewCharacterConfirmButton()
{
    if (!ShowRewardedVideo("popup_try_character", &GameManager::TryNewCharacterRewarded))
        return;
    // Only the card is hidden; tryFreePlayer stays set because the reward reads it after the
    // video.
    if (PopupFreeCharacter)
        PopupFreeCharacter->SetActive(false);
}

void GameManager::TryNewCharacterRewarded()
{
    // Looked up again because the board may have filled since the offer was made; with no free
    // cell nothing is granted.
    const int gridId = GetEmptyPlayerGrid(Side::Friend);
    if (gridId == -1)
        return;
    StartRoutine(TryNewCharacterRewardedIEnumerator(gridId));
}

kestrel::Routine GameManager::TryNewCharacterRewardedIEnumerator(int gridId)
{
    co_await kestrel::WaitForSeconds(SpeedScaledSeconds(0.1f));
    Player* trial = tryFreePlayer.Get();
    if (!trial)
        co_return;
    // The cell was free when the reward came; a unit bought since may stand on it now.
    if (Grid* cell = board ? board->GridAt(gridId, Side::Friend) : nullptr; cell && cell->player)
        gridId = GetEmptyPlayerGrid(Side::Friend);
    // The second lookup can fail too, if the last free cell was taken during the wait.
    if (gridId == -1)
        co_return;
    // AddPlayer makes the unit on the board and AddPlayerPosition records it in the stored army.
    // Both need the same cell, or the next load would place the unit elsewhere.
    AddPlayer(trial->playerId, gridId, Side::Friend);
    AddPlayerPosition(trial->playerId, gridId);
    SoundManager::Play(&SoundManager::hitSound);
    UpdateBuyButtons();
}

void GameManager::OnPopupExtraCoinsClose()
{
    if (PopupExtraCoins)
        PopupExtraCoins->SetActive(false);
}

void GameManager::OnPopupFreeCharacterClose()
{
    if (PopupFreeCharacter)
        PopupFreeCharacter->SetActive(false);
}

}  // namespace TovikKestrel
