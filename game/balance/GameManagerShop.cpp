// GameManager: the balance steps the controller owns (coin rescaling, mode-1 first costs) and the shop.
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/balance/BalanceMath.h"
#include "game/balance/GameBalance.h"
#include "game/match/GameManager.h"
#include "services/AdsManager.h"
#include "ui/SoundManager.h"

namespace TovikKestrel {

void GameManager::AdjustPlayerUnit()
{
    if (PlayerCoins() < 100000)
        return;
    // Each amount: V / 1000 + 0.5 in single precision, rounded half to even in single precision.
    auto rescale = [](float v) { return RoundHalfEvenFloat(v / 1000.0f + 0.5f); };
    SetPlayerCoins(rescale(PlayerCoins()));
    SetNextAttackerRequireCoins(rescale(NextAttackerRequireCoins()));
    SetNextShooterRequireCoins(rescale(NextShooterRequireCoins()));
    SetEnemyCoins(rescale(EnemyCoins()));
    SetNextAttackerRequireCoins_Enemy(rescale(NextAttackerRequireCoins_Enemy()));
    SetNextShooterRequireCoins_Enemy(rescale(NextShooterRequireCoins_Enemy()));
    SetPlayerUnit(PlayerUnit() + 3);
}

void GameManager::ApplyModeOneFirstCosts()
{
    GameBalance* balance = GameBalance::Instance();
    if (!balance || balance->EnemyHealthMode() != 1)
        return;
    const float exponent = float(CurrentLevel() - 1);
    SetNextAttackerRequireCoins(
        float(RoundToInt32(std::pow(balance->NextRequireFactor(), exponent) * float(balance->DefaultAttackerCoin()))));
    SetNextShooterRequireCoins(
        float(RoundToInt32(std::pow(balance->NextRequireFactor(), exponent) * float(balance->DefaultShooterCoin()))));
}

namespace {

void SetShown(const kestrel::Ref<kestrel::GameObject>& button, bool shown)
{
    if (kestrel::GameObject* o = button.Get())
        o->SetActive(shown);
}

bool RewardedAdReady()
{
    TovikSDK::AdsManager* ads = TovikSDK::AdsManager::Existing();
    return ads && ads->IsRewardedAdReady();
}

void PlayNewPlayerSound()
{
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlayOneShot(sound->newPlayerSound);
}

float NextCost(float cost)
{
    if (GameBalance* balance = GameBalance::Instance())
        return balance->getNextRequiredCoins(cost);
    kestrel::Log::Warning("GameManager: no balance object; the unit cost " + std::to_string(cost) + " stays");
    return cost;
}

}  // namespace

// A kind shows its coin button when affordable, else its video button when an ad is ready and the
// level allows a free unit, else nothing.
void GameManager::UpdateBuyButtons()
{
    const float shooterCost = NextShooterRequireCoins();
    const float attackerCost = NextAttackerRequireCoins();
    if (ShooterCoinText)
        ShooterCoinText->text = FormatFloat(shooterCost);
    if (AttackerCoinText)
        AttackerCoinText->text = FormatFloat(attackerCost);
    const bool adReady = RewardedAdReady();
    const float coins = PlayerCoins();
    SetShown(ShooterButtonCoin, coins >= shooterCost);
    SetShown(ShooterButtonVideo, coins < shooterCost && adReady && _isAllowBuyFreeCharacter);
    SetShown(AttackerButtonCoin, coins >= attackerCost);
    SetShown(AttackerButtonVideo, coins < attackerCost && adReady && _isAllowBuyFreeCharacter);
}

// The balance is not checked: the coin button is shown only when it suffices, and the simulator,
// which skips the button, checks it itself.
void GameManager::OnAttackerButtonCoin()
{
    const int cell = GetEmptyPlayerGrid(false);
    if (cell == -1)
        return;
    AddPlayer(default_attacker_id, cell, false);
    AddPlayerPosition(default_attacker_id, cell, false);
    SetPlayerCoins(PlayerCoins() - NextAttackerRequireCoins());
    if (PlayerCoinText)
        PlayerCoinText->text = FormatFloat(PlayerCoins());
    SetNextAttackerRequireCoins(NextCost(NextAttackerRequireCoins()));
    UpdateBuyButtons();
    SavePlayerPositions();
    PlayNewPlayerSound();
}

void GameManager::OnShooterButtonCoin()
{
    const int cell = GetEmptyPlayerGrid(false);
    if (cell == -1)
        return;
    AddPlayer(default_shooter_id, cell, false);
    AddPlayerPosition(default_shooter_id, cell, false);
    SetPlayerCoins(PlayerCoins() - NextShooterRequireCoins());
    if (PlayerCoinText)
        PlayerCoinText->text = FormatFloat(PlayerCoins());
    SetNextShooterRequireCoins(NextCost(NextShooterRequireCoins()));
    UpdateBuyButtons();
    SavePlayerPositions();
    PlayNewPlayerSound();
}

// The ads facade outlives the scene, so the reward callback holds the controller by handle and does
// nothing once it is gone.
void GameManager::OnAttackerButtonVideo()
{
    if (GetEmptyPlayerGrid(false) == -1)
        return;
    TovikSDK::AdsManager* ads = TovikSDK::AdsManager::Existing();
    if (!ads || !ads->IsRewardedAdReady())
        return;
    kestrel::Ref<GameManager> self(this);
    ads->setVideoRewardedListener([self] {
        if (GameManager* gm = self.Get())
            gm->OnAttackerButtonVideoRewarded();
    });
    ads->ShowRewardedAd("buy_attacker");
}

void GameManager::OnShooterButtonVideo()
{
    if (GetEmptyPlayerGrid(false) == -1)
        return;
    TovikSDK::AdsManager* ads = TovikSDK::AdsManager::Existing();
    if (!ads || !ads->IsRewardedAdReady())
        return;
    kestrel::Ref<GameManager> self(this);
    ads->setVideoRewardedListener([self] {
        if (GameManager* gm = self.Get())
            gm->OnShooterButtonVideoRewarded();
    });
    ads->ShowRewardedAd("buy_shooter");
}

void GameManager::OnAttackerButtonVideoRewarded() { StartRoutine(AttackerVideoRewardedRoutine()); }

void GameManager::OnShooterButtonVideoRewarded() { StartRoutine(ShooterVideoRewardedRoutine()); }

// A granted unit costs nothing and leaves the price alone. It ends the level's free offer, and the
// buttons are refreshed at once so that both video buttons go.
kestrel::Routine GameManager::AttackerVideoRewardedRoutine()
{
    co_await kestrel::WaitForFrame();
    const int cell = GetEmptyPlayerGrid(false);
    if (cell == -1)
        co_return;   // the half filled while the ad played: the reward is lost
    AddPlayer(default_attacker_id, cell, false);
    AddPlayerPosition(default_attacker_id, cell, false);
    PlayNewPlayerSound();
    SavePlayerPositions();
    _isAllowBuyFreeCharacter = false;
    UpdateBuyButtons();
}

kestrel::Routine GameManager::ShooterVideoRewardedRoutine()
{
    co_await kestrel::WaitForSeconds(float(FastForwardSpeed()) * 0.1f);
    const int cell = GetEmptyPlayerGrid(false);
    if (cell == -1)
        co_return;
    AddPlayer(default_shooter_id, cell, false);
    AddPlayerPosition(default_shooter_id, cell, false);
    PlayNewPlayerSound();
    SavePlayerPositions();
    _isAllowBuyFreeCharacter = false;
    UpdateBuyButtons();
}

}  // namespace TovikKestrel
