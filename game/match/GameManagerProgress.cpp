// GameManager: the stored progress keys, the army texts, the tutorial checkpoint army, time stamps
// and the display of amounts.
#include <algorithm>
#include <chrono>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/balance/GameBalance.h"
#include "game/match/GameManager.h"
#include "game/match/NumberFormat.h"

namespace TovikKestrel {
namespace {

void SetAndFlush(kestrel::PrefsStore& p, const char* key, int v) { p.SetInt(key, v); p.Save(); }
void SetAndFlush(kestrel::PrefsStore& p, const char* key, float v) { p.SetFloat(key, v); p.Save(); }

float DefaultShooterPrice()
{
    GameBalance* b = GameBalance::Instance();
    return b ? float(b->DefaultShooterCoin()) : 100.0f;
}

float DefaultAttackerPrice()
{
    GameBalance* b = GameBalance::Instance();
    return b ? float(b->DefaultAttackerCoin()) : 500.0f;
}

}  // namespace

kestrel::PrefsStore& GameManager::prefs() { return kestrel::Engine::Current().prefs(); }

int GameManager::CurrentLevel() { return prefs().GetInt("CurrentLevel", 1); }
void GameManager::SetCurrentLevel(int v) { SetAndFlush(prefs(), "CurrentLevel", v); }
int GameManager::TrialNumber() { return prefs().GetInt("TrialNumber", 1); }
void GameManager::SetTrialNumber(int v) { prefs().SetInt("TrialNumber", v); }
int GameManager::EnemyTrialNumber() { return prefs().GetInt("EnemyTrialNumber", 1); }
void GameManager::SetEnemyTrialNumber(int v) { prefs().SetInt("EnemyTrialNumber", v); }
float GameManager::PlayerCoins() { return prefs().GetFloat("PlayerCoins", 500); }
void GameManager::SetPlayerCoins(float v) { SetAndFlush(prefs(), "PlayerCoins", v); }
int GameManager::PlayerUnit() { return prefs().GetInt("PlayerUnit", 0); }
void GameManager::SetPlayerUnit(int v) { SetAndFlush(prefs(), "PlayerUnit", v); }
float GameManager::EnemyCoins() { return prefs().GetFloat("EnemyCoins", 500); }
void GameManager::SetEnemyCoins(float v) { SetAndFlush(prefs(), "EnemyCoins", v); }
float GameManager::NextShooterRequireCoins() { return prefs().GetFloat("NextShooterRequireCoins", DefaultShooterPrice()); }
void GameManager::SetNextShooterRequireCoins(float v) { SetAndFlush(prefs(), "NextShooterRequireCoins", v); }
float GameManager::NextAttackerRequireCoins() { return prefs().GetFloat("NextAttackerRequireCoins", DefaultAttackerPrice()); }
void GameManager::SetNextAttackerRequireCoins(float v) { SetAndFlush(prefs(), "NextAttackerRequireCoins", v); }
float GameManager::NextShooterRequireCoins_Enemy()
{
    return prefs().GetFloat("NextShooterRequireCoins_Enemy", DefaultShooterPrice());
}
void GameManager::SetNextShooterRequireCoins_Enemy(float v) { SetAndFlush(prefs(), "NextShooterRequireCoins_Enemy", v); }
float GameManager::NextAttackerRequireCoins_Enemy()
{
    return prefs().GetFloat("NextAttackerRequireCoins_Enemy", DefaultAttackerPrice());
}
void GameManager::SetNextAttackerRequireCoins_Enemy(float v) { SetAndFlush(prefs(), "NextAttackerRequireCoins_Enemy", v); }
std::string GameManager::UnlockedPlayers()
{
    return prefs().GetString("UnlockedPlayers", FIRST_START_UNLOCKED);
}
void GameManager::SetUnlockedPlayers(const std::string& v)
{
    prefs().SetString("UnlockedPlayers", v);
    prefs().Save();
}
int GameManager::TutoCheckPoint() { return prefs().GetInt("tutoCheckPoint", 0); }
void GameManager::SetTutoCheckPointValue(int v) { SetAndFlush(prefs(), "tutoCheckPoint", v); }
bool GameManager::IsLastRoundWin() { return prefs().GetInt("IsLastRoundWin", 1) == 1; }
void GameManager::SetIsLastRoundWin(bool v) { SetAndFlush(prefs(), "IsLastRoundWin", v ? 1 : 0); }
int GameManager::LastWinTime() { return prefs().GetInt("LastWinTime", 0); }
void GameManager::SetLastWinTime(int v) { SetAndFlush(prefs(), "LastWinTime", v); }
int GameManager::LevelDuration() { return prefs().GetInt("LevelDuration", 0); }
void GameManager::SetLevelDuration(int v) { SetAndFlush(prefs(), "LevelDuration", v); }

int GameManager::FastForwardSpeed()
{
    int stored = prefs().GetInt("FastForwardSpeed", 0);
    if (stored != 0)
        return stored;
    GameBalance* b = GameBalance::Instance();
    return b ? b->DefaultFastForwardSpeed() : 2;
}
void GameManager::SetFastForwardSpeed(int v) { SetAndFlush(prefs(), "FastForwardSpeed", v); }

std::string GameManager::DefaultArmyText() const
{
    const std::string s = std::to_string(default_shooter_id);
    const std::string a = std::to_string(default_attacker_id);
    return "{\"playerId\":" + s + ",\"row\":0,\"col\":2}|{\"playerId\":" + s + ",\"row\":0,\"col\":3}|{\"playerId\":" +
           a + ",\"row\":0,\"col\":1}";
}

std::string GameManager::StoredArmyText(bool isEnemy) const
{
    return prefs().GetString(isEnemy ? "EnemyPositions" : "PlayerPositions", DefaultArmyText());
}

void GameManager::LoadPlayerPositions(bool isEnemy)
{
    (isEnemy ? EnemyPositions : PlayerPositions) = PlayerPos::FromJson(StoredArmyText(isEnemy));
}

namespace {

std::string ArmyText(const std::vector<PlayerPos>& placed, const std::vector<std::string>& unplaced)
{
    std::string text = PlayerPos::ToJson(placed);
    for (const std::string& piece : unplaced)
        text += piece + "|";
    return text;
}

}  // namespace

void GameManager::SavePlayerPositions()
{
    kestrel::PrefsTransaction bothArmies(prefs());
    UpdatePlayerPositions();
    prefs().SetString("PlayerPositions", ArmyText(PlayerPositions, UnplacedPlayerPieces));
    prefs().Save();
    UpdateEnemyPositions();
    prefs().SetString("EnemyPositions", ArmyText(EnemyPositions, UnplacedEnemyPieces));
    prefs().Save();
}

void GameManager::LoadCheckPointPlayerPref()
{
    GameBalance* balance = GameBalance::Instance();
    if (!balance || !balance->UseDetailTuto() || CurrentLevel() > 4)
        return;
    const int checkpoint = TutoCheckPoint();
    if (checkpoint >= 3)
        return;
    kestrel::PrefsTransaction restore(prefs());   // coins, prices and army of the checkpoint together
    const std::string a = std::to_string(default_attacker_id);
    const std::string s = std::to_string(default_shooter_id);
    const std::string oneAttacker = "{\"playerId\":" + a + ",\"row\":0,\"col\":2}";
    if (checkpoint <= 0) {
        SetPlayerCoins(0);
        prefs().SetString("PlayerPositions", oneAttacker);
    } else if (checkpoint == 1) {
        SetPlayerCoins(float(balance->DefaultShooterCoin()));
        prefs().SetString("PlayerPositions", oneAttacker);
    } else {
        SetPlayerCoins(float(balance->DefaultAttackerCoin()));
        prefs().SetString("PlayerPositions", "{\"playerId\":" + a + ",\"row\":2,\"col\":2}|{\"playerId\":" + s +
                                                 ",\"row\":0,\"col\":1}");
    }
    SetNextShooterRequireCoins(float(balance->DefaultShooterCoin()));
    SetNextAttackerRequireCoins(float(balance->DefaultAttackerCoin()));
    if (PlayerCoinText)
        PlayerCoinText->text = FormatFloat(PlayerCoins());
    UpdateBuyButtons();
}

int GameManager::GetCurrentTimestamp()
{
    const int now = kestrel::Engine::Current().clock().Timestamp();
    if (now > prefs().GetInt("LatestStampTime", 0))
        prefs().SetInt("LatestStampTime", now);
    return now;
}

int GameManager::LatestStoredTimestamp() { return std::max(prefs().GetInt("LatestStampTime", 0), LastWinTime()); }

std::tm GameManager::GetDateTimeFromTimestamp(int timestamp)
{
    std::time_t t = std::time_t(timestamp);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

std::string GameManager::FormatFloat(float value) const { return FormatAmount(value, PlayerUnit()); }

std::string GameManager::GetUnitChar(int unit) { return TovikKestrel::GetUnitChar(unit); }

}  // namespace TovikKestrel
