// GameManager: the stored progress keys, the army texts, the tutorial checkpoint army, time stamps
// and the display of amounts.
#include <algorithm>
#include <chrono>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Ui.h"
#include "game/balance/GameBalance.h"
#include "game/match/GameManager.h"
#include "game/match/NumberFormat.h"
#include "game/match/ProgressKeys.h"

namespace TovikKestrel {

namespace Key = ProgressKey;

namespace {

// Save() directly after the write means a setter built on these helpers leaves no value waiting
// for a later flush.
void SetAndFlush(kestrel::PrefsStore& p, const char* key, int v) { p.SetInt(key, v); p.Save(); }
void SetAndFlush(kestrel::PrefsStore& p, const char* key, float v) { p.SetFloat(key, v); p.Save(); }

// Getters pass this as the default of the stored price, so it is worked out at every read: until a
// price has been stored, the result follows the balance object, or the parameter's local default
// while no GameBalance instance exists.
float DefaultShooterPrice()
{
    GameBalance* b = GameBalance::Instance();
    return float(b ? b->DefaultShooterCoin() : BalanceParameter::DefaultShooterCoin.localDefault);
}

float DefaultAttackerPrice()
{
    GameBalance* b = GameBalance::Instance();
    return float(b ? b->DefaultAttackerCoin() : BalanceParameter::DefaultAttackerCoin.localDefault);
}

}  // namespace

kestrel::PrefsStore& GameManager::prefs() { return kestrel::Engine::Current().prefs(); }

int GameManager::CurrentLevel() { return prefs().GetInt(Key::CURRENT_LEVEL, 1); }
void GameManager::SetCurrentLevel(int v) { SetAndFlush(prefs(), Key::CURRENT_LEVEL, v); }
int GameManager::TrialNumber() { return prefs().GetInt(Key::TRIAL_NUMBER, 1); }
// Writes without Save(), unlike most setters here; the value stays pending until something else
// flushes the store. SetEnemyTrialNumber works the same way.
void GameManager::SetTrialNumber(int v) { prefs().SetInt(Key::TRIAL_NUMBER, v); }
int GameManager::EnemyTrialNumber() { return prefs().GetInt(Key::ENEMY_TRIAL_NUMBER, 1); }
void GameManager::SetEnemyTrialNumber(int v) { prefs().SetInt(Key::ENEMY_TRIAL_NUMBER, v); }
float GameManager::PlayerCoins() { return prefs().GetFloat(Key::PLAYER_COINS, 500); }
void GameManager::SetPlayerCoins(float v) { SetAndFlush(prefs(), Key::PLAYER_COINS, v); }
int GameManager::PlayerUnit() { return prefs().GetInt(Key::PLAYER_UNIT, 0); }
void GameManager::SetPlayerUnit(int v) { SetAndFlush(prefs(), Key::PLAYER_UNIT, v); }
float GameManager::EnemyCoins() { return prefs().GetFloat(Key::ENEMY_COINS, 500); }
void GameManager::SetEnemyCoins(float v) { SetAndFlush(prefs(), Key::ENEMY_COINS, v); }
float GameManager::NextShooterRequireCoins()
{
    return prefs().GetFloat(Key::NEXT_SHOOTER_REQUIRE_COINS, DefaultShooterPrice());
}
void GameManager::SetNextShooterRequireCoins(float v) { SetAndFlush(prefs(), Key::NEXT_SHOOTER_REQUIRE_COINS, v); }
float GameManager::NextAttackerRequireCoins()
{
    return prefs().GetFloat(Key::NEXT_ATTACKER_REQUIRE_COINS, DefaultAttackerPrice());
}
void GameManager::SetNextAttackerRequireCoins(float v) { SetAndFlush(prefs(), Key::NEXT_ATTACKER_REQUIRE_COINS, v); }
float GameManager::NextShooterRequireCoins_Enemy()
{
    return prefs().GetFloat(Key::NEXT_SHOOTER_REQUIRE_COINS_ENEMY, DefaultShooterPrice());
}
void GameManager::SetNextShooterRequireCoins_Enemy(float v)
{
    SetAndFlush(prefs(), Key::NEXT_SHOOTER_REQUIRE_COINS_ENEMY, v);
}
float GameManager::NextAttackerRequireCoins_Enemy()
{
    return prefs().GetFloat(Key::NEXT_ATTACKER_REQUIRE_COINS_ENEMY, DefaultAttackerPrice());
}
void GameManager::SetNextAttackerRequireCoins_Enemy(float v)
{
    SetAndFlush(prefs(), Key::NEXT_ATTACKER_REQUIRE_COINS_ENEMY, v);
}
// Ids in one comma-separated text. UnlockNewCharacterEnumerator extends it by appending "," and
// the new id, so the format has to stay the same in both places.
std::string GameManager::UnlockedPlayers()
{
    return prefs().GetString(Key::UNLOCKED_PLAYERS, FIRST_START_UNLOCKED);
}
void GameManager::SetUnlockedPlayers(const std::string& v)
{
    prefs().SetString(Key::UNLOCKED_PLAYERS, v);
    prefs().Save();
}
int GameManager::TutoCheckPoint() { return prefs().GetInt(Key::TUTO_CHECK_POINT, 0); }
void GameManager::SetTutoCheckPointValue(int v) { SetAndFlush(prefs(), Key::TUTO_CHECK_POINT, v); }
// Kept as an integer: a missing key counts as a win, and a stored value other than 1 reads as a
// loss.
bool GameManager::IsLastRoundWin() { return prefs().GetInt(Key::IS_LAST_ROUND_WIN, 1) == 1; }
void GameManager::SetIsLastRoundWin(bool v) { SetAndFlush(prefs(), Key::IS_LAST_ROUND_WIN, v ? 1 : 0); }
int GameManager::LastWinTime() { return prefs().GetInt(Key::LAST_WIN_TIME, 0); }
void GameManager::SetLastWinTime(int v) { SetAndFlush(prefs(), Key::LAST_WIN_TIME, v); }
int GameManager::LevelDuration() { return prefs().GetInt(Key::LEVEL_DURATION, 0); }
void GameManager::SetLevelDuration(int v) { SetAndFlush(prefs(), Key::LEVEL_DURATION, v); }

int GameManager::FastForwardSpeed()
{
    // 0 stands for "not chosen", so it can't be kept as a real speed: after SetFastForwardSpeed(0)
    // this getter returns the balance default again.
    int stored = prefs().GetInt(Key::FAST_FORWARD_SPEED, 0);
    if (stored != 0)
        return stored;
    GameBalance* b = GameBalance::Instance();
    return b ? b->DefaultFastForwardSpeed() : BalanceParameter::DefaultFastForwardSpeed.localDefault;
}
void GameManager::SetFastForwardSpeed(int v) { SetAndFlush(prefs(), Key::FAST_FORWARD_SPEED, v); }

namespace {

// A built-in army (the default, a tutorial checkpoint's) as it has always been stored: without the bar
// after its last piece. Both forms read the same.
std::string BuiltInArmyText(const std::vector<PlayerPos>& army)
{
    std::string text = PlayerPos::ToJson(army);
    // pop_back() on an empty string is undefined, and ToJson gives an empty text for an empty
    // army.
    if (!text.empty())
        text.pop_back();
    return text;
}

// The army as the game saves it: the placed pieces, then the stored pieces it could not place, as
// they were.
std::string ArmyText(const std::vector<PlayerPos>& placed, const std::vector<std::string>& unplaced)
{
    // ToJson already ends its last record with "|", so the unplaced pieces can follow directly.
    // Each of them gets its own bar, which lets ReadPieces cut the saved text at the same places
    // again.
    std::string text = PlayerPos::ToJson(placed);
    for (const std::string& piece : unplaced)
        text += piece + "|";
    return text;
}

}  // namespace

std::string GameManager::DefaultArmyText() const
{
    // The fields are id, row, column: two shooters in row 0 at columns 2 and 3, and an attacker in
    // row 0 at column 1.
    return BuiltInArmyText({{default_shooter_id, 0, 2}, {default_shooter_id, 0, 3}, {default_attacker_id, 0, 1}});
}

std::string GameManager::StoredArmyText(Side side) const
{
    // Both sides fall back to the same default army. The fallback only applies when the key is
    // absent; a stored empty text is read as an army without pieces.
    return prefs().GetString(side == Side::Enemy ? Key::ENEMY_POSITIONS : Key::PLAYER_POSITIONS, DefaultArmyText());
}

// Replaces the whole list of that side. FromJson leaves out unreadable pieces with a warning, so
// the list can be shorter than the stored text, which is not changed here.
void GameManager::LoadPlayerPositions(Side side)
{
    (side == Side::Enemy ? EnemyPositions : PlayerPositions) = PlayerPos::FromJson(StoredArmyText(side));
}

void GameManager::SavePlayerPositions()
{
    // Opened before the first write and held to the end of the function, so both armies, including
    // the two Save() calls, fall within one transaction.
    kestrel::PrefsTransaction bothArmies(prefs());
    // Has to run before the text is built, because ArmyText takes PlayerPositions and
    // UnplacedPlayerPieces as they stand at that moment. The enemy half below depends on the same
    // order.
    UpdatePlayerPositions();
    prefs().SetString(Key::PLAYER_POSITIONS, ArmyText(PlayerPositions, UnplacedPlayerPieces));
    prefs().Save();
    UpdateEnemyPositions();
    prefs().SetString(Key::ENEMY_POSITIONS, ArmyText(EnemyPositions, UnplacedEnemyPieces));
    prefs().Save();
}

// Puts the stored progress back to a fixed state for tutorial checkpoints below 3, and does
// nothing above level 4 or when the detailed tutorial is off. The army goes only into the store:
// PlayerPositions keeps its old content until LoadPlayerPositions runs, so a caller that needs the
// checkpoint's army in memory has to load it afterwards.
void GameManager::LoadCheckPointPlayerPref()
{
    GameBalance* balance = GameBalance::Instance();
    if (!balance || !balance->UseDetailTuto() || CurrentLevel() > 4)
        return;
    const int checkpoint = TutoCheckPoint();
    if (checkpoint >= 3)
        return;
    kestrel::PrefsTransaction restore(prefs());   // coins, prices and army of the checkpoint together
    const std::string oneAttacker = BuiltInArmyText({{default_attacker_id, 0, 2}});
    if (checkpoint <= 0) {
        SetPlayerCoins(0);
        prefs().SetString(Key::PLAYER_POSITIONS, oneAttacker);
    } else if (checkpoint == 1) {
        // The coins equal the shooter price set further down, so the player holds the exact amount
        // for one shooter and nothing over.
        SetPlayerCoins(float(balance->DefaultShooterCoin()));
        prefs().SetString(Key::PLAYER_POSITIONS, oneAttacker);
    } else {
        // Only checkpoint 2 gets here. The army now has an attacker at row 2, column 2 and a
        // shooter at row 0, column 1, and the coins match the price of one more attacker.
        SetPlayerCoins(float(balance->DefaultAttackerCoin()));
        prefs().SetString(Key::PLAYER_POSITIONS,
                          BuiltInArmyText({{default_attacker_id, 2, 2}, {default_shooter_id, 0, 1}}));
    }
    // Both prices go back to their defaults at every checkpoint; a raised price left from earlier
    // play would no longer match the coins given above.
    SetNextShooterRequireCoins(float(balance->DefaultShooterCoin()));
    SetNextAttackerRequireCoins(float(balance->DefaultAttackerCoin()));
    // The label and the buy buttons come last because they depend on the coins and prices written
    // above.
    if (PlayerCoinText)
        PlayerCoinText->text = FormatFloat(PlayerCoins());
    UpdateBuyButtons();
}

int GameManager::GetCurrentTimestamp()
{
    const int now = kestrel::Engine::Current().clock().Timestamp();
    // The stored stamp only moves forward. With 1000 stored and a clock set back to 900, the
    // method returns 900 but the store keeps 1000, so LatestStoredTimestamp() still knows the
    // later time. No Save() follows, so the new stamp waits for the next flush.
    if (now > prefs().GetInt(Key::LATEST_STAMP_TIME, 0))
        prefs().SetInt(Key::LATEST_STAMP_TIME, now);
    return now;
}

// The later of the highest clock reading recorded and the last win; 0 when neither has been
// stored.
int GameManager::LatestStoredTimestamp() { return std::max(prefs().GetInt(Key::LATEST_STAMP_TIME, 0), LastWinTime()); }

std::tm GameManager::GetDateTimeFromTimestamp(int timestamp)
{
    std::time_t t = std::time_t(timestamp);
    std::tm local{};
    // Converts to the device's local time zone. localtime_r fills the caller's struct, whereas
    // localtime may hand out a shared buffer that a later call overwrites.
    localtime_r(&t, &local);
    return local;
}

// The player's stored unit supplies only the suffix and doesn't scale the value: 1500 with unit 3
// gives "1500K".
std::string GameManager::FormatFloat(float value) const { return FormatAmount(value, PlayerUnit()); }

// The namespace qualifier is needed: a plain GetUnitChar(unit) would find this member first and
// call itself without end.
std::string GameManager::GetUnitChar(int unit) { return TovikKestrel::GetUnitChar(unit); }

}  // namespace TovikKestrel
