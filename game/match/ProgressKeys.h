#pragma once
// The keys under which the match controller stores the player's progress. The texts are what the
// store holds on every device, so they never change; everything that names a progress key (the
// match controller, the simulator's reset of a run) names it through these.
namespace TovikKestrel::ProgressKey {

inline constexpr const char* CURRENT_LEVEL = "CurrentLevel";
inline constexpr const char* TRIAL_NUMBER = "TrialNumber";
inline constexpr const char* ENEMY_TRIAL_NUMBER = "EnemyTrialNumber";
inline constexpr const char* PLAYER_COINS = "PlayerCoins";
inline constexpr const char* PLAYER_UNIT = "PlayerUnit";   // the unit step of the coin display
inline constexpr const char* ENEMY_COINS = "EnemyCoins";
inline constexpr const char* NEXT_SHOOTER_REQUIRE_COINS = "NextShooterRequireCoins";
inline constexpr const char* NEXT_ATTACKER_REQUIRE_COINS = "NextAttackerRequireCoins";
inline constexpr const char* NEXT_SHOOTER_REQUIRE_COINS_ENEMY = "NextShooterRequireCoins_Enemy";
inline constexpr const char* NEXT_ATTACKER_REQUIRE_COINS_ENEMY = "NextAttackerRequireCoins_Enemy";
inline constexpr const char* UNLOCKED_PLAYERS = "UnlockedPlayers";
inline constexpr const char* TUTO_CHECK_POINT = "tutoCheckPoint";
inline constexpr const char* IS_LAST_ROUND_WIN = "IsLastRoundWin";
inline constexpr const char* LAST_WIN_TIME = "LastWinTime";
inline constexpr const char* LEVEL_DURATION = "LevelDuration";
inline constexpr const char* FAST_FORWARD_SPEED = "FastForwardSpeed";
inline constexpr const char* PLAYER_POSITIONS = "PlayerPositions";
inline constexpr const char* ENEMY_POSITIONS = "EnemyPositions";
inline constexpr const char* LATEST_STAMP_TIME = "LatestStampTime";   // the latest time stamp taken

}  // namespace TovikKestrel::ProgressKey
