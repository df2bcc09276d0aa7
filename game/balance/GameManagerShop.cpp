// GameManager: the balance steps the controller owns (coin rescaling, mode-1 first costs) and the shop.
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Ui.h"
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
    // Six amounts and the exponent change together: a kill between them would lose a thousandfold.
    kestrel::PrefsTransaction rescaling(prefs());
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
    kestrel::PrefsTransaction firstCosts(prefs());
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

namespace {

// One kind of unit as the shop sells it: its id and the stored price the player pays.
struct ShopKind {
    int id;
    float (*cost)();
    void (*setCost)(float);
};

ShopKind AttackerKind(const GameManager& gm)
{
    return {gm.default_attacker_id, &GameManager::NextAttackerRequireCoins, &GameManager::SetNextAttackerRequireCoins};
}

ShopKind ShooterKind(const GameManager& gm)
{
    return {gm.default_shooter_id, &GameManager::NextShooterRequireCoins, &GameManager::SetNextShooterRequireCoins};
}

// The balance is not checked: the coin button is shown only when it suffices, and the simulator,
// which skips the button, checks it itself.
void BuyWithCoins(GameManager& gm, const ShopKind& kind)
{
    const int cell = gm.GetEmptyPlayerGrid(Side::Friend);
    if (cell == -1)
        return;
    kestrel::PrefsTransaction purchase(kestrel::Engine::Current().prefs());   // coins, price and army at once
    gm.AddPlayer(kind.id, cell, Side::Friend);
    gm.AddPlayerPosition(kind.id, cell);
    GameManager::SetPlayerCoins(GameManager::PlayerCoins() - kind.cost());
    if (gm.PlayerCoinText)
        gm.PlayerCoinText->text = gm.FormatFloat(GameManager::PlayerCoins());
    kind.setCost(NextCost(kind.cost()));
    gm.UpdateBuyButtons();
    gm.SavePlayerPositions();
    PlayNewPlayerSound();
}

void BuyWithVideo(GameManager& gm, const char* location, void (GameManager::*rewarded)())
{
    if (gm.GetEmptyPlayerGrid(Side::Friend) != -1)
        gm.ShowRewardedVideo(location, rewarded);
}

// A granted unit costs nothing and leaves the price alone. It ends the level's free offer, but the
// buttons are not refreshed: the video button stays until the next refresh (a coin purchase or the
// next level), so a second rewarded unit can be had in the same level.
void GrantRewardedUnit(GameManager& gm, int id)
{
    const int cell = gm.GetEmptyPlayerGrid(Side::Friend);
    if (cell == -1)
        return;   // the half filled while the ad played: the reward is lost
    kestrel::PrefsTransaction grant(kestrel::Engine::Current().prefs());
    gm.AddPlayer(id, cell, Side::Friend);
    gm.AddPlayerPosition(id, cell);
    PlayNewPlayerSound();
    gm.SavePlayerPositions();
    gm._isAllowBuyFreeCharacter = false;
}

}  // namespace

void GameManager::OnAttackerButtonCoin() { BuyWithCoins(*this, AttackerKind(*this)); }

void GameManager::OnShooterButtonCoin() { BuyWithCoins(*this, ShooterKind(*this)); }

void GameManager::OnAttackerButtonVideo() { BuyWithVideo(*this, "buy_attacker", &GameManager::OnAttackerButtonVideoRewarded); }

void GameManager::OnShooterButtonVideo() { BuyWithVideo(*this, "buy_shooter", &GameManager::OnShooterButtonVideoRewarded); }

void GameManager::OnAttackerButtonVideoRewarded() { StartRoutine(AttackerVideoRewardedRoutine()); }

void GameManager::OnShooterButtonVideoRewarded() { StartRoutine(ShooterVideoRewardedRoutine()); }

kestrel::Routine GameManager::AttackerVideoRewardedRoutine()
{
    co_await kestrel::WaitForFrame();
    GrantRewardedUnit(*this, default_attacker_id);
}

// The shooter's grant comes later the faster the game runs.
kestrel::Routine GameManager::ShooterVideoRewardedRoutine()
{
    co_await kestrel::WaitForSeconds(SpeedScaledSeconds(0.1f));
    GrantRewardedUnit(*this, default_shooter_id);
}

}  // namespace TovikKestrel
